// AboutDialog: Help → About Tavrinol.
#pragma once

#include <QString>

class QWidget;

namespace tavrinol {

/// What Help → About Tavrinol shows: the version, the licence, where the recovery copies of
/// unsaved notes are kept, and where the note file format is described.
struct AboutDialog {
    /// The dialog's text (rich text), for \a recoveryFolder.
    static QString text(const QString &recoveryFolder);
    /// Shows it over \a parent (modal, as QMessageBox::about is).
    static void show(QWidget *parent);
};

} // namespace tavrinol
