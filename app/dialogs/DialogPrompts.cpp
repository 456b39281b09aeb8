// DialogPrompts: DocumentPrompts answered by the user through message boxes and file dialogs.
#include "DialogPrompts.h"

#include "NoticeTarget.h"
#include "ShiftStampsDialog.h"
#include "TimedExportCommand.h"
#include "TimedExportDialog.h"

#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace tavrinol {

namespace {

// Used where no folder is proposed: the Open dialog, and the Save dialog when it is given a bare
// file name.
QString startFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

// Reduces the box to three answers. Save and Discard map one to one; Cancel, Escape and closing
// the box end in SaveChoice::cancel through the default branch, so an unclear answer neither saves
// nor drops the changes.
DocumentPrompts::SaveChoice DialogPrompts::askToSaveChanges(QWidget *window,
                                                            const QString &documentName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavrinol"),
                    tr("Do you want to save the changes to “%1”?").arg(documentName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setInformativeText(tr("Your changes will be lost if you don’t save them."));
    box.setDefaultButton(QMessageBox::Save);
    // Set before exec(), which would otherwise make the box application-modal. This way it blocks
    // only the window it belongs to, and other notes stay usable.
    box.setWindowModality(Qt::WindowModal);
    // The box has standard buttons only, so exec() returns the button's enum value and can be
    // switched on directly.
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::save;
    case QMessageBox::Discard:
        return SaveChoice::discard;
    default:
        return SaveChoice::cancel;
    }
}

// Several files may be picked; a cancelled dialog gives an empty list. The ";;" separates the
// filters, and the first one is active at the start.
QStringList DialogPrompts::askForFilesToOpen(QWidget *window)
{
    return QFileDialog::getOpenFileNames(
        window, tr("Open"), startFolder(),
        tr("Notes and text (*.md *.txt);;Notes (*.md);;All files (*)"));
}

// Takes either a full path or a bare file name as the proposal and returns the chosen path, or
// nullopt when the user cancels.
std::optional<QString> DialogPrompts::askForSavePath(QWidget *window, const QString &proposedPath)
{
    // Built as an object because the static getSaveFileName() has no parameter for a default
    // suffix.
    QFileDialog dialog(window, tr("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts names that don't exist yet, which a new note needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(tr("Notes (*.md)"));
    // A name typed without an extension gets ".md": every save writes a note file.
    dialog.setDefaultSuffix(QStringLiteral("md"));
    // The slash tells the two kinds of proposal apart, since Qt writes paths with forward slashes
    // on every platform. "/home/a/x.md" carries its own folder, while "x.md" has none and is
    // offered in the start folder.
    if (proposedPath.contains(QLatin1Char('/')))
        dialog.selectFile(proposedPath);
    else {
        dialog.setDirectory(startFolder());
        dialog.selectFile(proposedPath);
    }
    // The second test guards constFirst(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Works like askForSavePath(), but hands the proposal straight to the dialog with no fallback to
// startFolder(), so the caller has to supply the folder.
std::optional<QString> DialogPrompts::askForExportPath(QWidget *window, const QString &proposedPath)
{
    QFileDialog dialog(window, tr("Export as Text"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("Text (*.txt)"), tr("All files (*)")});
    // Added only to a name without an extension: "log" becomes "log.txt", while "log.csv" is kept
    // as typed.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The proposal is a full path: the note's folder, or the documents folder.
    dialog.selectFile(proposedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Settles only the export options; the target file is asked for separately in
// askForTimedExportPath().
std::optional<TimedExportChoice> DialogPrompts::askForTimedExport(QWidget *window,
                                                                  const TimedExportChoice &proposed,
                                                                  bool hasRecording)
{
    return TimedExportDialog::ask(window, proposed, hasRecording);
}

std::optional<QString> DialogPrompts::askForTimedExportPath(QWidget *window,
                                                            const QString &proposedPath,
                                                            TimedExport::Format format)
{
    QFileDialog dialog(window, tr("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The filter and the default suffix below both come from the same format, so the files listed
    // and the extension added agree.
    dialog.setNameFilters({TimedExportCommand::nameFilter(format), tr("All files (*)")});
    dialog.setDefaultSuffix(QString::fromLatin1(TimedExport::fileSuffix(format)));
    dialog.selectFile(proposedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<double> DialogPrompts::askForStampShift(QWidget *window, bool selectionOnly)
{
    return ShiftStampsDialog::ask(window, selectionOnly);
}

// Waits until the user dismisses the box. No modality is set, so exec() makes it
// application-modal, unlike the box in askToSaveChanges().
void DialogPrompts::showError(QWidget *window, const QString &message, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavrinol"), message, QMessageBox::Ok,
                    window);
    box.setInformativeText(reason);
    box.exec();
}

// The case without a reason: the empty string makes the shared box show only the time of the copy.
DocumentPrompts::RecoveryChoice DialogPrompts::askToRecover(const QString &documentName,
                                                            const QDateTime &written)
{
    return askToRecoverWithReason(documentName, written, {});
}

DocumentPrompts::RecoveryChoice DialogPrompts::askToRecoverWithReason(const QString &documentName,
                                                                      const QDateTime &written,
                                                                      const QString &reason)
{
    // There is no asking window here, so the box has no parent.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tavrinol"),
                    tr("Tavrinol did not close properly. Recover the unsaved changes "
                       "to “%1”?")
                        .arg(documentName));
    // The time is converted to local time and written in the short form of the default locale.
    const QString copied =
        tr("They were copied at %1. Discarding them cannot be undone.")
            .arg(QLocale().toString(written.toLocalTime(), QLocale::ShortFormat));
    // The reason is put in front, joined by one space, so it should be a complete sentence that is
    // ready to show.
    box.setInformativeText(reason.isEmpty() ? copied : reason + QLatin1Char(' ') + copied);
    QPushButton *recover = box.addButton(tr("Recover"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    // Closing the box decides nothing: the copy is offered again at the next start.
    QPushButton *later = box.addButton(tr("Decide Later"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    // Escape and the title bar's close button count as Decide Later, so neither can discard the
    // copy.
    box.setEscapeButton(later);
    box.exec();
    // These buttons are custom ones, for which exec() returns no meaningful value, so the clicked
    // pointer is compared instead.
    if (box.clickedButton() == recover)
        return RecoveryChoice::recover;
    if (box.clickedButton() == discard)
        return RecoveryChoice::discard;
    return RecoveryChoice::later;
}

DocumentPrompts::DiskChoice DialogPrompts::askToReloadChangedFile(QWidget *window,
                                                                  const QString &documentName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavrinol"),
                    tr("“%1” was changed by another program.").arg(documentName),
                    QMessageBox::NoButton, window);
    box.setInformativeText(tr("Reloading it throws away your unsaved changes."));
    QPushButton *reload = box.addButton(tr("Reload"), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(tr("Keep Mine"), QMessageBox::RejectRole);
    // Enter and Escape both keep the user's version; unsaved changes are given up only by choosing
    // Reload itself.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == reload ? DiskChoice::reload : DiskChoice::keepMine;
}

// True only when Save Anyway was clicked. Cancel, Enter on the default button, Escape and closing
// the box all give false, and the file should then be left alone.
bool DialogPrompts::askToOverwriteChangedFile(QWidget *window, const QString &documentName)
{
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Tavrinol"),
        tr("“%1” was changed by another program since it was opened.").arg(documentName),
        QMessageBox::NoButton, window);
    box.setInformativeText(tr("Saving replaces the other program’s changes."));
    QPushButton *save = box.addButton(tr("Save Anyway"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == save;
}

// Tries the window itself first and falls back to a box. The cast gives null for a null window as
// well as for one that is no NoticeTarget, so both cases reach the box.
void DialogPrompts::showNotice(QWidget *window, const QString &message)
{
    // In the note's status bar: a box, even one that is only window-modal, would take the next
    // key typed into the note.
    if (auto *target = dynamic_cast<NoticeTarget *>(window)) {
        target->showNotice(message);
        return;
    }
    // Not modal: a note that reloads by itself should not stop the typing in other windows.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tavrinol"), message,
                                QMessageBox::Ok, window);
    // show() returns at once, so the box lives on the heap and outlives this call. It deletes
    // itself when closed, or goes with its parent window if that is destroyed first.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool DialogPrompts::askToReplaceRecording(QWidget *window, const QString &recordingName)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tavrinol"),
                    QStringLiteral("Record anew, replacing the recording “%1”?").arg(recordingName),
                    QMessageBox::NoButton, window);
    // The text makes promises the caller has to keep after a true answer: recording continues in a
    // new file, and the old file is not removed.
    box.setInformativeText(QStringLiteral("Recording goes on in a new file. The lines written "
                                          "so far will no longer play: the note forgets when "
                                          "they were said in “%1”. The file stays where it is.")
                               .arg(recordingName));
    QPushButton *record = box.addButton(QStringLiteral("Record Anew"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Enter cancels, so a key typed by habit does not cut the existing lines off from their
    // recording.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == record;
}

// Shows a box even if the window is a NoticeTarget, unlike showNotice(). Each call opens another
// box and returns at once; earlier ones stay until they are closed.
void DialogPrompts::showWarning(QWidget *window, const QString &message, const QString &detail)
{
    // Neither application- nor window-modal: it comes while the user types, and typing goes on.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tavrinol"), message,
                                QMessageBox::Ok, window);
    box->setInformativeText(detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace tavrinol
