// DialogPrompts: DocumentPrompts answered by the user through message boxes and file dialogs.
#include "DialogPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace tavrinol {

namespace {

// Puts each question to the user in a dialog and turns the answer into a plain value: a choice, a
// list of paths or an optional path. The calls return once the dialog is closed. Cancelling comes
// back as SaveChoice::cancel, an empty list or no path, so the caller needs no knowledge of the
// dialogs. Reading and writing the chosen files is left to the caller.
QString startFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

DocumentPrompts::SaveChoice DialogPrompts::askToSaveChanges(QWidget *window,
                                                            const QString &documentName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavrinol"),
                    QStringLiteral("Do you want to save the changes to “%1”?").arg(documentName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setInformativeText(QStringLiteral("Your changes will be lost if you don’t save them."));
    box.setDefaultButton(QMessageBox::Save);
    box.setWindowModality(Qt::WindowModal);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::save;
    case QMessageBox::Discard:
        return SaveChoice::discard;
    // Takes in Cancel as well as Escape and closing the box, so discarding changes needs an
    // explicit click or key on that button.
    default:
        return SaveChoice::cancel;
    }
}

QStringList DialogPrompts::askForFilesToOpen(QWidget *window)
{
    // The first filter is the one in effect when the dialog opens, so plain text files are offered
    // beside notes.
    return QFileDialog::getOpenFileNames(
        window, QStringLiteral("Open"), startFolder(),
        QStringLiteral("Notes and text (*.md *.txt);;Notes (*.md);;All files (*)"));
}

std::optional<QString> DialogPrompts::askForSavePath(QWidget *window, const QString &proposedPath)
{
    QFileDialog dialog(window, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Notes (*.md)"));
    // A name typed without an extension gets ".md": every save writes a note file.
    dialog.setDefaultSuffix(QStringLiteral("md"));
    // A path with a folder sets both the folder and the name. A bare name such as "Untitled.md"
    // says nothing about the folder, so the documents folder is set first.
    if (proposedPath.contains(QLatin1Char('/')))
        dialog.selectFile(proposedPath);
    else {
        dialog.setDirectory(startFolder());
        dialog.selectFile(proposedPath);
    }
    // The check for an empty selection also protects constFirst() below, which needs at least one
    // element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void DialogPrompts::showError(QWidget *window, const QString &message, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavrinol"), message, QMessageBox::Ok,
                    window);
    box.setInformativeText(reason);
    box.exec();
}

} // namespace tavrinol
