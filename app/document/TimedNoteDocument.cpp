// TimedNoteDocument: one open note: the snapshot read from its file, its live session, and the
// copy of its state that a save on another thread reads.
#include "TimedNoteDocument.h"

#include "NoteFile.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/PlainTextNote.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace tavrinol {

namespace {

// How long the mirror's lines may lag behind typing: rebuilding them is a pass over the whole
// note (tens of milliseconds at 100,000 lines), so a burst of keys pays for it once. Longer than
// a recovery writer's longest wait: while copies are kept, their writes bring the lines up to
// date first, and this delay has no extra pass of its own to make.
constexpr std::chrono::milliseconds linesDelay{1500};

// \a bytes decoded as UTF-8, checked strictly; nothing when they are not valid UTF-8.
std::optional<QString> decodeStrictly(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end is an error too, not held back for more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// True when the lines hold nothing but white space and line breaks (soft ones included).
bool isBlank(const std::vector<NoteSnapshot::Line> &lines)
{
    for (const NoteSnapshot::Line &line : lines)
        if (!QString::fromStdU16String(line.text).trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

TimedNoteDocument::TimedNoteDocument(SessionEnvironment environment)
    : environment_(std::move(environment))
{
    linesDelay_.setSingleShot(true);
    linesDelay_.setInterval(linesDelay);
    connect(&linesDelay_, &QTimer::timeout, this, [this] { updateMirror(); });
}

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
                                SessionEnvironment environment, FileKind kind)
{
    if (!contents)
        return nullptr;
    // Read in place from the decoded text: a copy of a large note's text would only add to the
    // memory and time of opening it.
    const std::optional<QString> text = decodeStrictly(*contents);
    if (!text)
        return nullptr;
    auto document = std::make_unique<TimedNoteDocument>(std::move(environment));
    document->kind_ = kind;
    document->loaded_ = read(
        std::u16string_view(reinterpret_cast<const char16_t *>(text->utf16()), text->size()), kind);
    document->extraHeaderLines_ = document->loaded_->extraHeaderLines;
    // Shared, not copied: the caller's bytes go when the caller lets them go.
    document->openedBytes_ = *contents;
    return document;
}

std::optional<std::u16string> TimedNoteDocument::decodeUtf8(const QByteArray &bytes)
{
    const std::optional<QString> text = decodeStrictly(bytes);
    if (!text)
        return std::nullopt;
    return text->toStdU16String();
}

QByteArray TimedNoteDocument::fileContents(const NoteSnapshot &snapshot)
{
    return QString::fromStdU16String(MarkdownNote::text(snapshot)).toUtf8();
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
        return liveSnapshot(session());
    }
    std::optional<NoteSnapshot> header;
    std::shared_ptr<const Lines> lines;
    QByteArray opened;
    {
        const std::lock_guard lock(mirrorLock_);
        if (!mirrorHeader_) {
            // No session yet (else the mirror would be set), so nothing contends for the lock.
            if (loaded_)
                return *loaded_;
            return blankSnapshot();
        }
        header = mirrorHeader_;
        lines = mirrorLines_;
        opened = openedBytes_;
    }
    // Neither the lines nor the bytes change once mirrored, so they are read without the lock.
    if (lines) {
        header->lines = *lines;
    } else {
        // Decoded and read as when the note was opened, so the lines come out the same.
        const QString text = decodeStrictly(opened).value_or(QString());
        const std::u16string_view view(reinterpret_cast<const char16_t *>(text.utf16()),
                                       std::size_t(text.size()));
        header->lines = read(view, kind_).lines;
    }
    return std::move(*header);
}

void TimedNoteDocument::updateMirror()
{
    linesDelay_.stop();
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
    ++revision_;
    if (!mirrorHasLines()) {
        // The first change of a note not read from a file: the mirror has no lines to lag
        // behind with yet, so it takes them now, once.
        updateMirror();
    } else {
        setMirror(liveHeader(session), nullptr);
        if (session.editCount() != mirroredEdits_ && !linesDelay_.isActive())
            linesDelay_.start();
    }
    // Sent after the mirror's header is current; a save on another thread first calls
    // updateMirror() for the lines.
    emit revisionChanged(revision_);
}

void TimedNoteDocument::reload(const NoteSnapshot &snapshot)
{
    NoteSession &live = session();
    NoteEditorController &editor = live.editor();
    const std::int64_t caretLine = editor.caretLine();
    extraHeaderLines_ = snapshot.extraHeaderLines;
    live.load(snapshot);
    if (TimedTextView *view = editor.textView()) {
        const QTextDocument *text = editor.document();
        const int line = int(std::clamp<std::int64_t>(caretLine, 0, text->blockCount() - 1));
        view->setTextCursor(QTextCursor(text->findBlockByNumber(line)));
    }
    linesDelay_.stop();
    mirroredEdits_ = live.editCount();
    setMirror(liveHeader(live), std::make_shared<const Lines>(editor.lines()));
}

void TimedNoteDocument::importDroppedFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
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
