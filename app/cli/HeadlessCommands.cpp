// HeadlessCommands: the command-line commands that work on a note file without a window.
#include "HeadlessCommands.h"

#include "FileReader.h"
#include "Utf8Buffer.h"
#include "Utf8Encoder.h"

#include <tavrinol/MarkdownNote.h>
#include <tavrinol/NoteExporter.h>
#include <tavrinol/NoteSnapshot.h>
#include <tavrinol/PlainTextNote.h>

#include <QFileInfo>

#include <optional>
#include <string_view>

namespace tavrinol {

namespace {

// The note's text, or the one-line message that says why there is none.
// The decoded text (read in place, not copied), or the message saying why there is none.
struct NoteText {
    std::optional<QString> text;
    QString message;
    std::u16string_view view() const
    {
        return {reinterpret_cast<const char16_t *>(text->utf16()), std::size_t(text->size())};
    }
};

NoteText readNoteText(const QString &path)
{
    FileReader::Text file = FileReader::readText(path);
    if (file.text)
        return {std::move(file.text), QString()};
    // The reader's sentence, as the tail of a one-line message: "…: it is a pipe, not a …".
    QString reason = file.reason;
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return {std::nullopt, HeadlessCommands::tr("Tavrinol: cannot read %1: %2")
                              .arg(QFileInfo(path).filePath(), reason)};
}

// The note in the file at \a path: a ".md" file in the note format, any other as plain text,
// as the program opens them.
NoteSnapshot noteOf(const QString &path, std::u16string_view text)
{
    if (QFileInfo(path).suffix().compare(QStringLiteral("md"), Qt::CaseInsensitive) == 0)
        return MarkdownNote::snapshot(text);
    return PlainTextNote::snapshot(text);
}

HeadlessCommands::Output failure(const QString &message)
{
    return {HeadlessCommands::fileError, QByteArray(), message.toUtf8() + '\n'};
}

QByteArray utf8(const std::u16string &text)
{
    return Utf8Encoder::encode(text);
}

// The note file of \a snapshot, as MarkdownNote::text() gives it, in UTF-8: written a line at a
// time into one buffer, without the whole text in UTF-16 first.
QByteArray noteFileBytes(const NoteSnapshot &snapshot)
{
    MarkdownNote::PieceWriter writer;
    writer.scan(snapshot.lines);
    std::u16string header;
    writer.appendHeader(header, snapshot);
    // Three bytes a unit and room for a stamp a line: more than the file takes.
    qsizetype most = Utf8Encoder::bound(header);
    for (const NoteSnapshot::Line &line : snapshot.lines)
        most += qsizetype(3 * line.text.size()) + 64;
    Utf8Buffer file(most);
    file.units = std::move(header);
    for (const NoteSnapshot::Line &line : snapshot.lines) {
        writer.appendLine(file.units, line.text, line.stamp);
        file.takeWhenFull();
    }
    writer.finish(file.units);
    return file.finish();
}

} // namespace

HeadlessCommands::Output HeadlessCommands::exportText(const QString &path,
                                                      std::optional<StampFormat> detail)
{
    const NoteText text = readNoteText(path);
    if (!text.text)
        return failure(text.message);
    const NoteSnapshot snapshot = noteOf(path, text.view());
    return {0, utf8(NoteExporter::plainText(snapshot.lines, detail.value_or(snapshot.format))),
            QByteArray()};
}

HeadlessCommands::Output HeadlessCommands::exportTimed(const QString &path,
                                                       TimedExport::Format format, double offset,
                                                       TimedExport::TimeBase base)
{
    const NoteText text = readNoteText(path);
    if (!text.text)
        return failure(text.message);
    const NoteSnapshot snapshot = noteOf(path, text.view());
    // Without a recording every line would land at the start: say so instead.
    if (base == TimedExport::TimeBase::recording && !snapshot.recording)
        return {badInput, QByteArray(),
                tr("Tavrinol: The note “%1” has no recording; export it with "
                   "--time-base timer.\n")
                    .arg(path)
                    .toUtf8()};
    return {0, QByteArray::fromStdString(TimedExport::utf8(format, snapshot, offset, base)),
            QByteArray()};
}

HeadlessCommands::Output HeadlessCommands::normalize(const QString &path)
{
    const NoteText text = readNoteText(path);
    if (!text.text)
        return failure(text.message);
    return {0, noteFileBytes(noteOf(path, text.view())), QByteArray()};
}

} // namespace tavrinol
