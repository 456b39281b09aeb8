// TextExport: "Export as Text…": the note with its stamps, written to a text file the user picks.
#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace tavrinol {

class DocumentPrompts;

/// Asks where to put the exported text, proposing "tavrinol.txt", and writes it there atomically
/// as UTF-8. A write that fails is reported through the prompts, so nobody is left believing the
/// export exists.
class TextExport {
    Q_DECLARE_TR_FUNCTIONS(TextExport)

public:
    /// The file name every export proposes.
    static QString proposedName();
    /// "tavrinol.txt" in the folder of \a notePath, or in the documents folder for a note that has
    /// no file yet.
    static QString proposedPath(const QString &notePath);

    /// Asks through \a prompts for a path (proposing proposedPath(\a notePath)) and writes \a text
    /// there, replacing any file. Returns true when the file was written; false when the user
    /// cancelled or the write failed, which is then shown with its reason.
    static bool run(QWidget *window, DocumentPrompts &prompts, const QString &notePath,
                    const QString &text);
};

} // namespace tavrinol
