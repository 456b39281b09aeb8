// MatchList: the matches of a search in text order, kept in chunks that move as a whole.
#pragma once

#include "tavrinol/TextRange.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavrinol {

/// Ordered, non-overlapping text ranges. An edit in the middle of a note must move every match
/// behind it; with the matches in chunks of a few thousand, each holding one offset for all of
/// its ranges, that costs one addition per chunk instead of one per match, and removing or
/// inserting a match moves only its chunk's ranges.
class MatchList {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();
    /// Adds \a match behind all others (the scan finds them in order).
    void append(TextRange match);
    /// Adds \a match in order, unless a match already starts where it does.
    void insert(TextRange match);
    /// Removes every match that ends after \a from and starts before \a to; returns the span
    /// from the start of the first one removed to the end of the last (empty when none).
    TextRange eraseTouching(std::int64_t from, std::int64_t to);
    /// Moves every match starting at or after \a position by \a delta.
    void shift(std::int64_t position, std::int64_t delta);
    /// The 0-based number of \a match; nothing when it is not in the list.
    std::optional<std::int64_t> indexOf(TextRange match) const;
    /// Calls \a visit for each match ending after \a from and starting before \a to, in order.
    void forEachTouching(std::int64_t from, std::int64_t to,
                         const std::function<void(TextRange)> &visit) const;
    /// All matches in order.
    std::vector<TextRange> toVector() const;

private:
    struct Chunk {
        // Added to every range's location.
        std::int64_t offset = 0;
        std::vector<TextRange> ranges;
        std::int64_t end() const { return ranges.back().end() + offset; }
    };
    // The first chunk whose last match ends after \a position (m_chunks.size() when none).
    std::size_t chunkEndingAfter(std::int64_t position) const;

    std::vector<Chunk> m_chunks;
    std::size_t m_size = 0;
};

} // namespace tavrinol
