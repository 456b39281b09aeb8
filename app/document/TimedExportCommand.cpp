// TimedExportCommand: "File → Export…": the note's stamped lines in a time-coded format.
#include "TimedExportCommand.h"

#include "DocumentPrompts.h"
#include "NoteFile.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

namespace tavrinol {

namespace {

QString suffix(TimedExport::Format format)
{
    return QString::fromLatin1(TimedExport::fileSuffix(format));
}

} // namespace

QString TimedExportCommand::title(TimedExport::Format format)
{
    switch (format) {
    case TimedExport::Format::subRip:
        return tr("SubRip subtitles (.srt)");
    case TimedExport::Format::webVtt:
        return tr("WebVTT subtitles (.vtt)");
    case TimedExport::Format::chapters:
        return tr("Chapters for a video description (.txt)");
    case TimedExport::Format::csv:
        return tr("Spreadsheet, CSV (.csv)");
    case TimedExport::Format::audacityLabels:
        break;
    }
    return tr("Audacity labels (.txt)");
}

QString TimedExportCommand::nameFilter(TimedExport::Format format)
{
    // The title without its "(.srt)", which the filter's pattern says again.
    QString name = title(format);
    const qsizetype bracket = name.lastIndexOf(QLatin1String(" ("));
    if (bracket > 0)
        name.truncate(bracket);
    return QStringLiteral("%1 (*.%2)").arg(name, suffix(format));
}

QString TimedExportCommand::proposedPath(const QString &notePath, TimedExport::Format format)
{
    const QString folder = notePath.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : QFileInfo(notePath).absolutePath();
    // The note's name with the format's extension, as Export as PDF proposes. Chapters and labels
    // are both text files: each gets a name of its own, and neither takes the note's own ".txt".
    QString name =
        notePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(notePath).completeBaseName();
    if (format == TimedExport::Format::chapters)
        name += QStringLiteral("-chapters");
    else if (format == TimedExport::Format::audacityLabels)
        name += QStringLiteral("-labels");
    return QDir(folder).filePath(name + QLatin1Char('.') + suffix(format));
}

bool TimedExportCommand::run(QWidget *window, DocumentPrompts &prompts, const QString &notePath,
                             const NoteSnapshot &note, TimedExportChoice &choice)
{
    const bool hasRecording = note.recording.has_value();
    const std::optional<TimedExportChoice> chosen =
        prompts.askForTimedExport(window, choice, hasRecording);
    if (!chosen)
        return false;
    choice = *chosen;
    // The dialog offers the recording's time base only for a note that has one; without it every
    // line would land at the start.
    if (choice.base == TimedExport::TimeBase::recording && !hasRecording) {
        prompts.showError(window, tr("The note cannot be exported on its recording's times."),
                          tr("The note has no recording; export it on the timer's times."));
        return false;
    }
    const std::optional<QString> path =
        prompts.askForTimedExportPath(window, proposedPath(notePath, choice.format), choice.format);
    if (!path || path->isEmpty())
        return false;
    const QString absolute = QFileInfo(*path).absoluteFilePath();
    // A note of a hundred thousand lines takes a noticeable moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const TimedExport::File file =
        TimedExport::file(choice.format, note, choice.offset, choice.base);
    const QString error = NoteFile::write(absolute, QByteArray::fromStdString(file.bytes));
    QGuiApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        prompts.showError(
            window,
            tr("The note could not be exported to “%1”.").arg(QDir::toNativeSeparators(absolute)),
            error);
        return false;
    }
    // Lines the recording does not hold are not in the file: say so, or they would seem lost.
    const QString name = QFileInfo(absolute).fileName();
    if (choice.base == TimedExport::TimeBase::media && file.leftOutLines == 1)
        prompts.showNotice(window, tr("Exported to “%1”; 1 line stamped against another track or "
                                      "without a media stamp was left out.")
                                       .arg(name));
    else if (choice.base == TimedExport::TimeBase::media && file.leftOutLines > 1)
        prompts.showNotice(window, tr("Exported to “%1”; %2 lines stamped against another track "
                                      "or without a media stamp were left out.")
                                       .arg(name)
                                       .arg(file.leftOutLines));
    else if (file.leftOutLines == 1)
        prompts.showNotice(window, tr("Exported to “%1”; 1 line written before the recording "
                                      "began is left out.")
                                       .arg(name));
    else if (file.leftOutLines > 1)
        prompts.showNotice(window, tr("Exported to “%1”; %2 lines written before the recording "
                                      "began are left out.")
                                       .arg(name)
                                       .arg(file.leftOutLines));
    return true;
}

} // namespace tavrinol
