// TimedNoteDocument: one open note: the snapshot read from its file, its live session, and the
// copy of its state that a save on another thread reads.
#include "TimedNoteDocument.h"

#include "NoteFile.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <algorithm>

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

} // namespace

TimedNoteDocument::TimedNoteDocument(SessionEnvironment environment)
    : environment_(std::move(environment))
{}

TimedNoteDocument::~TimedNoteDocument()
{
    // QObject would delete the children only after the members, the mirror among them.
    const QObjectList children = this->children();
    qDeleteAll(children);
}

std::unique_ptr<TimedNoteDocument>
TimedNoteDocument::fromContents(const std::optional<QByteArray> &contents,
                                SessionEnvironment environment)
{
    if (!contents)
        return nullptr;
    const std::optional<std::u16string> text = decodeUtf8(*contents);
    if (!text)
        return nullptr;
    auto document = std::make_unique<TimedNoteDocument>(std::move(environment));
    document->loaded_ = MarkdownNote::snapshot(*text);
    return document;
}

std::optional<std::u16string> TimedNoteDocument::decodeUtf8(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end is an error too, not held back for more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.toStdU16String();
}

QByteArray TimedNoteDocument::fileContents(const NoteSnapshot &snapshot)
{
    return QString::fromStdU16String(MarkdownNote::text(snapshot)).toUtf8();
}

const NoteSnapshot &TimedNoteDocument::blankSnapshot()
{
    static const NoteSnapshot blank(1, 3600, std::nullopt, StampFormat::clock, StampMode::countdown,
                                    {NoteSnapshot::Line(u"", std::nullopt)});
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
    }
    return *live_;
}

NoteSnapshot TimedNoteDocument::snapshot()
{
    if (QThread::currentThread() == thread()) {
        return liveSnapshot(session());
    }
    std::optional<NoteSnapshot> copy;
    {
        const std::lock_guard lock(mirrorLock_);
        copy = mirror_;
    }
    if (copy)
        return std::move(*copy);
    // loaded_ is written only while the document is made, so it is read here without the lock.
    if (loaded_)
        return *loaded_;
    return blankSnapshot();
}

NoteSnapshot TimedNoteDocument::liveSnapshot(const NoteSession &session)
{
    const TimerEngine &timer = session.timer();
    const NoteEditorController &editor = session.editor();
    // exactRemaining() is the time left at this moment, so a running timer saves as paused.
    return NoteSnapshot(1, timer.duration(), timer.exactRemaining(), editor.format(),
                        editor.stampMode(), editor.lines());
}

void TimedNoteDocument::sessionChanged(NoteSession &session)
{
    ++revision_;
    NoteSnapshot state = liveSnapshot(session);
    {
        const std::lock_guard lock(mirrorLock_);
        mirror_ = std::move(state);
    }
    // Sent after the mirror is current, so whoever reacts may already save from it.
    emit revisionChanged(revision_);
}

void TimedNoteDocument::reload(const NoteSnapshot &snapshot)
{
    NoteSession &live = session();
    NoteEditorController &editor = live.editor();
    const std::int64_t caretLine = editor.caretLine();
    live.load(snapshot);
    if (TimedTextView *view = editor.textView()) {
        const QTextDocument *text = editor.document();
        const int line = int(std::clamp<std::int64_t>(caretLine, 0, text->blockCount() - 1));
        view->setTextCursor(QTextCursor(text->findBlockByNumber(line)));
    }
    NoteSnapshot state = liveSnapshot(live);
    const std::lock_guard lock(mirrorLock_);
    mirror_ = std::move(state);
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
