// NoteEditorController: loading a note into the view, at once or, for a long note, in pieces.
#include "tavrinol/editor/NoteEditorController.h"

#include "CommittedText.h"
#include "DocumentEditTracker.h"
#include "HeldKeys.h"
#include "LinePieces.h"
#include "LineWrapGuard.h"

#include "tavrinol/NormalText.h"
#include "tavrinol/editor/CoreText.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace tavrinol {

NoteEditorController::PreparedLoad
NoteEditorController::prepareLoad(const std::vector<NoteSnapshot::Line> &given)
{
    PreparedLoad prepared;
    if (given.empty())
        return prepared;
    // Lines from a recovery copy or the earlier store may hold line breaks, U+2029 or frame
    // marks, which the document would cut into blocks of their own: the stamps would then sit
    // beside the wrong lines.
    std::vector<NoteSnapshot::Line> normalised;
    if (!NormalText::areNormal(given))
        normalised = NormalText::lines(given);
    const std::vector<NoteSnapshot::Line> &lines = normalised.empty() ? given : normalised;
    prepared.m_hasLines = true;
    prepared.m_hasLongLine = LineWrapGuard::holdsLongLine(lines);
    prepared.m_bookkeeper = StampBookkeeper(lines);
    // Held in compact pieces, it is the editor's committed text once loaded: a note is never
    // held whole in one string beside the document (which would add twice its length in bytes
    // to the memory the note takes while it opens).
    prepared.m_text = std::make_shared<CommittedText>(CommittedText::joined(lines));
    return prepared;
}

void NoteEditorController::load(const std::vector<NoteSnapshot::Line> &lines)
{
    loadPrepared(prepareLoad(lines));
}

void NoteEditorController::loadPrepared(PreparedLoad &&given)
{
    PreparedLoad prepared = std::move(given);
    if (prepared.isEmpty())
        return;
    const QScopedValueRollback inLoadCall(m_isInLoadCall, true);
    // The note's length in the view before, for those that follow its changes.
    const std::int64_t before = m_tracker->currentText().length();
    // A later load replaces one still arriving.
    if (m_loadTimer)
        m_loadTimer->stop();
    m_loadText.reset();
    if (m_textView) {
        if (!m_isLoading)
            m_loadWasReadOnly = m_textView->isReadOnly();
        m_textView->setReadOnly(m_loadWasReadOnly);
    }
    m_isLoading = true;
    m_wrapGuard->prepareLoad(prepared.m_hasLongLine);
    // A bound below the wrap guard's (in tests) may find long lines the guard does not.
    m_loadCutsLines = prepared.m_hasLongLine || m_linePieceBound < LineWrapGuard::longBlock;
    m_repieceTo = -1;
    settleOpenStep();
    m_bookkeeper = std::move(prepared.m_bookkeeper);
    m_recordedState.reset();
    std::shared_ptr<CommittedText> loaded = std::exchange(prepared.m_text, nullptr);
    if (loaded->length() > m_loadPieceSize && m_textView) {
        startLoadInPieces(std::move(loaded), before);
        return;
    }
    m_pieces->clear();
    {
        const QString text = CoreText::toQString(loaded->copy({0, loaded->length()}));
        std::vector<qsizetype> joins;
        const QString shown = shownText(text, joins);
        m_document->setPlainText(shown.isEmpty() ? text : shown);
        markJoins(0, joins);
        Q_EMIT noteTextChange(0, before, text.size());
    }
    // The lines are in the normal form, so LF is the only unit in the text that ends a block.
    m_tracker->resetFromLoad(std::move(*loaded));
    finishLoad(true);
}

void NoteEditorController::holdForLoad()
{
    if (m_isLoading)
        return;
    // load() restores what the view was before the hold, once its text is in.
    if (m_textView) {
        m_loadWasReadOnly = m_textView->isReadOnly();
        m_textView->setReadOnly(true);
    }
    m_isLoading = true;
}

void NoteEditorController::startLoadInPieces(std::shared_ptr<CommittedText> text,
                                             std::int64_t before)
{
    // Nothing may be typed, stamped or pasted into a note the view holds only part of.
    m_textView->setReadOnly(true);
    // Saves read the note line by line up to lineCount(): it counts the whole note at once.
    if (m_lineCount != m_bookkeeper.lineCount()) {
        m_lineCount = m_bookkeeper.lineCount();
        Q_EMIT lineCountChanged(m_lineCount);
    }
    undoStack()->clear();
    m_pieces->clear();
    m_document->clear();
    Q_EMIT noteTextChange(0, before, 0);
    m_loadText = std::move(text);
    m_loadNext = 0;
    if (!m_loadTimer) {
        m_loadTimer = new QTimer(this);
        m_loadTimer->setInterval(0);
        connect(m_loadTimer, &QTimer::timeout, this, &NoteEditorController::loadNextPiece);
    }
    // The first piece goes in now, so the window shows text as soon as it is painted. The caret
    // stays at the start: carried along to the end of the first piece, it would make Qt lay out
    // every block of that piece when it next moved (a fifth of a second for a 10 MB line).
    QTextCursor start(m_document);
    start.setKeepPositionOnInsert(true);
    m_textView->setTextCursor(start);
    loadNextPiece();
    if (!m_isLoading)
        return;
    m_textView->setTextCursor(QTextCursor(m_document));
    refreshGutter(true);
    m_loadTimer->start();
}

void NoteEditorController::loadNextPiece()
{
    // Whole lines, so no block is laid out twice; a line longer than a piece is one piece. The
    // stamps' line index was built from the same lines, so it knows where they end.
    const std::int64_t from = m_loadNext;
    const std::int64_t total = m_loadText->length();
    std::int64_t to = total;
    if (from + m_loadPieceSize < total) {
        const ParagraphIndex &paragraphs = m_bookkeeper.paragraphs();
        const std::int64_t line = paragraphs.index(from + m_loadPieceSize);
        to = std::min(total, paragraphs.range(line).end() + paragraphs.breakLength(line));
    }
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    std::vector<qsizetype> joins;
    const QString lines = CoreText::toQString(m_loadText->copy({from, to - from}));
    const QString shown = shownText(lines, joins);
    const int base = cursor.position();
    cursor.insertText(shown.isEmpty() ? lines : shown);
    markJoins(base, joins);
    Q_EMIT noteTextChange(from, 0, lines.size());
    // A view given its whole text at once (or resized) gives every block its layout object. Blocks
    // that come in pieces have none until Qt next measures them all, which it does on a key that
    // narrows the widest line it has laid out: tens of megabytes and milliseconds on that one key.
    // They get theirs here, a piece at a time, as a note that opened whole has them. Nothing is
    // laid out.
    for (QTextBlock block = m_document->findBlock(base); block.isValid(); block = block.next())
        block.layout();
    m_loadNext = to;
    if (m_loadNext < total)
        return;
    m_loadTimer->stop();
    // The view now holds exactly the text it was given: that is the text later edits start from.
    const std::shared_ptr<CommittedText> loaded = std::exchange(m_loadText, nullptr);
    m_tracker->resetFromLoad(std::move(*loaded));
    if (m_textView)
        m_textView->setReadOnly(m_loadWasReadOnly);
    // Someone who scrolled or moved the caret while the note arrived stays where they are.
    const bool untouched = !m_textView || (m_textView->textCursor().position() == 0 &&
                                           m_textView->verticalScrollBar()->value() == 0);
    finishLoad(untouched);
    // From the event loop: what was typed meanwhile goes in before anyone hears the note is in.
    if (!m_isInLoadCall)
        replayHeldKeys();
    emit loadFinished();
}

void NoteEditorController::finishLoad(bool caretToEnd)
{
    m_wrapGuard->finishLoad();
    // Should the document ever hold the text in another length than the lines, index the text as
    // the document holds it (the lines and stamps stay the same).
    settleOpenStep();
    if (m_bookkeeper.paragraphs().textLength() != m_tracker->currentText().length())
        m_bookkeeper.commitEdit(
            m_tracker->currentText().copy({0, m_tracker->currentText().length()}));
    m_isLoading = false;
    undoStack()->clear();
    if (m_textView && caretToEnd) {
        QTextCursor cursor(m_document);
        cursor.movePosition(QTextCursor::End);
        m_textView->setTextCursor(cursor);
    }
    updateCaretState();
    refreshGutter(true);
    // Typed again from the event loop, never inside the call that loads: its caller (a file
    // being applied) would take the keys for part of the file.
    if (m_heldKeys && !m_heldKeys->isEmpty()) {
        m_keysWaiting = true;
        QTimer::singleShot(0, this, [this] { replayHeldKeys(); });
    }
}

void NoteEditorController::replayHeldKeys()
{
    // A load that began meanwhile keeps them until it is in.
    if (!m_keysWaiting || m_isLoading)
        return;
    m_keysWaiting = false;
    m_heldKeys->replay(
        [this](const std::optional<LineStamp> &stamp, const std::function<void()> &send) {
            m_heldStamp = stamp;
            send();
            m_heldStamp.reset();
        });
}

} // namespace tavrinol
