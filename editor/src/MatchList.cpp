// MatchList: chunked storage of a search's matches.
#include "tavrinol/editor/MatchList.h"

#include <algorithm>

namespace tavrinol {

namespace {

// Chunks start this full when appended and are split when an insertion takes them past twice.
constexpr std::size_t chunkSize = 2048;

} // namespace

void MatchList::clear()
{
    m_chunks.clear();
    m_size = 0;
}

// Adds a match behind all those held. The order is not checked here, yet every binary search in
// this class depends on it.
void MatchList::append(TextRange match)
{
    if (m_chunks.empty() || m_chunks.back().ranges.size() >= chunkSize)
        m_chunks.emplace_back();
    Chunk &chunk = m_chunks.back();
    // Locations are stored relative to the chunk's offset, which shift() may have moved: with an
    // offset of 5, a match at 100 is stored as 95.
    chunk.ranges.push_back({match.location - chunk.offset, match.length});
    ++m_size;
}

// Index of the first chunk that ends after position, or m_chunks.size() if none does. A chunk
// ending exactly at position is passed over.
std::size_t MatchList::chunkEndingAfter(std::int64_t position) const
{
    const auto found =
        std::partition_point(m_chunks.begin(), m_chunks.end(),
                             [&](const Chunk &chunk) { return chunk.end() <= position; });
    return static_cast<std::size_t>(found - m_chunks.begin());
}

// Puts a match in its sorted place. If one is already held at the same location, that one stays,
// whatever its length, and m_size does not change.
void MatchList::insert(TextRange match)
{
    std::size_t index = chunkEndingAfter(match.location);
    // Every match held ends at or before the new one's start, so it belongs at the back.
    if (index == m_chunks.size()) {
        append(match);
        return;
    }
    Chunk &chunk = m_chunks[index];
    const TextRange local{match.location - chunk.offset, match.length};
    const auto place = std::lower_bound(
        chunk.ranges.begin(), chunk.ranges.end(), local,
        [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    if (place != chunk.ranges.end() && place->location == local.location)
        return;
    chunk.ranges.insert(place, local);
    ++m_size;
    if (chunk.ranges.size() > 2 * chunkSize) {
        // The 4097th match triggers the split: 2048 stay and 2049 move to a new chunk. Both halves
        // keep the same offset, so the stored locations remain valid.
        Chunk rest{chunk.offset,
                   std::vector<TextRange>(chunk.ranges.begin() + chunkSize, chunk.ranges.end())};
        chunk.ranges.resize(chunkSize);
        // Inserting may move the chunks in memory, so the reference chunk must not be used after
        // this.
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(rest));
    }
}

TextRange MatchList::eraseTouching(std::int64_t from, std::int64_t to)
{
    std::int64_t erasedFrom = -1;
    std::int64_t erasedTo = -1;
    std::size_t index = chunkEndingAfter(from);
    while (index < m_chunks.size()) {
        Chunk &chunk = m_chunks[index];
        const auto first = std::partition_point(
            chunk.ranges.begin(), chunk.ranges.end(),
            [&](const TextRange &range) { return range.end() + chunk.offset <= from; });
        const auto last =
            std::partition_point(first, chunk.ranges.end(), [&](const TextRange &range) {
                return range.location + chunk.offset < to;
            });
        if (first != last) {
            if (erasedFrom < 0)
                erasedFrom = first->location + chunk.offset;
            erasedTo = (last - 1)->end() + chunk.offset;
        }
        m_size -= static_cast<std::size_t>(last - first);
        // Read before the erase, which invalidates both iterators. If a match is left behind last,
        // it starts at or after to, and so do all later ones.
        const bool reachesEnd = last == chunk.ranges.end();
        chunk.ranges.erase(first, last);
        // Removing the chunk brings the next one to this index, so index advances only when the
        // chunk stays.
        if (chunk.ranges.empty())
            m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(index));
        else
            ++index;
        if (!reachesEnd)
            break;
    }
    if (erasedFrom < 0)
        return {from, 0};
    return {erasedFrom, erasedTo - erasedFrom};
}

// Moves the matches starting at or after position by delta. Only one chunk has its matches
// rewritten; later chunks just change their offset. A negative delta must not carry a match past
// an earlier one, as nothing is sorted again.
void MatchList::shift(std::int64_t position, std::int64_t delta)
{
    // Matches end in order, so the first one starting at or after position lies in the first
    // chunk ending after it.
    std::size_t index = chunkEndingAfter(position);
    if (index == m_chunks.size() || delta == 0)
        return;
    Chunk &chunk = m_chunks[index];
    // A match that starts before position but reaches across it keeps its place and length.
    for (TextRange &range : chunk.ranges)
        if (range.location + chunk.offset >= position)
            range.location += delta;
    for (++index; index < m_chunks.size(); ++index)
        m_chunks[index].offset += delta;
}

std::optional<std::int64_t> MatchList::indexOf(TextRange match) const
{
    const std::size_t index = chunkEndingAfter(match.location);
    if (index == m_chunks.size())
        return std::nullopt;
    const Chunk &chunk = m_chunks[index];
    const TextRange local{match.location - chunk.offset, match.length};
    const auto found = std::find(chunk.ranges.begin(), chunk.ranges.end(), local);
    if (found == chunk.ranges.end())
        return std::nullopt;
    // The result counts from zero over the whole list: two full chunks of 2048 before it and place
    // 3 within its own give 4099.
    std::int64_t before = 0;
    for (std::size_t i = 0; i < index; ++i)
        before += static_cast<std::int64_t>(m_chunks[i].ranges.size());
    return before + (found - chunk.ranges.begin());
}

// Visits the overlapping matches in order, with absolute locations. The visitor must not change
// this list, since the loop holds iterators into it.
void MatchList::forEachTouching(std::int64_t from, std::int64_t to,
                                const std::function<void(TextRange)> &visit) const
{
    for (std::size_t index = chunkEndingAfter(from); index < m_chunks.size(); ++index) {
        const Chunk &chunk = m_chunks[index];
        const auto first = std::partition_point(
            chunk.ranges.begin(), chunk.ranges.end(),
            [&](const TextRange &range) { return range.end() + chunk.offset <= from; });
        for (auto range = first; range != chunk.ranges.end(); ++range) {
            // Locations rise across chunks too, so this ends the whole walk, not just this chunk.
            if (range->location + chunk.offset >= to)
                return;
            visit({range->location + chunk.offset, range->length});
        }
    }
}

std::vector<TextRange> MatchList::toVector() const
{
    std::vector<TextRange> result;
    result.reserve(m_size);
    for (const Chunk &chunk : m_chunks)
        for (const TextRange &range : chunk.ranges)
            result.push_back({range.location + chunk.offset, range.length});
    return result;
}

} // namespace tavrinol
