// NoteEditorController: loading a note into the view, at once or, for a long note, in pieces.
#include "tavrinol/editor/NoteEditorController.h"

#include "DocumentEditTracker.h"
#include "LineWrapGuard.h"

#include "tavrinol/NormalText.h"
#include "tavrinol/editor/CoreText.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace tavrinol {

namespace {

std::int64_t textLength(const std::vector<NoteSnapshot::Line> &lines)
{
    std::int64_t length = static_cast<std::int64_t>(lines.size()) - 1;
    for (const NoteSnapshot::Line &line : lines)
        length += static_cast<std::int64_t>(line.text.size());
    return length;
}

} // namespace

void NoteEditorController::load(const std::vector<NoteSnapshot::Line> &given)
{
    if (given.empty())
        return;
    // A later load replaces one still arriving.
    if (m_loadTimer)
        m_loadTimer->stop();
    m_loadLines.clear();
    // Lines from a recovery copy or the earlier store may hold line breaks, U+2029 or frame
    // marks, which the document would cut into blocks of their own: the stamps would then sit
    // beside the wrong lines.
    std::vector<NoteSnapshot::Line> normalised;
    if (!NormalText::areNormal(given))
        normalised = NormalText::lines(given);
    const std::vector<NoteSnapshot::Line> &lines = normalised.empty() ? given : normalised;
    if (textLength(lines) > m_loadPieceSize && m_textView) {
        startLoadInPieces(normalised.empty() ? given : std::move(normalised));
        return;
    }
    if (m_isLoading && m_textView)
        m_textView->setReadOnly(m_loadWasReadOnly);
    m_isLoading = true;
    m_wrapGuard->prepareLoad(lines);
    {
        // Sized exactly and dropped right after: on a large note this string is a large share of
        // the memory that opening it needs.
        QString text;
        text.reserve(static_cast<qsizetype>(textLength(lines)));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\n');
            text += CoreText::toQString(lines[i].text);
        }
        m_document->setPlainText(text);
    }
    finishLoad(lines, true);
}

void NoteEditorController::startLoadInPieces(std::vector<NoteSnapshot::Line> lines)
{
    if (!m_isLoading)
        m_loadWasReadOnly = m_textView->isReadOnly();
    m_isLoading = true;
    // Nothing may be typed, stamped or pasted into a note the view holds only part of.
    m_textView->setReadOnly(true);
    m_wrapGuard->prepareLoad(lines);
    // The stamps are known at once, so the gutter shows them beside each piece as it arrives.
    m_bookkeeper = StampBookkeeper(lines);
    m_recordedState.reset();
    // Saves read the note line by line up to lineCount(): it counts the whole note at once.
    if (m_lineCount != m_bookkeeper.lineCount()) {
        m_lineCount = m_bookkeeper.lineCount();
        Q_EMIT lineCountChanged(m_lineCount);
    }
    undoStack()->clear();
    m_document->clear();
    m_loadLines = std::move(lines);
    m_loadNext = 0;
    if (!m_loadTimer) {
        m_loadTimer = new QTimer(this);
        m_loadTimer->setInterval(0);
        connect(m_loadTimer, &QTimer::timeout, this, &NoteEditorController::loadNextPiece);
    }
    // The first piece goes in now, so the window shows text as soon as it is painted. The caret
    // stays at the start: Qt would carry it along with the first piece.
    loadNextPiece();
    if (!m_isLoading)
        return;
    m_textView->setTextCursor(QTextCursor(m_document));
    refreshGutter(true);
    m_loadTimer->start();
}

void NoteEditorController::loadNextPiece()
{
    QString piece;
    std::int64_t size = 0;
    while (m_loadNext < m_loadLines.size() && (size == 0 || size < m_loadPieceSize)) {
        if (m_loadNext > 0)
            piece += QLatin1Char('\n');
        const std::u16string &text = m_loadLines[m_loadNext].text;
        piece += CoreText::toQString(text);
        size += static_cast<std::int64_t>(text.size()) + 1;
        ++m_loadNext;
    }
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(piece);
    if (m_loadNext < m_loadLines.size())
        return;
    m_loadTimer->stop();
    const std::vector<NoteSnapshot::Line> lines = std::move(m_loadLines);
    m_loadLines.clear();
    if (m_textView)
        m_textView->setReadOnly(m_loadWasReadOnly);
    // Someone who scrolled or moved the caret while the note arrived stays where they are.
    const bool untouched = !m_textView || (m_textView->textCursor().position() == 0 &&
                                           m_textView->verticalScrollBar()->value() == 0);
    finishLoad(lines, untouched);
    emit loadFinished();
}

void NoteEditorController::finishLoad(const std::vector<NoteSnapshot::Line> &lines, bool caretToEnd)
{
    m_wrapGuard->finishLoad();
    m_tracker->resetFromLoad(lines);
    m_bookkeeper = StampBookkeeper(lines);
    m_recordedState.reset();
    // Should the document ever hold the text in another length than the lines, index the text as
    // the document holds it (the lines and stamps stay the same).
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
}

} // namespace tavrinol
