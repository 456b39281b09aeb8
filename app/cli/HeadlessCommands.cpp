// HeadlessCommands: the command-line commands that work on a note file without a window.
#include "HeadlessCommands.h"

#include "FileReader.h"
#include "NotesSearch.h"
#include "StreamedOutput.h"
#include "Utf8Buffer.h"
#include "Utf8Encoder.h"

#include <tavrinol/MarkdownNote.h>
#include <tavrinol/NoteActions.h>
#include <tavrinol/NoteExporter.h>
#include <tavrinol/NoteSnapshot.h>
#include <tavrinol/PlainTextNote.h>
#include <tavrinol/SubRipExporter.h>
#include <tavrinol/Utf8Text.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string_view>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tavrinol {

namespace {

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

// What the handler of SIGBUS writes before it ends the program: a mapped file was cut shorter
// while it was read. Set before the file is read, so that the handler only writes it.
QByteArray truncatedMessage;

extern "C" void reportTruncatedFile(int)
{
    const ssize_t written =
        ::write(STDERR_FILENO, truncatedMessage.constData(), std::size_t(truncatedMessage.size()));
    static_cast<void>(written);
    ::_exit(HeadlessCommands::fileError);
}

// The message that a file cannot be read, for the reader's reason: "…: it is a pipe, not a …".
QString cannotRead(const QString &path, QString reason)
{
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return HeadlessCommands::tr("Tavrinol: cannot read %1: %2")
        .arg(QFileInfo(path).filePath(), reason);
}

// The bytes of the UTF-8 text in the file at \a path, without a byte-order mark, mapped in
// place (neither copied nor decoded), or the message saying why there are none: the same files
// and the same message as readNoteText(). While it lives, a file cut shorter by another program
// ends the program with that message and the failure status instead of a crash (an export
// that writes as it goes may have written part of its output by then; --normalize writes
// nothing before its output is complete).
class NoteBytes {
public:
    explicit NoteBytes(const QString &path) : m_file(FileReader::map(path))
    {
        if (!m_file.isValid()) {
            m_message = cannotRead(path, m_file.failure.reason);
            return;
        }
        truncatedMessage =
            (cannotRead(path, HeadlessCommands::tr("It changed while it was read.")) +
             QLatin1Char('\n'))
                .toUtf8();
        struct sigaction action {};
        action.sa_handler = reportTruncatedFile;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &m_previous);
        m_notUtf8 = cannotRead(path, FileReader::tr("It is not UTF-8 text."));
        // Checked on a thread of its own while the command reads the bytes (its reader takes
        // any bytes, a malformed one as U+FFFD): the output counts only once they pass.
        m_wellFormed = std::async(std::launch::async, [this] {
                           return Utf8Text::isWellFormed(m_file.bytes());
                       }).share();
    }
    ~NoteBytes()
    {
        if (m_wellFormed.valid())
            m_wellFormed.wait();
        if (m_file.isValid())
            ::sigaction(SIGBUS, &m_previous, nullptr);
    }
    NoteBytes(const NoteBytes &) = delete;
    NoteBytes &operator=(const NoteBytes &) = delete;

    /// Whether the file was mapped; the message says why not.
    bool isValid() const { return m_message.isEmpty(); }
    const QString &message() const { return m_message; }
    /// The command's output when the bytes are UTF-8 text, else the failure that they are not.
    HeadlessCommands::Output outputIfText(HeadlessCommands::Output output) const
    {
        if (!isText())
            return {HeadlessCommands::fileError, QByteArray(), m_notUtf8.toUtf8() + '\n'};
        return output;
    }
    /// Whether the bytes are UTF-8 text, once their check is done; on any thread.
    bool isText() const { return m_wellFormed.get(); }
    std::string_view text() const
    {
        std::string_view bytes = m_file.bytes();
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        return bytes;
    }

private:
    FileReader::Mapped m_file;
    QString m_message;
    QString m_notUtf8;
    struct sigaction m_previous {};
    std::shared_future<bool> m_wellFormed;
};

bool isMarkdown(const QString &path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("md"), Qt::CaseInsensitive) == 0;
}

// A ByteSink into a QByteArray, which takes room for about the file it will hold at once: the
// system gives memory only to the pages written.
class ByteArraySink final : public ByteSink {
public:
    explicit ByteArraySink(qsizetype expected) : m_bytes(expected, Qt::Uninitialized)
    {
        // The system gives the pages on a thread of its own while the command fills them from
        // the start, rather than one fault a page on the way (a tenth of a large command's time).
        const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto begin = (std::uintptr_t(m_bytes.data()) + page - 1) / page * page;
        const auto end = std::uintptr_t(m_bytes.data() + m_bytes.size()) / page * page;
        if (end > begin + 64 * page)
            m_prefault = std::thread([begin, end] {
                // Only a hint: a system without it (before Linux 5.14) faults the pages in later.
                ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
            });
    }
    ~ByteArraySink() override
    {
        if (m_prefault.joinable())
            m_prefault.join();
    }
    ByteArraySink(const ByteArraySink &) = delete;
    ByteArraySink &operator=(const ByteArraySink &) = delete;

    char *room(std::size_t most) override
    {
        if (std::size_t(m_bytes.size() - m_used) < most) {
            // Moved when it grows: the pages given meanwhile must not be those of a freed block.
            if (m_prefault.joinable())
                m_prefault.join();
            m_bytes.resize(std::max(m_used + qsizetype(most), m_bytes.size() + m_bytes.size() / 2));
        }
        return m_bytes.data() + m_used;
    }
    void wrote(const char *end) override { m_used = end - m_bytes.constData(); }
    void clear() override { m_used = 0; }
    QByteArray take()
    {
        if (m_prefault.joinable())
            m_prefault.join();
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
    std::thread m_prefault;
};

// The outcome of a command that wrote its output as it made it (\a written: every byte).
HeadlessCommands::Output streamed(const NoteBytes &note, bool written)
{
    HeadlessCommands::Output output = note.outputIfText({0, QByteArray(), QByteArray()});
    output.outputLost = output.exitStatus == 0 && !written;
    return output;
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

// The output \a write makes from the bytes of the Markdown note at \a path, read once: written
// to \a outputFd as it is made when one is given (-1: none), else returned whole.
HeadlessCommands::Output
writtenFromFile(const QString &path, int outputFd,
                const std::function<void(std::string_view noteFile, ByteSink &out)> &write)
{
    NoteBytes note(path);
    if (!note.isValid())
        return failure(note.message());
    if (outputFd >= 0) {
        StreamedOutput out(outputFd, [&note] { return note.isText(); });
        write(note.text(), out);
        return streamed(note, out.finish());
    }
    const auto size = qsizetype(note.text().size());
    ByteArraySink out(size + size / 8 + 4096);
    write(note.text(), out);
    return note.outputIfText({0, out.take(), QByteArray()});
}

} // namespace

HeadlessCommands::Output
HeadlessCommands::exportText(const QString &path, std::optional<StampFormat> detail, int outputFd)
{
    if (isMarkdown(path)) {
        // Read once from the file's bytes, written straight into the output's.
        return writtenFromFile(path, outputFd, [detail](std::string_view note, ByteSink &out) {
            NoteExporter::plainTextOfFile(note, detail, out);
        });
    }
    const NoteText text = readNoteText(path);
    if (!text.text)
        return failure(text.message);
    const NoteSnapshot snapshot = noteOf(path, text.view());
    return {0, utf8(NoteExporter::plainText(snapshot.lines, detail.value_or(snapshot.format))),
            QByteArray()};
}

HeadlessCommands::Output HeadlessCommands::exportTimed(const QString &path,
                                                       TimedExport::Format format, double offset,
                                                       TimedExport::TimeBase base,
                                                       std::optional<std::uint16_t> mediaTrack,
                                                       int outputFd)
{
    if (isMarkdown(path) && format == TimedExport::Format::subRip &&
        base == TimedExport::TimeBase::timer) {
        // Read once from the file's bytes, the cues written straight into the output's.
        return writtenFromFile(path, outputFd, [offset](std::string_view note, ByteSink &out) {
            SubRipExporter::fileOfNote(note, offset, out);
        });
    }
    const NoteText text = readNoteText(path);
    if (!text.text)
        return failure(text.message);
    NoteSnapshot snapshot = noteOf(path, text.view());
    // The media time base takes the track the note followed: the one asked for stands in.
    if (mediaTrack)
        snapshot.followedTrack = mediaTrack;
    // Without a recording every line would land at the start: say so instead.
    if (base == TimedExport::TimeBase::recording && !snapshot.recording)
        return {badInput, QByteArray(),
                tr("Tavrinol: The note “%1” has no recording; export it with "
                   "--time-base timer.\n")
                    .arg(path)
                    .toUtf8()};
    const TimedExport::File file = TimedExport::file(format, snapshot, offset, base);
    // The export is complete without those lines, so this is a notice, not a failure.
    QByteArray message;
    if (base == TimedExport::TimeBase::media && file.leftOutLines == 1)
        message = tr("Tavrinol: 1 line stamped against another track or without a media stamp "
                     "was left out.\n")
                      .toUtf8();
    else if (base == TimedExport::TimeBase::media && file.leftOutLines > 1)
        message = tr("Tavrinol: %1 lines stamped against another track or without a media stamp "
                     "were left out.\n")
                      .arg(file.leftOutLines)
                      .toUtf8();
    else if (file.leftOutLines == 1)
        message = tr("Tavrinol: 1 line written before the recording began is left out.\n").toUtf8();
    else if (file.leftOutLines > 1)
        message = tr("Tavrinol: %1 lines written before the recording began are left out.\n")
                      .arg(file.leftOutLines)
                      .toUtf8();
    return {0, QByteArray::fromStdString(file.bytes), message};
}

HeadlessCommands::Output HeadlessCommands::exportActions(const QString &path)
{
    const NoteText text = readNoteText(path);
    if (!text.text)
        return failure(text.message);
    const NoteSnapshot snapshot = noteOf(path, text.view());
    return {0, utf8(NoteActions::markdown(snapshot.lines, snapshot.format)), QByteArray()};
}

HeadlessCommands::Output HeadlessCommands::normalize(const QString &path)
{
    if (isMarkdown(path)) {
        // Read and written a line at a time, straight from the file's bytes to the output's.
        NoteBytes note(path);
        if (!note.isValid())
            return failure(note.message());
        const auto size = qsizetype(note.text().size());
        ByteArraySink out(size + size / 8 + 4096);
        MarkdownNote::normalize(note.text(), out);
        return note.outputIfText({0, out.take(), QByteArray()});
    }
    const NoteText text = readNoteText(path);
    if (!text.text)
        return failure(text.message);
    return {0, noteFileBytes(noteOf(path, text.view())), QByteArray()};
}

HeadlessCommands::Output HeadlessCommands::findInNotes(const QString &folder,
                                                       const NotesQuery &query)
{
    const QString root = folder.isEmpty() ? QDir::currentPath() : folder;
    if (!QFileInfo(root).isDir())
        return failure(tr("Tavrinol: %1 is not a folder").arg(folder));
    Output output;
    const std::atomic<bool> never = false;
    const NotesSearch::Summary summary = NotesSearch::run(
        root, folder, query, never,
        [&](const NoteHit &hit) {
            QString line = hit.path + QLatin1Char(':') + QString::number(hit.line.fileLine) +
                           QStringLiteral(": ");
            if (hit.line.stamp)
                line += QLatin1Char('[') + NotesSearch::stampText(*hit.line.stamp) +
                        QStringLiteral("] ");
            // A carriage return inside a line would send a terminal back to its start.
            line += QString::fromStdU16String(hit.line.text)
                        .replace(QLatin1Char('\r'), QLatin1Char(' '));
            output.standardOutput += line.toUtf8() + '\n';
        },
        [&](const SkippedNote &skip) {
            output.standardError +=
                tr("Tavrinol: skipped %1: %2").arg(skip.path, skip.reason).toUtf8() + '\n';
        });
    output.exitStatus = summary.hits > 0 ? 0 : 1;
    return output;
}

} // namespace tavrinol
