// NoteEditorController, long lines: the view's pieces of a note line, cut and joined as it changes.
#include "tavrinol/editor/NoteEditorController.h"

#include "DocumentEditTracker.h"
#include "LinePieces.h"
#include "LineWrapGuard.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace tavrinol {

static_assert(LineWrapGuard::longBlock == 20000, "the default piece bound follows the wrap bound");

std::int64_t NoteEditorController::notePosition(std::int64_t documentPosition) const
{
    return m_pieces->toNote(documentPosition);
}

std::int64_t NoteEditorController::documentPosition(std::int64_t notePosition) const
{
    return m_pieces->toDocument(notePosition);
}

std::int64_t NoteEditorController::lineOfBlock(const QTextBlock &block) const
{
    return m_pieces->lineOf(block);
}

bool NoteEditorController::continuesLine(const QTextBlock &block)
{
    return LinePieces::isContinuation(block);
}

QTextBlock NoteEditorController::firstBlockOfLine(std::int64_t line) const
{
    const ParagraphIndex &paragraphs = m_bookkeeper.paragraphs();
    line = std::clamp<std::int64_t>(line, 0, paragraphs.count() - 1);
    // A note still loading may not hold that line yet: its last block then.
    const QTextBlock block = m_pieces->firstBlockOf(paragraphs.range(line).location);
    return block.isValid() ? block : m_document->lastBlock();
}

QString NoteEditorController::shownText(QStringView text, std::vector<qsizetype> &joins) const
{
    return m_loadCutsLines ? LinePieces::cut(text, qsizetype(m_linePieceBound), joins) : QString();
}

void NoteEditorController::markJoins(int base, const std::vector<qsizetype> &joins)
{
    for (const qsizetype join : joins)
        m_pieces->markContinuation(m_document->findBlock(base + static_cast<int>(join) + 1));
}

void NoteEditorController::notePieceChange(int position, int added, std::int64_t noteFrom,
                                           std::int64_t noteTo)
{
    // An ordinary note takes this path only when a change leaves a block longer than the bound.
    bool mayNeedPieces = !m_pieces->isEmpty();
    for (QTextBlock block = m_document->findBlock(position);
         !mayNeedPieces && block.isValid() && block.position() <= position + added;
         block = block.next())
        mayNeedPieces = block.length() - 1 > m_linePieceBound;
    if (!mayNeedPieces)
        return;
    if (m_repieceTo < m_repieceFrom) {
        m_repieceFrom = noteFrom;
        m_repieceTo = noteTo;
    } else {
        // Text inserted before the pending range moves it on: the range is widened by as much
        // (it is clamped to the note when read), so no changed line is left out.
        m_repieceFrom = std::min(m_repieceFrom, noteFrom);
        m_repieceTo = std::max(m_repieceTo + (noteTo - noteFrom), noteTo);
    }
    if (!m_repieceTimer) {
        m_repieceTimer = new QTimer(this);
        m_repieceTimer->setSingleShot(true);
        m_repieceTimer->setInterval(0);
        connect(m_repieceTimer, &QTimer::timeout, this, &NoteEditorController::repiece);
    }
    // After Qt's edit is over: the document may not change inside its report of a change.
    m_repieceTimer->start();
}

bool NoteEditorController::keepsShownText(int position, int length) const
{
    // The joins are still those from before the change here.
    const std::int64_t noteStart = m_pieces->toNote(position);
    const std::u16string before = m_tracker->committedText().copy(
        {noteStart, m_pieces->toNote(std::int64_t(position) + length) - noteStart});
    std::size_t next = 0;
    for (int at = position; at < position + length; ++at) {
        const char16_t now = m_document->characterAt(at).unicode();
        if (m_pieces->isJoin(at)) {
            if (now != QChar::ParagraphSeparator)
                return false;
            continue;
        }
        if (next >= before.size())
            return false;
        const char16_t then = before[next++];
        if (now != (then == u'\n' ? char16_t(QChar::ParagraphSeparator) : then))
            return false;
    }
    return next == before.size();
}

void NoteEditorController::repiece()
{
    if (m_repieceTo < m_repieceFrom || m_isLoading)
        return;
    const std::int64_t noteLength = m_bookkeeper.paragraphs().textLength();
    const auto from =
        static_cast<int>(documentPosition(std::clamp<std::int64_t>(m_repieceFrom, 0, noteLength)));
    const auto to =
        static_cast<int>(documentPosition(std::clamp<std::int64_t>(m_repieceTo, 0, noteLength)));
    m_repieceFrom = 0;
    m_repieceTo = -1;
    const QScopedValueRollback repiecing(m_isRepiecing, true);
    QTextBlock block = LinePieces::lineStartBlock(m_document->findBlock(from));
    // Cutting and joining a line leaves the blocks of the lines after it as they were.
    const int after = m_document->characterCount() - to;
    while (block.isValid() && block.position() <= m_document->characterCount() - after) {
        const QTextBlock last = LinePieces::lineEndBlock(block);
        // The next line found again by its distance from the end, which the cuts leave alone.
        const QTextBlock next = last.next();
        const int nextFromEnd =
            next.isValid() ? m_document->characterCount() - next.position() : -1;
        repieceLine(block, last);
        block = nextFromEnd < 0 ? QTextBlock()
                                : m_document->findBlock(m_document->characterCount() - nextFromEnd);
    }
    // No block may be too long to wrap now.
    if (m_wrapGuard)
        m_wrapGuard->finishLoad();
}

void NoteEditorController::repieceLine(QTextBlock first, const QTextBlock &last)
{
    // The pieces by position and length: removing a separator may free the block object of
    // either block beside it, so no QTextBlock is used after the document changes.
    struct Piece {
        int position;
        int length;
    };
    std::vector<Piece> pieces;
    std::int64_t length = 0;
    for (QTextBlock block = first;; block = block.next()) {
        pieces.push_back({block.position(), block.length() - 1});
        length += block.length() - 1;
        if (block == last)
            break;
    }
    const int lineStart = pieces.front().position;
    // The lengths of the pieces the line is left in, to find its joins afterwards.
    std::vector<std::int64_t> kept;
    // One edit block: Qt lays out each block it changed once, at its end. Cut one by one, a
    // pasted line of a megabyte was laid out again whole for every cut (15 s; a minute for two).
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    if (length <= m_linePieceBound) {
        // Short enough to be one block again: drop its joins, the last first.
        for (auto piece = pieces.rbegin(); piece + 1 != pieces.rend(); ++piece) {
            cursor.setPosition(piece->position - 1);
            cursor.deleteChar();
        }
        kept.push_back(length);
    } else {
        // From the last piece back, so the positions of those before stay put.
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
            if (piece->length == 0 && pieces.size() > 1) {
                // An empty piece: the join before it goes (after it, for the line's first block).
                cursor.setPosition(piece + 1 != pieces.rend() ? piece->position - 1
                                                              : piece->position);
                cursor.deleteChar();
                continue;
            }
            if (piece->length <= m_linePieceBound) {
                kept.push_back(piece->length);
                continue;
            }
            const std::vector<qsizetype> cuts = LinePieces::cutPoints(
                m_document->findBlock(piece->position).text(), qsizetype(m_linePieceBound));
            qsizetype end = piece->length;
            for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
                cursor.setPosition(piece->position + static_cast<int>(*cut));
                cursor.insertBlock();
                kept.push_back(end - *cut);
                end = *cut;
            }
            kept.push_back(end);
        }
    }
    cursor.endEditBlock();
    // Qt reported it all as one change, which took the line's joins away: they are set anew.
    std::vector<std::int64_t> joins;
    std::int64_t at = lineStart;
    for (auto piece = kept.rbegin(); piece + 1 != kept.rend(); ++piece) {
        at += *piece;
        joins.push_back(at);
        ++at;
    }
    m_pieces->setJoins(lineStart, at + kept.front(), joins);
}

} // namespace tavrinol
