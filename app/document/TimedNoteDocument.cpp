// TimedNoteDocument: one open note: the snapshot read from its file, its live session, and the
// copy of its state that a save on another thread reads.
#include "TimedNoteDocument.h"

#include "NoteFile.h"
#include "NoteFileBuilder.h"
#include "StrictUtf8.h"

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

QByteArray TimedNoteDocument::fileBytes(const SaveSource &source, bool *readsBack)
{
    NoteFileBuilder::Buffers buffers;
    NoteFileBuilder::PartsSink sink;
    bool exact = true;
    NoteFileBuilder::build(source, sink, buffers, exact);
    if (readsBack)
        *readsBack = exact;
    // A note built in one part is that part's buffer.
    if (sink.parts.size() == 1 && !buffers.empty() &&
        sink.parts.front().data() == buffers.front().constData()) {
        QByteArray bytes = std::move(buffers.front());
        bytes.truncate(sink.parts.front().size());
        return bytes;
    }
    qsizetype size = 0;
    for (const QByteArrayView part : sink.parts)
        size += part.size();
    QByteArray bytes;
    bytes.reserve(size);
    for (const QByteArrayView part : sink.parts)
        bytes.append(part);
    return bytes;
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
