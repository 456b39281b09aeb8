// NoteEditorController: construction, published state, reading and the gutter refresh.
#include "tavrinol/editor/NoteEditorController.h"

#include "CommittedText.h"
#include "DocumentEditTracker.h"
#include "HeldKeys.h"
#include "LinePieces.h"
#include "LineWrapGuard.h"
#include "StampedEditCommand.h"

#include "tavrinol/NormalText.h"
#include "tavrinol/NoteExporter.h"
#include "tavrinol/StampFormatter.h"
#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/CoreText.h"
#include "tavrinol/editor/NoteEditorContainerView.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QUndoStack>

#include <algorithm>

namespace tavrinol {

NoteEditorController::NoteEditorController(QObject *parent)
    : QObject(parent), m_document(new QTextDocument(this)), m_ownUndoStack(new QUndoStack(this))
{
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document));
    // Text and stamps share one history on our own stacks; the document's would split them.
    m_document->setUndoRedoEnabled(false);
    m_pieces = std::make_unique<LinePieces>(*m_document);
    m_tracker = std::make_unique<DocumentEditTracker>(*m_document, *m_pieces);
    connect(m_document, &QTextDocument::contentsChange, this,
            &NoteEditorController::handleContentsChange);
    buildWidgets();
    refreshGutter(true);
}

NoteEditorController::~NoteEditorController()
{
    // Stop following the document before the widgets and the tracker go.
    disconnect(m_document, nullptr, this, nullptr);
    delete m_container.data();
}

void NoteEditorController::buildWidgets()
{
    auto *textView = new TimedTextView;
    textView->setDocument(m_document);
    m_document->setUndoRedoEnabled(false);
    // The text keeps the desktop's font (inherited, so it follows a change) until setTextFont().
    textView->installEventFilter(this);
    m_document->setDocumentMargin(8);
    textView->setFrameShape(QFrame::NoFrame);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textView->undoStackProvider = [self = QPointer(this)]() -> QUndoStack * {
        return self ? self->undoStack() : nullptr;
    };
    textView->selectionMimeData = [self = QPointer(this)]() -> QMimeData * {
        return self ? self->selectionMimeData() : nullptr;
    };
    textView->cutHandler = [self = QPointer(this)] {
        if (self)
            self->cut();
    };
    auto *gutter = new StampGutterView(this);
    m_textView = textView;
    // A note whose file is still read or whose text still comes in pieces is read-only, yet
    // its window invites typing: what is typed then is held and typed once the note is in.
    m_heldKeys = new HeldKeys(
        *textView, [this] { return (m_isLoading && !m_loadWasReadOnly) || m_keysWaiting; },
        [this] { return stampForEdit(); }, this);
    m_heldKeys->setOnHeld([this] { Q_EMIT keysHeld(); });
    // A paste meanwhile is held with them, with the text the clipboard holds now.
    textView->pasteHolder = [this](const QString &text) {
        return m_heldKeys->hold([this, text] {
            if (!m_textView)
                return;
            QTextCursor cursor = m_textView->textCursor();
            cursor.insertText(text);
            m_textView->setTextCursor(cursor);
            m_textView->ensureCursorVisible();
        });
    };
    m_gutter = gutter;
    m_container = new NoteEditorContainerView(gutter, textView);
    applyStampFont();
    m_wrapGuard = new LineWrapGuard(*m_document, textView, this);

    connect(textView, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_isLoading)
            return;
        if (m_caretPublishedByEdit && m_textView &&
            m_textView->textCursor().selectionStart() == *m_caretPublishedByEdit) {
            m_caretPublishedByEdit.reset();
            return;
        }
        updateCaretState();
    });
    connect(textView, &QPlainTextEdit::selectionChanged, this, [this] {
        if (!m_isLoading)
            updateCaretState();
    });
    // Follows scrolling, resizing (which rewraps) and every repaint of the text.
    connect(textView, &QPlainTextEdit::updateRequest, gutter,
            [this](const QRect &rect, int dy) { followTextRepaint(rect, dy); });
}

void NoteEditorController::setTextFont(const QFont &font)
{
    if (!m_textView)
        return;
    // The text view's FontChange then derives the stamp font.
    m_textView->setFont(font);
    applyStampFont();
}

QFont NoteEditorController::textFont() const
{
    return m_textView ? m_textView->font() : QFont();
}

QFont NoteEditorController::stampFontFor(const QFont &textFont)
{
    QFont stamps = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (textFont.pointSizeF() > 0)
        stamps.setPointSizeF(textFont.pointSizeF());
    else
        stamps.setPixelSize(textFont.pixelSize());
    stamps.setWeight(QFont::Normal);
    stamps.setItalic(false);
    return stamps;
}

void NoteEditorController::applyStampFont()
{
    if (!m_textView || !m_gutter)
        return;
    const QFont stamps = stampFontFor(m_textView->font());
    if (stamps == m_gutter->stampFont())
        return;
    m_gutter->setStampFont(stamps);
    refreshGutter(true);
}

bool NoteEditorController::eventFilter(QObject *watched, QEvent *event)
{
    // FontChange: the text's own font changed (set, or inherited from a changed desktop font).
    // ApplicationFontChange: the desktop's fonts changed, the fixed-width one perhaps alone.
    // Only the text view is watched; while it is being destroyed it is no TimedTextView any more
    // and its fonts no longer matter.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) &&
        qobject_cast<TimedTextView *>(watched))
        applyStampFont();
    return QObject::eventFilter(watched, event);
}

QWidget *NoteEditorController::editorView() const
{
    return m_container;
}

TimedTextView *NoteEditorController::textView() const
{
    return m_textView;
}

StampGutterView *NoteEditorController::gutter() const
{
    return m_gutter;
}

QTextDocument *NoteEditorController::document() const
{
    return m_document;
}

void NoteEditorController::setFormat(StampFormat format)
{
    const bool changed = format != m_format;
    m_format = format;
    Q_EMIT formatChanged(format);
    if (changed)
        refreshGutter(true);
}

void NoteEditorController::setStampMode(StampMode mode)
{
    const bool changed = mode != m_stampMode;
    m_stampMode = mode;
    Q_EMIT stampModeChanged(mode);
    if (changed)
        refreshGutter(true);
}

void NoteEditorController::setTimer(const std::shared_ptr<TimerEngine> &timer)
{
    m_timer = timer;
    m_timerPhaseConnection = {};
    m_timerDurationConnection = {};
    if (timer) {
        // The pending line's placeholder depends on the phase, the gutter's width on the duration.
        m_timerPhaseConnection =
            timer->phaseChanged.connect([this](TimerEngine::Phase) { refreshGutter(false); });
        m_timerDurationConnection =
            timer->durationChanged.connect([this](double) { refreshGutter(true); });
    }
    refreshGutter(true);
}

void NoteEditorController::setHostUndoStack(QUndoStack *stack)
{
    m_hostUndoStack = stack;
}

QUndoStack *NoteEditorController::undoStack() const
{
    return m_hostUndoStack ? m_hostUndoStack.data() : m_ownUndoStack;
}

void NoteEditorController::setOnFileDrop(std::function<void(const QUrl &)> callback)
{
    m_onFileDrop = std::move(callback);
    if (m_textView)
        m_textView->onFileDrop = m_onFileDrop;
}

void NoteEditorController::focus()
{
    if (m_textView && m_textView->window() && m_textView->isVisible())
        m_textView->setFocus(Qt::OtherFocusReason);
}

const TextSource &NoteEditorController::noteText() const
{
    // Until a load in pieces is done the view holds only part of the note; the rest is read from
    // the text being loaded, which the stamps were indexed from.
    if (m_isLoading && m_loadText)
        return *m_loadText;
    // Outside an edit the committed text is the document's text, held in large pieces: reading
    // the lines from it is several times faster than finding each line's block in the document,
    // which matters because every save and every recovery copy asks for all lines. Should the two
    // ever disagree in size, the document itself is read.
    const TextSource &committed = m_tracker->committedText();
    const TextSource &current = m_tracker->currentText();
    const bool inStep =
        committed.length() == current.length() &&
        m_document->blockCount() - m_pieces->joinCount() == m_bookkeeper.lineCount();
    return inStep ? committed : current;
}

std::vector<NoteSnapshot::Line> NoteEditorController::lines() const
{
    return m_bookkeeper.lines(noteText());
}

namespace {

// Lines \a first up to \a first + \a count of \a text as \a stamps index them, clamped to it.
std::vector<NoteSnapshot::Line> linesOf(const TextSource &text, const StampBookkeeper &stamps,
                                        std::int64_t first, std::int64_t count)
{
    const ParagraphIndex &paragraphs = stamps.paragraphs();
    first = std::max<std::int64_t>(first, 0);
    const std::int64_t upper =
        std::min(paragraphs.count(), first + std::max<std::int64_t>(count, 0));
    std::vector<NoteSnapshot::Line> result;
    result.reserve(std::size_t(std::max<std::int64_t>(upper - first, 0)));
    for (std::int64_t line = first; line < upper; ++line) {
        TextRange range = paragraphs.range(line);
        // Clamped as lines() clamps them, should the index ever run past the text.
        range.location = std::min(range.location, text.length());
        range.length = std::min(range.length, text.length() - range.location);
        result.emplace_back(std::u16string(), stamps.stamp(line));
        result.back().text = text.copy(range);
    }
    return result;
}

} // namespace

std::vector<NoteSnapshot::Line> NoteEditorController::lines(std::int64_t first,
                                                            std::int64_t count) const
{
    return linesOf(noteText(), m_bookkeeper, first, count);
}

std::vector<NoteSnapshot::Line> NoteEditorController::FrozenLines::lines(std::int64_t first,
                                                                         std::int64_t count) const
{
    return m_text ? linesOf(*m_text, m_stamps, first, count) : std::vector<NoteSnapshot::Line>();
}

std::int64_t NoteEditorController::FrozenLines::length() const
{
    return m_text ? m_text->length() : 0;
}

void NoteEditorController::FrozenLines::forEach(
    const std::function<bool(std::u16string_view, const std::optional<LineStamp> &)> &visit) const
{
    if (!m_text)
        return;
    // The index was built from this text, whose lines its line feeds separate: one walk
    // through the text gives them all, with no search for each line's place.
    const std::int64_t count = m_stamps.lineCount();
    CommittedText::LineReader reader(*m_text);
    std::u16string text;
    std::int64_t visited = 0;
    bool goOn = true;
    m_stamps.table().forEach(0, count, [&](std::int64_t, const std::optional<LineStamp> &stamp) {
        if (!goOn)
            return;
        text.clear();
        reader.next(text);
        goOn = visit(text, stamp);
        ++visited;
    });
    for (; goOn && visited < count; ++visited) {
        text.clear();
        reader.next(text);
        goOn = visit(text, std::nullopt);
    }
}

void NoteEditorController::FrozenLines::forEachLine(
    const std::function<bool(const LineText &, const std::optional<LineStamp> &)> &visit) const
{
    forEachLine(0, count(), visit);
}

void NoteEditorController::FrozenLines::forEachLine(
    std::int64_t first, std::int64_t count,
    const std::function<bool(const LineText &, const std::optional<LineStamp> &)> &visit) const
{
    if (!m_text)
        return;
    first = std::clamp<std::int64_t>(first, 0, this->count());
    count = std::clamp<std::int64_t>(count, 0, this->count() - first);
    if (count == 0)
        return;
    CommittedText::LineReader reader(*m_text, m_stamps.paragraphs().range(first).location);
    std::u16string text;
    LineText line;
    const auto read = [&] {
        line.isLatin1 = reader.nextLatin1(line.latin1);
        if (!line.isLatin1) {
            text.clear();
            reader.next(text);
            line.text = text;
        }
    };
    std::int64_t visited = 0;
    bool goOn = true;
    m_stamps.table().forEach(first, first + count,
                             [&](std::int64_t, const std::optional<LineStamp> &stamp) {
                                 if (!goOn)
                                     return;
                                 read();
                                 goOn = visit(line, stamp);
                                 ++visited;
                             });
    for (; goOn && visited < count; ++visited) {
        read();
        goOn = visit(line, std::nullopt);
    }
}

NoteEditorController::FrozenLines NoteEditorController::frozenLines() const
{
    FrozenLines frozen;
    const TextSource &text = noteText();
    // The committed text and a text being loaded are kept in shared pieces, so a copy of either
    // is cheap; the document itself (only read when the two disagree) is copied whole.
    if (&text == &m_tracker->committedText())
        frozen.m_text = std::make_shared<const CommittedText>(
            static_cast<const CommittedText &>(m_tracker->committedText()));
    else if (m_isLoading && m_loadText && &text == m_loadText.get())
        frozen.m_text = std::make_shared<const CommittedText>(*m_loadText);
    else
        frozen.m_text = std::make_shared<const CommittedText>(text);
    frozen.m_stamps = m_bookkeeper;
    return frozen;
}

void NoteEditorController::appendText(std::u16string_view text)
{
    if (m_isLoading)
        return;
    std::u16string normalised = NormalText::of(text);
    if (normalised.empty())
        return;
    const TextSource &current = m_tracker->currentText();
    const std::int64_t length = current.length();
    if (length > 0 && current.copy({length - 1, 1}) != u"\n")
        normalised.insert(normalised.begin(), u'\n');
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    m_isAppending = true;
    cursor.insertText(CoreText::toQString(normalised));
    m_isAppending = false;
    if (m_textView) {
        m_textView->setTextCursor(cursor);
        m_textView->ensureCursorVisible();
        focus();
    }
}

std::u16string NoteEditorController::stampedText(bool selectionOnly) const
{
    // While a load in pieces goes on, the view holds the start of the text being loaded: a
    // selection lies within it.
    const TextSource &text = noteText();
    std::vector<NoteSnapshot::Line> selected;
    if (selectionOnly && m_textView) {
        const QTextCursor cursor = m_textView->textCursor();
        const std::int64_t start = m_pieces->toNote(cursor.selectionStart());
        selected = m_bookkeeper.lines(
            text, TextRange{start, m_pieces->toNote(cursor.selectionEnd()) - start});
    }
    if (selected.empty())
        selected = m_bookkeeper.lines(text);
    return NoteExporter::plainText(selected, m_format);
}

void NoteEditorController::refreshGutter(bool resize)
{
    if (!m_gutter)
        return;
    if (resize || m_gutter->preferredWidth() == 0) {
        const std::shared_ptr<TimerEngine> engine = m_timer.lock();
        const double duration =
            engine ? engine->duration() : NoteSnapshot::defaultDuration; // a new note's countdown
        const StampFormat sampleFormat = m_format.isEmpty() ? StampFormat::clock : m_format;
        const std::u16string sample = StampFormatter::widestSample(duration, sampleFormat);
        if (m_gutter->updatePreferredWidth(CoreText::toQString(sample)) && m_container)
            m_container->layoutChildren();
    }
    m_gutter->setBlinking(pendingStampLine().has_value());
    m_gutter->update();
}

void NoteEditorController::redrawGutter()
{
    if (m_gutter)
        m_gutter->update();
}

std::optional<LineStamp> NoteEditorController::stamp(std::int64_t forLine) const
{
    return m_bookkeeper.stamp(forLine);
}

void NoteEditorController::setMediaPosition(MediaPosition position)
{
    m_mediaPosition = std::move(position);
    // Whether the caret's line waits for a stamp may have changed with it.
    refreshGutter(false);
}

void NoteEditorController::setMediaTracks(std::vector<MediaTrack> tracks,
                                          std::optional<std::uint16_t> followed)
{
    m_mediaTracks = std::move(tracks);
    m_followedMediaTrack = followed;
}

std::uint16_t NoteEditorController::mediaTrackIndex(const MediaTrack &track)
{
    const auto found =
        std::find_if(m_mediaTracks.begin(), m_mediaTracks.end(),
                     [&](const MediaTrack &entry) { return entry.location == track.location; });
    if (found != m_mediaTracks.end())
        return static_cast<std::uint16_t>(found - m_mediaTracks.begin());
    if (m_mediaTracks.size() >= maxMediaTracks)
        return static_cast<std::uint16_t>(maxMediaTracks - 1);
    if (m_mediaTracks.empty() && !track.location.empty()) {
        // Media stamps already in the note were taken against a track nobody named: they keep
        // the first place, and what is followed now goes after it.
        bool hasMediaStamp = false;
        m_bookkeeper.table().forEach(0, m_bookkeeper.table().lineCount(),
                                     [&](std::int64_t, const std::optional<LineStamp> &stamp) {
                                         hasMediaStamp = hasMediaStamp ||
                                                         (stamp && stamp->kind == StampMode::media);
                                     });
        if (hasMediaStamp)
            m_mediaTracks.push_back(MediaTrack{});
    }
    m_mediaTracks.push_back(track);
    return static_cast<std::uint16_t>(m_mediaTracks.size() - 1);
}

void NoteEditorController::followMediaTrack(const std::optional<MediaTrack> &track)
{
    const std::vector<MediaTrack> tracksBefore = m_mediaTracks;
    const std::optional<std::uint16_t> followedBefore = m_followedMediaTrack;
    if (track) {
        const std::uint16_t index = mediaTrackIndex(*track);
        // A title the note already holds stays: reopening a note and following its track
        // again leaves it unchanged, whatever the player calls the track now.
        if (index < m_mediaTracks.size() && m_mediaTracks[index].title.empty())
            m_mediaTracks[index].title = track->title;
        m_followedMediaTrack = index;
    } else {
        m_followedMediaTrack.reset();
    }
    if (m_mediaTracks != tracksBefore || m_followedMediaTrack != followedBefore)
        Q_EMIT mediaTracksChanged();
}

bool NoteEditorController::isStampingLive() const
{
    if (m_stampMode == StampMode::clock)
        return true;
    if (m_stampMode == StampMode::media)
        return m_mediaPosition && m_mediaPosition().has_value();
    const std::shared_ptr<TimerEngine> engine = m_timer.lock();
    return engine && TimerEngine::isActive(engine->phase());
}

std::optional<std::int64_t> NoteEditorController::pendingStampLine() const
{
    if (!isStampingLive() || m_bookkeeper.stamp(m_caretLine).has_value() ||
        m_bookkeeper.paragraphs().range(m_caretLine).length != 0)
        return std::nullopt;
    return m_caretLine;
}

bool NoteEditorController::updateCaretState()
{
    m_caretPublishedByEdit.reset();
    // While Qt is still inside an edit the index may describe the previous text; the edit's own
    // handler updates the caret once the bookkeeper has caught up.
    if (m_bookkeeper.paragraphs().textLength() != m_tracker->currentText().length())
        return false;
    const std::int64_t position = m_textView
                                      ? m_pieces->toNote(m_textView->textCursor().selectionStart())
                                      : m_tracker->currentText().length();
    const std::int64_t line = m_bookkeeper.paragraphs().index(position);
    const std::int64_t previousLine = m_caretLine;
    m_caretLine = line;
    Q_EMIT caretLineChanged(line);
    m_caretStamp = m_bookkeeper.stamp(line);
    Q_EMIT caretStampChanged(m_caretStamp);
    m_lineCount = m_bookkeeper.lineCount();
    Q_EMIT lineCountChanged(m_lineCount);
    if (!m_gutter)
        return true;
    if (m_gutter->preferredWidth() == 0)
        refreshGutter(false);
    m_gutter->setBlinking(pendingStampLine().has_value());
    // The caret's emphasis moves between the two lines' stamps; the text view repaints the rows
    // an edit touches (from the edit down when lines come or go), so nothing else changes.
    // Inside Qt's report of an edit the layout has not yet taken the edit in: finding the rows
    // would lay out blocks the layout is about to redo, and leave it measuring every block of
    // the note on a later key. The whole gutter is repainted then instead, as it is anyway when
    // lines came or went.
    if (line != previousLine) {
        if (m_isInContentsChange) {
            m_gutter->update();
        } else {
            m_gutter->updateLine(previousLine);
            m_gutter->updateLine(line);
        }
    }
    return true;
}

} // namespace tavrinol
