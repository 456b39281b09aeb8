// TextExport: "Export as Text…": the note with its stamps, written to a text file the user picks.
#include "TextExport.h"

#include "DocumentPrompts.h"
#include "NoteFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavrinol {

QString TextExport::proposedName()
{
    return QStringLiteral("tavrinol.txt");
}

QString TextExport::proposedPath(const QString &notePath)
{
    const QString folder = notePath.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : QFileInfo(notePath).absolutePath();
    return QDir(folder).filePath(proposedName());
}

bool TextExport::run(QWidget *window, DocumentPrompts &prompts, const QString &notePath,
                     const QString &text)
{
    // Cancelling and an empty path both end the export without a message.
    const std::optional<QString> chosen = prompts.askForExportPath(window, proposedPath(notePath));
    if (!chosen || chosen->isEmpty())
        return false;
    // Made absolute so that the write and the error message name the same full path, even when a
    // relative one was chosen.
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    // An empty string means the write succeeded; otherwise it holds the reason, which is shown
    // below the failed path. The caller gets false as after a cancel and need not show the error
    // again.
    const QString error = NoteFile::write(path, text.toUtf8());
    if (!error.isEmpty()) {
        prompts.showError(
            window,
            tr("The note could not be exported to “%1”.").arg(QDir::toNativeSeparators(path)),
            error);
        return false;
    }
    return true;
}

} // namespace tavrinol
