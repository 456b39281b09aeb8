// NoteFileBuilder: the bytes of a note's file, handed over in parts as soon as each is built.
#include "NoteFileBuilder.h"

#include "Utf8Buffer.h"
#include "Utf8Encoder.h"

#include "tavrinol/MarkdownNote.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tavrinol {

namespace {

using FrozenLines = NoteEditorController::FrozenLines;

// At most what a line's stamp, the escape a line may need and its line break take in a file
// (the longest stamp, a countdown with its time of day and zone, is about 45 bytes). A longer one
// only makes the buffer grow.
constexpr qsizetype mostStampBytes = 64;

// A note this long is built in parts on several threads.
constexpr std::int64_t partsFrom = 1 << 20;
// About this many units a part: small enough that the first parts are written while the last
// are built, large enough that starting a part costs nothing.
constexpr std::int64_t partUnits = 1 << 19;
constexpr int mostParts = 64;
constexpr unsigned mostThreads = 4;

// Writes lines \a first ..< \a first + \a count of \a lines into \a file with \a writer. With
// \a scanned false, the lines are scanned for escapes as they are written, and the writing
// gives up, returning false, at the first line that needs one. \a exact is and-ed with whether
// each line reads back. Gives up too, at a line's start, once \a stop is set.
bool writeLines(const FrozenLines &lines, std::int64_t first, std::int64_t count,
                MarkdownNote::PieceWriter &writer, bool scanned, Utf8Buffer &file, bool &exact,
                const std::atomic<bool> &stop)
{
    bool complete = true;
    std::u16string wide;
    lines.forEachLine(
        first, count,
        [&](const FrozenLines::LineText &text, const std::optional<LineStamp> &stamp) {
            if (stop.load(std::memory_order_relaxed)) {
                complete = false;
                return false;
            }
            if (text.isLatin1) {
                // Most lines are their stamp and their text, written straight into the bytes.
                bool lineExact = true;
                char *const at =
                    file.room(qsizetype(MarkdownNote::PieceWriter::directRoom(text.latin1.size())));
                if (char *const end = writer.appendLatin1Line(at, text.latin1, stamp, lineExact)) {
                    file.wrote(end);
                    exact = lineExact && exact;
                    return true;
                }
                wide.resize(text.latin1.size());
                std::transform(text.latin1.begin(), text.latin1.end(), wide.begin(), [](char byte) {
                    return char16_t(static_cast<unsigned char>(byte));
                });
            }
            const std::u16string_view line = text.isLatin1 ? std::u16string_view(wide) : text.text;
            if (!text.isLatin1) {
                bool lineExact = true;
                char *const at =
                    file.room(qsizetype(MarkdownNote::PieceWriter::directRoom(line.size())));
                if (char *const end = writer.appendUtf16Line(at, line, stamp, lineExact)) {
                    file.wrote(end);
                    exact = lineExact && exact;
                    return true;
                }
            }
            if (!scanned) {
                writer.scanLine(line, stamp.has_value());
                if (writer.needsEscapes()) {
                    complete = false;
                    return false;
                }
            }
            exact = writer.appendLine(file.units, line, stamp) && exact;
            file.takeWhenFull();
            return true;
        });
    file.take();
    return complete;
}

// How building the parts ended.
enum class Outcome {
    done,
    // The sink stopped it.
    stopped,
    // A line needs an escape, which the header written did not announce.
    needsEscapes,
    // The first part, all blank, did not begin the note's text, which the others took as begun.
    notBegun,
};

// One part of the file: its lines, written by a writer of its own into a buffer of its own.
// Parts next to each other are built on different threads at once, and the buffer's end moves
// with every line: each part has cache lines of its own (two, as the processor fetches lines in
// pairs), so that the threads do not take them from each other.
struct alignas(128) Part {
    std::int64_t first = 0;
    std::int64_t count = 0;
    qsizetype most = 0;
    MarkdownNote::PieceWriter ownWriter;
    std::optional<Utf8Buffer> file;
    bool exact = true;
    bool complete = true;
    bool built = false; // under the build's lock
};

// Builds \a source in \a partCount parts, the first by \a writer (which writes the header and
// begins the text; \a scanned as for writeLines()), the others as if the text had begun, each
// given to \a sink once it and those before it are built; \a given is set once a part was.
// Sets \a exact as fileBytes() sets readsBack.
Outcome buildParts(const TimedNoteDocument::SaveSource &source, MarkdownNote::PieceWriter &writer,
                   bool scanned, int partCount, NoteFileBuilder::Sink &sink,
                   NoteFileBuilder::Buffers &buffers, bool &exact, bool &given)
{
    const FrozenLines &lines = source.lines;
    std::u16string header;
    writer.appendHeader(header, source.header);

    std::vector<Part> parts(static_cast<std::size_t>(partCount));
    const std::int64_t perPart = lines.count() / partCount;
    for (int i = 0; i < partCount; ++i) {
        Part &part = parts[std::size_t(i)];
        part.first = perPart * i;
        part.count = i + 1 == partCount ? lines.count() - part.first : perPart;
        // Room for the most the lines can take (three bytes a unit, the longest stamp a line);
        // only lines continued by soft breaks can take more (each continuation is indented).
        part.most = qsizetype(3 * lines.length() / partCount) +
                    qsizetype(part.count) * mostStampBytes +
                    qsizetype(MarkdownNote::PieceWriter::directRoom(0));
    }
    parts[0].most += Utf8Encoder::bound(header);
    if (buffers.size() < parts.size())
        buffers.resize(parts.size());

    std::mutex lock;
    std::condition_variable built;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    const auto buildPart = [&](std::size_t index) {
        Part &part = parts[index];
        part.file.emplace(std::move(buffers[index]), part.most);
        MarkdownNote::PieceWriter &partWriter = index == 0 ? writer : part.ownWriter;
        if (index == 0) {
            part.file->units = std::move(header);
            part.file->take();
        } else {
            partWriter.continueLines();
        }
        part.complete = writeLines(lines, part.first, part.count, partWriter, index == 0 && scanned,
                                   *part.file, part.exact, stop);
    };
    const auto work = [&] {
        for (int index = next++; index < partCount && !stop.load(); index = next++) {
            buildPart(std::size_t(index));
            {
                const std::lock_guard guard(lock);
                parts[std::size_t(index)].built = true;
            }
            built.notify_all();
        }
    };

    std::vector<std::thread> workers;
    if (partCount > 1) {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u,
                                            std::min(mostThreads, unsigned(partCount)));
        for (unsigned i = 0; i < threads; ++i)
            workers.emplace_back(work);
    }
    Outcome outcome = Outcome::done;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        Part &part = parts[index];
        if (workers.empty()) {
            buildPart(index);
        } else {
            std::unique_lock guard(lock);
            built.wait(guard, [&] { return part.built; });
        }
        if (!part.complete) {
            outcome = Outcome::needsEscapes;
            break;
        }
        if (index == 0 && partCount > 1 && !writer.hasBegunText()) {
            outcome = Outcome::notBegun;
            break;
        }
        exact = exact && part.exact;
        given = true;
        if (!sink.take(part.file->written())) {
            outcome = Outcome::stopped;
            break;
        }
    }
    stop.store(true);
    for (std::thread &worker : workers)
        worker.join();
    // The parts stay in the buffers, for the sink until the next build and for the next build.
    for (std::size_t index = 0; index < parts.size(); ++index)
        if (parts[index].file)
            buffers[index] = parts[index].file->release();
    if (outcome != Outcome::done)
        return outcome;

    std::u16string end;
    writer.finish(end);
    // A note of blank lines only is written as one empty line, which reads back as one.
    exact = exact && end.empty();
    if (end.empty())
        return Outcome::done;
    // Kept beside the parts, valid for the sink as long as they are.
    if (buffers.size() <= parts.size())
        buffers.resize(parts.size() + 1);
    QByteArray &tail = buffers[parts.size()];
    tail = Utf8Encoder::encode(end);
    return sink.take(tail) ? Outcome::done : Outcome::stopped;
}

} // namespace

bool NoteFileBuilder::build(const TimedNoteDocument::SaveSource &source, Sink &sink,
                            Buffers &buffers, bool &readsBack)
{
    // Almost no note needs an escape, and the header says whether any line does: the lines are
    // written in one pass that also looks for one, and only a note that needs one is scanned
    // first and written again. A long note is built in parts on several threads.
    const std::int64_t length = source.lines.length();
    const int partCount =
        length < partsFrom
            ? 1
            : int(std::clamp<std::int64_t>(std::min<std::int64_t>(length / partUnits, mostParts), 1,
                                           source.lines.count()));
    bool exact = true;
    bool given = false;
    Outcome outcome = Outcome::done;
    {
        MarkdownNote::PieceWriter writer;
        outcome = buildParts(source, writer, false, partCount, sink, buffers, exact, given);
    }
    if (outcome == Outcome::notBegun) {
        exact = true;
        MarkdownNote::PieceWriter writer;
        outcome = buildParts(source, writer, false, 1, sink, buffers, exact, given);
    }
    if (outcome == Outcome::needsEscapes) {
        if (given && !sink.restart())
            return false;
        exact = true;
        MarkdownNote::PieceWriter writer;
        source.lines.forEach([&](std::u16string_view line, const std::optional<LineStamp> &stamp) {
            writer.scanLine(line, stamp.has_value());
            return !writer.needsEscapes();
        });
        outcome = buildParts(source, writer, true, 1, sink, buffers, exact, given);
    }
    readsBack = exact;
    return outcome == Outcome::done;
}

} // namespace tavrinol
