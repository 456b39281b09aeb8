// LinePieces: joins found from the blocks' marks, followed through edits, and mapped.
#include "LinePieces.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace tavrinol {

std::int64_t LinePieces::joinsIn(std::int64_t from, std::int64_t to) const
{
    if (m_joins.empty() || to <= from)
        return 0;
    const auto first = std::lower_bound(m_joins.begin(), m_joins.end(), from);
    const auto last = std::lower_bound(first, m_joins.end(), to);
    return last - first;
}

bool LinePieces::isJoin(std::int64_t position) const
{
    return std::binary_search(m_joins.begin(), m_joins.end(), position);
}

std::int64_t LinePieces::toNote(std::int64_t position) const
{
    if (m_joins.empty())
        return position;
    return position -
           (std::lower_bound(m_joins.begin(), m_joins.end(), position) - m_joins.begin());
}

std::int64_t LinePieces::toDocument(std::int64_t position) const
{
    // Join i sits at note position m_joins[i] - i, which never decreases with i: count the joins
    // that lie before the position.
    std::size_t low = 0;
    std::size_t high = m_joins.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (m_joins[middle] - static_cast<std::int64_t>(middle) < position)
            low = middle + 1;
        else
            high = middle;
    }
    return position + static_cast<std::int64_t>(low);
}

std::int64_t LinePieces::lineOf(const QTextBlock &block) const
{
    return block.blockNumber() - joinsIn(0, block.position());
}

QTextBlock LinePieces::firstBlockOf(std::int64_t lineStart) const
{
    return m_document.findBlock(static_cast<int>(toDocument(lineStart)));
}

bool LinePieces::isContinuation(const QTextBlock &block)
{
    return block.isValid() && block.userState() == continuationState;
}

QTextBlock LinePieces::lineStartBlock(QTextBlock block)
{
    while (isContinuation(block) && block.previous().isValid())
        block = block.previous();
    return block;
}

QTextBlock LinePieces::lineEndBlock(QTextBlock block)
{
    while (isContinuation(block.next()))
        block = block.next();
    return block;
}

void LinePieces::noteChange(int position, int removed, int added, bool formatsOnly)
{
    if (m_joins.empty() || formatsOnly)
        return;
    const auto first = std::lower_bound(m_joins.begin(), m_joins.end(), std::int64_t(position));
    const auto last =
        std::lower_bound(first, m_joins.end(), std::int64_t(position) + std::int64_t(removed));
    auto at = m_joins.erase(first, last);
    for (auto join = at; join != m_joins.end(); ++join)
        *join += added - removed;
    // The separators in the new range are the user's line breaks, but for the joins an edit
    // block said it keeps.
    m_joins.insert(at, m_kept.begin(), m_kept.end());
    m_kept.clear();
    markFromJoins(position, std::int64_t(position) + added);
}

void LinePieces::markFromJoins(std::int64_t from, std::int64_t to)
{
    for (QTextBlock block = m_document.findBlock(int(from));
         block.isValid() && block.position() <= to; block = block.next()) {
        const bool joined = block.position() > 0 && isJoin(block.position() - 1);
        if (isContinuation(block) != joined)
            block.setUserState(joined ? continuationState : -1);
    }
}

std::vector<std::int64_t> LinePieces::joinsBetween(std::int64_t from, std::int64_t to) const
{
    const auto first = std::lower_bound(m_joins.begin(), m_joins.end(), from);
    return {first, std::lower_bound(first, m_joins.end(), to)};
}

void LinePieces::markContinuation(QTextBlock block)
{
    if (!block.isValid() || !block.previous().isValid() || isContinuation(block))
        return;
    block.setUserState(continuationState);
    const std::int64_t join = block.position() - 1;
    m_joins.insert(std::lower_bound(m_joins.begin(), m_joins.end(), join), join);
}

void LinePieces::setJoins(std::int64_t from, std::int64_t to,
                          const std::vector<std::int64_t> &joins)
{
    const auto first = std::lower_bound(m_joins.begin(), m_joins.end(), from);
    const auto at = m_joins.erase(first, std::upper_bound(first, m_joins.end(), to));
    m_joins.insert(at, joins.begin(), joins.end());
    markFromJoins(from, to + 1);
}

qsizetype LinePieces::cutPoint(QStringView text, qsizetype from, qsizetype length)
{
    qsizetype at = std::min(from + length, text.size());
    if (at >= text.size())
        return at;
    // Only between grapheme clusters: a surrogate pair, a letter and its marks, an emoji sequence
    // or a flag stays in one piece, so Delete and the caret take it whole as on an unpieced
    // line. The run's start is a boundary, and whether a point is one depends on the units
    // before it and a few after.
    const qsizetype end = std::min(text.size(), at + 8);
    // Made only when needed: finding clusters reads the whole run.
    std::optional<QTextBoundaryFinder> clusters;
    const auto isBoundary = [&](qsizetype point) {
        if (!clusters)
            clusters.emplace(QTextBoundaryFinder::Grapheme, text.data() + from, end - from);
        clusters->setPosition(point - from);
        return clusters->isAtBoundary();
    };
    // After a space near the end, where there is one, so that words are shown whole. A space
    // followed by an ASCII unit is always a cluster boundary: no ASCII unit extends or joins
    // the cluster before it, and a space joins nothing after it.
    for (qsizetype back = at; back > at - length / 8 && back > from + 1; --back) {
        if (text[back - 1] == u' ' && (text[back].unicode() < 0x80 || isBoundary(back)))
            return back;
    }
    if (!isBoundary(at)) {
        const qsizetype previous = clusters->toPreviousBoundary();
        if (previous > 0)
            at = from + previous;
        else if (text[at].isLowSurrogate() && at > from + 1)
            // A run that is one cluster is cut where it must be, still not inside a pair.
            --at;
    }
    return at;
}

std::vector<qsizetype> LinePieces::cutPoints(QStringView line, qsizetype bound)
{
    std::vector<qsizetype> points;
    for (qsizetype at = 0; line.size() - at > bound / 2 + 1;) {
        at = cutPoint(line, at, bound / 2);
        points.push_back(at);
    }
    return points;
}

QString LinePieces::cut(QStringView text, qsizetype bound, std::vector<qsizetype> &joins)
{
    QString result;
    qsizetype copied = 0;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (lineEnd - lineStart > bound) {
            if (result.isEmpty())
                result.reserve(text.size() + text.size() / std::max<qsizetype>(bound / 2, 1) + 1);
            result += text.sliced(copied, lineStart - copied);
            qsizetype at = lineStart;
            for (const qsizetype cut :
                 cutPoints(text.sliced(lineStart, lineEnd - lineStart), bound)) {
                result += text.sliced(at, lineStart + cut - at);
                joins.push_back(result.size());
                result += QChar::ParagraphSeparator;
                at = lineStart + cut;
            }
            copied = at;
        }
        lineStart = lineEnd + 1;
    }
    if (!result.isEmpty())
        result += text.sliced(copied);
    return result;
}

} // namespace tavrinol
