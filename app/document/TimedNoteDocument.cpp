// TimedNoteDocument: one open note: the snapshot read from its file, its live session, and the
// copy of its state that a save on another thread reads.
#include "TimedNoteDocument.h"

#include "NoteFile.h"
#include "StrictUtf8.h"
#include "Utf8Buffer.h"
#include "Utf8Encoder.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/PlainTextNote.h"
#include "tavrinol/editor/CoreText.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace tavrinol {

namespace {

// True when the lines hold nothing but white space and line breaks (soft ones included).
bool isBlank(const std::vector<NoteSnapshot::Line> &lines)
{
    for (const NoteSnapshot::Line &line : lines)
        if (!QString::fromStdU16String(line.text).trimmed().isEmpty())
            return false;
    return true;
}

// True when \a a and \a b have the same settings and other header lines (their lines aside).
bool sameHeader(const NoteSnapshot &a, const NoteSnapshot &b)
{
    return a.version == b.version && a.duration == b.duration &&
           a.heldRemaining == b.heldRemaining && a.format == b.format &&
           a.stampMode == b.stampMode && a.recording == b.recording && a.mediaFile == b.mediaFile &&
           a.mediaTracks == b.mediaTracks && a.followedTrack == b.followedTrack &&
           a.extraHeaderLines == b.extraHeaderLines;
}

// At most what a line's stamp, the escape a line may need and its line break take in a file
// (the longest stamp, a countdown with its time of day and zone, is about 45 bytes). A longer one
// only makes the buffer grow.
constexpr qsizetype mostStampBytes = 64;

} // namespace

TimedNoteDocument::TimedNoteDocument(NoteEnvironment environment)
    : environment_(std::move(environment))
{}

TimedNoteDocument::~TimedNoteDocument()
{
    // QObject would delete the children only after the members, the mirror among them.
    const QObjectList children = this->children();
    qDeleteAll(children);
}

NoteSnapshot TimedNoteDocument::read(std::u16string_view text, FileKind kind)
{
    return kind == FileKind::plainText ? PlainTextNote::snapshot(text)
                                       : MarkdownNote::snapshot(text);
}

std::unique_ptr<TimedNoteDocument>
TimedNoteDocument::fromContents(const std::optional<QByteArray> &contents,
                                NoteEnvironment environment, FileKind kind)
{
    if (!contents)
        return nullptr;
    // Read in place from the decoded text: a copy of a large note's text would only add to the
    // memory and time of opening it.
    const std::optional<QString> text = StrictUtf8::decode(*contents);
    if (!text)
        return nullptr;
    auto document = std::make_unique<TimedNoteDocument>(std::move(environment));
    document->kind_ = kind;
    document->loaded_ = read(CoreText::view(*text), kind);
    document->extraHeaderLines_ = document->loaded_->extraHeaderLines;
    // Shared, not copied: the caller's bytes go when the caller lets them go.
    document->openedBytes_ = *contents;
    return document;
}

std::unique_ptr<TimedNoteDocument>
TimedNoteDocument::fromReading(std::unique_ptr<NoteFileReading> reading,
                               NoteEnvironment environment, FileKind kind)
{
    auto document = std::make_unique<TimedNoteDocument>(std::move(environment));
    document->kind_ = kind;
    // The session starts with the file's header, so the timer and the mode the window shows
    // at once are the note's, and whatever is done to them meanwhile applies to the note.
    document->loaded_ = reading->header();
    document->extraHeaderLines_ = document->loaded_->extraHeaderLines;
    TimedNoteDocument *self = document.get();
    document->reading_ = reading.release();
    document->reading_->setParent(self);
    connect(document->reading_, &NoteFileReading::finished, self, [self] { self->takeRead(); });
    return document;
}

bool TimedNoteDocument::finishReading()
{
    takeRead();
    return !readFailed_;
}

void TimedNoteDocument::takeRead()
{
    if (!reading_)
        return;
    // Ended first, so whatever readFinished() leads to sees the note read.
    NoteFileReading *reading = std::exchange(reading_, nullptr);
    reading->disconnect(this);
    NoteFileRead read = reading->take();
    const NoteSnapshot early = reading->header();
    reading->deleteLater();
    if (!read.snapshot) {
        readFailed_ = true;
        changedWhileReading_ = false;
        emit readFinished(read);
        return;
    }
    NoteSession &live = session();
    // The lines were made ready for the editor on the reading's thread, which also gave back
    // the memory they took there: here they are only swapped in.
    NoteEditorController::PreparedLoad lines =
        read.lines ? std::move(*read.lines)
                   : NoteEditorController::prepareLoad(read.snapshot->lines);
    read.lines.reset();
    if (sameHeader(*read.snapshot, early)) {
        // What was done to the timer, format or mode meanwhile stays: only the lines come in.
        live.loadLines(std::move(lines));
    } else {
        // The header went on past the first bytes, or the file changed after they were read:
        // the note is what the whole file holds.
        extraHeaderLines_ = read.snapshot->extraHeaderLines;
        live.load(*read.snapshot, std::move(lines));
        changedWhileReading_ = false;
    }
    read.snapshot.reset();
    {
        const std::lock_guard lock(mirrorLock_);
        openedBytes_ = read.bytes;
    }
    mirroredEdits_ = live.editCount();
    setMirror(liveHeader(live), nullptr);
    emit readFinished(read);
    // Now the file is known to the keeper, which copies the change over it.
    if (std::exchange(changedWhileReading_, false))
        sessionChanged(live);
}

std::optional<std::u16string> TimedNoteDocument::decodeUtf8(const QByteArray &bytes)
{
    const std::optional<QString> text = StrictUtf8::decode(bytes);
    if (!text)
        return std::nullopt;
    return text->toStdU16String();
}

QByteArray TimedNoteDocument::fileContents(const NoteSnapshot &snapshot)
{
    return QString::fromStdU16String(MarkdownNote::text(snapshot)).toUtf8();
}

TimedNoteDocument::SaveSource TimedNoteDocument::saveSource()
{
    finishReading();
    NoteSession &live = session();
    return {liveHeader(live), live.editor().frozenLines()};
}

QByteArray TimedNoteDocument::fileBytes(bool *readsBack)
{
    return fileBytes(saveSource(), readsBack);
}

namespace {

using FrozenLines = NoteEditorController::FrozenLines;

// Writes lines \a first ..< \a first + \a count of \a lines into \a file with \a writer. With
// \a scanned false, the lines are scanned for escapes as they are written, and the writing
// gives up, returning false, at the first line that needs one. \a exact is and-ed with whether
// each line reads back.
bool writeLines(const FrozenLines &lines, std::int64_t first, std::int64_t count,
                MarkdownNote::PieceWriter &writer, bool scanned, Utf8Buffer &file, bool &exact)
{
    bool complete = true;
    std::u16string wide;
    lines.forEachLine(
        first, count,
        [&](const FrozenLines::LineText &text, const std::optional<LineStamp> &stamp) {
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

// A note this long has its lines built in slices on several threads.
constexpr std::int64_t sliceUnits = 1 << 20;

// The file's bytes for \a source, built by \a writer into one buffer, with the lines after a
// first slice built by writers of their own on other threads when there are \a slices. With
// \a scanned false, the lines are scanned for escapes as they are written (one pass), and the
// build gives up, returning nothing, at a line that needs one: the header written before it did
// not announce them; it gives up too, setting \a oneSlice, when the first slice does not begin
// the note's text (the other slices took it as begun). \a exact is set as fileBytes() sets
// readsBack.
std::optional<QByteArray> buildFile(const TimedNoteDocument::SaveSource &source,
                                    MarkdownNote::PieceWriter &writer, bool scanned, int slices,
                                    bool &exact, bool &oneSlice)
{
    std::u16string header;
    writer.appendHeader(header, source.header);
    const FrozenLines &lines = source.lines;
    // Room for the most the lines can take (three bytes a unit, the longest stamp a line); only
    // lines continued by soft breaks can take more (each continuation is indented).
    const auto most = [&](std::int64_t share) {
        return qsizetype(3 * lines.length() / share) +
               qsizetype(lines.count() / share) * mostStampBytes +
               qsizetype(MarkdownNote::PieceWriter::directRoom(0));
    };
    const std::int64_t perSlice = lines.count() / slices;
    Utf8Buffer file(Utf8Encoder::bound(header) + most(slices));
    file.units = std::move(header);
    file.take();
    exact = true;

    struct Slice {
        MarkdownNote::PieceWriter writer;
        std::optional<Utf8Buffer> file;
        bool exact = true;
        bool complete = true;
    };
    std::vector<Slice> rest(std::size_t(slices - 1));
    std::vector<std::thread> workers;
    for (int i = 1; i < slices; ++i) {
        workers.emplace_back([&, i] {
            Slice &slice = rest[std::size_t(i - 1)];
            const std::int64_t first = perSlice * i;
            const std::int64_t count = i + 1 == slices ? lines.count() - first : perSlice;
            slice.writer.continueLines();
            slice.file.emplace(most(slices));
            slice.complete =
                writeLines(lines, first, count, slice.writer, false, *slice.file, slice.exact);
        });
    }
    bool complete =
        writeLines(lines, 0, slices > 1 ? perSlice : lines.count(), writer, scanned, file, exact);
    for (std::thread &worker : workers)
        worker.join();
    if (slices > 1 && complete && !writer.hasBegunText()) {
        oneSlice = true;
        return std::nullopt;
    }
    for (Slice &slice : rest) {
        complete = complete && slice.complete;
        exact = exact && slice.exact;
        if (!complete)
            break;
        const QByteArray bytes = slice.file->finish();
        slice.file.reset();
        char *const at = file.room(bytes.size());
        std::memcpy(at, bytes.constData(), std::size_t(bytes.size()));
        file.wrote(at + bytes.size());
    }
    if (!complete)
        return std::nullopt;
    writer.finish(file.units);
    // A note of blank lines only is written as one empty line, which reads back as one.
    exact = exact && file.units.empty();
    return file.finish();
}

} // namespace

QByteArray TimedNoteDocument::fileBytes(const SaveSource &source, bool *readsBack)
{
    bool exact = true;
    // Almost no note needs an escape, and the header says whether any line does: the lines are
    // written in one pass that also looks for one, and only a note that needs one is scanned
    // first and written again. A long note is built in slices on several threads.
    const int slices = source.lines.length() < sliceUnits
                           ? 1
                           : int(std::clamp<std::int64_t>(
                                 std::min<std::int64_t>(std::thread::hardware_concurrency(), 4), 1,
                                 source.lines.count()));
    std::optional<QByteArray> bytes;
    bool oneSlice = false;
    {
        MarkdownNote::PieceWriter writer;
        bytes = buildFile(source, writer, false, slices, exact, oneSlice);
    }
    if (!bytes && oneSlice) {
        MarkdownNote::PieceWriter writer;
        bytes = buildFile(source, writer, false, 1, exact, oneSlice);
    }
    if (!bytes) {
        MarkdownNote::PieceWriter writer;
        source.lines.forEach([&](std::u16string_view line, const std::optional<LineStamp> &stamp) {
            writer.scanLine(line, stamp.has_value());
            return !writer.needsEscapes();
        });
        bytes = buildFile(source, writer, true, 1, exact, oneSlice);
    }
    if (readsBack)
        *readsBack = exact;
    return std::move(*bytes);
}

const NoteSnapshot &TimedNoteDocument::blankSnapshot()
{
    static const NoteSnapshot blank =
        NoteSnapshot::withDefaults({NoteSnapshot::Line(u"", std::nullopt)});
    return blank;
}

NoteSession &TimedNoteDocument::session()
{
    if (!live_) {
        // The session is owned here and dies with the document, so its callback cannot outlive
        // this object; the guard covers a report sent while the document is being destroyed.
        QPointer<TimedNoteDocument> self(this);
        live_ = std::make_unique<NoteSession>(
            loaded_,
            [self](NoteSession &session) {
                if (self)
                    self->sessionChanged(session);
            },
            environment_);
        mirroredEdits_ = live_->editCount();
        if (reading_)
            live_->editor().holdForLoad();
        live_->editor().setOnEditCommitted([self](const NoteEdit *edit) {
            if (self)
                emit self->editCommitted(edit);
        });
        // The editor now holds the opened lines; other threads read them again from the bytes.
        if (loaded_) {
            std::optional<NoteSnapshot> opened;
            {
                const std::lock_guard lock(mirrorLock_);
                opened.swap(loaded_);
            }
            Lines().swap(opened->lines);
            setMirror(std::move(opened), nullptr);
        }
    }
    return *live_;
}

NoteSnapshot TimedNoteDocument::snapshot()
{
    if (QThread::currentThread() == thread()) {
        finishReading();
        return liveSnapshot(session());
    }
    return frozenSnapshot()();
}

std::function<NoteSnapshot()> TimedNoteDocument::frozenSnapshot()
{
    std::optional<NoteSnapshot> header;
    std::shared_ptr<const Lines> lines;
    QByteArray opened;
    {
        const std::lock_guard lock(mirrorLock_);
        if (!mirrorHeader_) {
            // No session yet (else the mirror would be set), so nothing contends for the lock.
            NoteSnapshot state = loaded_ ? *loaded_ : blankSnapshot();
            return [state = std::move(state)] { return state; };
        }
        header = mirrorHeader_;
        lines = mirrorLines_;
        opened = openedBytes_;
    }
    // Neither the lines nor the bytes change once mirrored, so they are read without the lock.
    return [header = std::move(*header), lines = std::move(lines), opened = std::move(opened),
            kind = kind_] {
        NoteSnapshot state = header;
        if (lines) {
            state.lines = *lines;
        } else {
            // Decoded and read as when the note was opened, so the lines come out the same.
            const QString text = StrictUtf8::decode(opened).value_or(QString());
            const std::u16string_view view = CoreText::view(text);
            state.lines = read(view, kind).lines;
        }
        return state;
    };
}

NoteSnapshot TimedNoteDocument::header()
{
    return liveHeader(session());
}

void TimedNoteDocument::updateMirror()
{
    if (!live_ || (mirrorHasLines() && live_->editCount() == mirroredEdits_))
        return;
    mirroredEdits_ = live_->editCount();
    auto lines = std::make_shared<const Lines>(live_->editor().lines());
    setMirror(liveHeader(*live_), std::move(lines));
}

void TimedNoteDocument::setMirror(std::optional<NoteSnapshot> header,
                                  std::shared_ptr<const Lines> lines)
{
    QByteArray opened;
    {
        const std::lock_guard lock(mirrorLock_);
        mirrorHeader_.swap(header);
        if (lines) {
            mirrorLines_.swap(lines);
            openedBytes_.swap(opened);
        }
    }
    // What was replaced, when no reader holds it any more, is freed here, outside the lock.
}

NoteSnapshot TimedNoteDocument::liveHeader(const NoteSession &session) const
{
    const TimerEngine &timer = session.timer();
    const NoteEditorController &editor = session.editor();
    // exactRemaining() is the time left at this moment, so a running timer saves as paused.
    NoteSnapshot header(1, timer.duration(), timer.exactRemaining(), editor.format(),
                        editor.stampMode(), {});
    header.recording = session.recording();
    header.mediaFile = session.mediaFile();
    header.mediaTracks = editor.mediaTracks();
    header.followedTrack = editor.followedMediaTrack();
    header.extraHeaderLines = extraHeaderLines_;
    return header;
}

NoteSnapshot TimedNoteDocument::liveSnapshot(const NoteSession &session) const
{
    NoteSnapshot state = liveHeader(session);
    state.lines = session.editor().lines();
    return state;
}

void TimedNoteDocument::sessionChanged(NoteSession &session)
{
    if (reading_ || readFailed_) {
        // Until the lines are in, a copy or a save would hold none of them; a note whose file
        // could not be read is never copied or saved at all.
        changedWhileReading_ = reading_ != nullptr;
        return;
    }
    ++revision_;
    if (!mirrorHasLines()) {
        // The first change of a note not read from a file: the mirror has no lines to lag
        // behind with yet, so it takes them now, once.
        updateMirror();
    } else {
        // The lines are not copied here: a copy of a large note's lines is as large as the
        // note, and nothing needs one until updateMirror() is asked for it.
        setMirror(liveHeader(session), nullptr);
    }
    // Sent after the mirror's header is current; a save on another thread first calls
    // updateMirror() for the lines.
    emit revisionChanged(revision_);
}

void TimedNoteDocument::reload(const NoteSnapshot &snapshot)
{
    // The file read before goes, but only once it is in: its end would otherwise come later.
    finishReading();
    NoteSession &live = session();
    NoteEditorController &editor = live.editor();
    const std::int64_t caretLine = editor.caretLine();
    extraHeaderLines_ = snapshot.extraHeaderLines;
    live.load(snapshot);
    if (TimedTextView *view = editor.textView()) {
        view->setTextCursor(QTextCursor(editor.firstBlockOfLine(caretLine)));
    }
    mirroredEdits_ = live.editCount();
    setMirror(liveHeader(live), std::make_shared<const Lines>(editor.lines()));
}

void TimedNoteDocument::importDroppedFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    // A note whose file is still read looks blank, and its editor takes nothing yet.
    if (reading_ || readFailed_) {
        if (environment_.beep)
            environment_.beep();
        return;
    }
    const QString path = url.toLocalFile();
    const NoteFile::ReadResult file = NoteFile::read(path);
    const std::optional<std::u16string> text =
        file.contents ? decodeUtf8(*file.contents) : std::nullopt;
    if (!text) {
        if (environment_.beep)
            environment_.beep();
        return;
    }
    NoteEditorController &editor = session().editor();
    if (!isBlank(editor.lines())) {
        editor.appendText(*text);
        return;
    }
    if (!openAsDocument || !openAsDocument(path)) {
        if (environment_.beep)
            environment_.beep();
    }
}

} // namespace tavrinol
