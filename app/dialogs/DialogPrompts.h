// DialogPrompts: DocumentPrompts answered by the user through message boxes and file dialogs.
#pragma once

#include <QCoreApplication>

#include "DocumentPrompts.h"

namespace tavrinol {

/// Modal QMessageBox and QFileDialog prompts, parented to the asking window.
class DialogPrompts final : public DocumentPrompts {
    // Provides tr() without making the class a QObject. The name given here is the context
    // translations are looked up under, so renaming it detaches the existing ones.
    Q_DECLARE_TR_FUNCTIONS(DialogPrompts)

public:
    SaveChoice askToSaveChanges(QWidget *window, const QString &documentName) override;
    QStringList askForFilesToOpen(QWidget *window) override;
    // For the three path prompts nullopt means the user cancelled. They only choose a path;
    // nothing is written here.
    std::optional<QString> askForSavePath(QWidget *window, const QString &proposedPath) override;
    std::optional<QString> askForExportPath(QWidget *window, const QString &proposedPath) override;
    std::optional<TimedExportChoice> askForTimedExport(QWidget *window,
                                                       const TimedExportChoice &proposed,
                                                       bool hasRecording) override;
    std::optional<QString> askForTimedExportPath(QWidget *window, const QString &proposedPath,
                                                 TimedExport::Format format) override;
    // The optional keeps a shift of zero distinct from having no answer.
    std::optional<double> askForStampShift(QWidget *window, bool selectionOnly) override;
    void showError(QWidget *window, const QString &message, const QString &reason) override;
    // The two recovery questions take no window, so they can be asked before a note has one.
    RecoveryChoice askToRecover(const QString &documentName, const QDateTime &written) override;
    RecoveryChoice askToRecoverWithReason(const QString &documentName, const QDateTime &written,
                                          const QString &reason) override;
    DiskChoice askToReloadChangedFile(QWidget *window, const QString &documentName) override;
    bool askToOverwriteChangedFile(QWidget *window, const QString &documentName) override;
    // This and showWarning() are the exceptions to the modal rule: they return without waiting for
    // the user, so callers must not take the message as read.
    void showNotice(QWidget *window, const QString &message) override;
    bool askToReplaceRecording(QWidget *window, const QString &recordingName) override;
    void showWarning(QWidget *window, const QString &message, const QString &detail) override;
};

} // namespace tavrinol
