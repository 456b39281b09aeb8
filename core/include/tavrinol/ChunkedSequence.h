// ChunkedSequence: a list stored in shared, copy-on-write chunks, so copies cost little.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrinol {

/// A sequence of T held as chunks of a few hundred items behind shared pointers to const. A copy
/// shares every chunk; a change clones only the chunks it touches, so a copy taken before a change
/// never sees it. With a \a Weigher (a type with `static std::int64_t weight(const T &)`) the
/// sequence also keeps prefix sums of the weights, so the weight before an item and the item at
/// a weight are found in logarithmic time. Indices passed in must lie within the sequence unless a
/// member says it clamps.
template <class T, class Weigher = void> class ChunkedSequence {
public:
    static constexpr bool weighted = !std::is_void_v<Weigher>;
    /// Chunks are split above this many items, and merged with a neighbour below a quarter of it.
    static constexpr std::int64_t chunkCapacity = 512;

    ChunkedSequence() = default;
    explicit ChunkedSequence(std::vector<T> items) { replace(0, 0, std::move(items)); }

    /// The number of items.
    std::int64_t size() const { return m_size; }
    /// The sum of all weights (0 without a Weigher).
    std::int64_t totalWeight() const { return m_weight; }
    /// The number of chunks (for tests and measurements).
    std::size_t chunkCount() const { return m_slots.size(); }

    /// Item \a i; 0 <= i < size().
    const T &operator[](std::int64_t i) const
    {
        const auto s = slotOf(i);
        return m_slots[s].chunk->items[static_cast<std::size_t>(i - m_slots[s].start)];
    }

    /// The sum of the weights of the items before \a i; 0 <= i <= size().
    std::int64_t weightBefore(std::int64_t i) const requires weighted
    {
        if (i >= m_size)
            return m_weight;
        const auto s = slotOf(i);
        return m_slots[s].weightStart +
               m_slots[s].chunk->offsets[static_cast<std::size_t>(i - m_slots[s].start)];
    }

    /// The item whose weight interval [weightBefore(i), weightBefore(i + 1)) holds \a weight;
    /// items of weight 0 are passed over. size() when \a weight >= totalWeight(), 0 when negative.
    std::int64_t indexAtWeight(std::int64_t weight) const requires weighted
    {
        if (weight < 0 || m_slots.empty())
            return 0;
        if (weight >= m_weight)
            return m_size;
        // The last chunk starting at or before the weight; zero-weight chunks share a start, and
        // the last of them is the one whose interval holds the weight.
        auto slot =
            std::upper_bound(m_slots.begin(), m_slots.end(), weight,
                             [](std::int64_t w, const Slot &s) { return w < s.weightStart; });
        --slot;
        const auto &offsets = slot->chunk->offsets;
        const auto local = weight - slot->weightStart;
        auto at = std::upper_bound(offsets.begin(), offsets.end(), local);
        return slot->start + (std::distance(offsets.begin(), at) - 1);
    }

    /// Item \a i becomes \a value; 0 <= i < size(). Clones the one chunk that holds it.
    void set(std::int64_t i, T value)
    {
        const auto s = slotOf(i);
        auto copy = std::make_shared<Chunk>(*m_slots[s].chunk);
        copy->items[static_cast<std::size_t>(i - m_slots[s].start)] = std::move(value);
        if constexpr (weighted) {
            copy->refreshOffsets();
            m_slots[s].chunk = std::move(copy);
            refreshSlots(s);
        } else {
            m_slots[s].chunk = std::move(copy);
        }
    }

    /// Replaces items first ..< upper (both clamped to 0 ... size()) with \a items. Clones only
    /// the chunks that hold the replaced items (or the insertion point) and, when the result is
    /// small, a neighbour it is merged with. Replacing nothing with nothing changes nothing.
    void replace(std::int64_t first, std::int64_t upper, std::vector<T> items)
    {
        first = std::clamp<std::int64_t>(first, 0, m_size);
        upper = std::clamp<std::int64_t>(upper, first, m_size);
        if (first == upper && items.empty())
            return;
        if (m_slots.empty()) {
            insertChunks(0, 0, std::move(items));
            return;
        }
        // Chunks sFirst ... sLast hold the replaced items; an insertion at the very end goes into
        // the last chunk.
        std::size_t sFirst = first < m_size ? slotOf(first) : m_slots.size() - 1;
        std::size_t sLast = upper > first ? slotOf(upper - 1) : sFirst;
        std::int64_t mergedCount = static_cast<std::int64_t>(items.size()) +
                                   (m_slots[sLast].end() - m_slots[sFirst].start) - (upper - first);
        // Keep chunks from becoming tiny: take in neighbours while the result is small.
        while (mergedCount < chunkCapacity / 4 && sLast + 1 < m_slots.size()) {
            ++sLast;
            mergedCount += m_slots[sLast].count();
        }
        while (mergedCount < chunkCapacity / 4 && sFirst > 0) {
            --sFirst;
            mergedCount += m_slots[sFirst].count();
        }
        if (sFirst == sLast && mergedCount <= chunkCapacity && mergedCount > 0 &&
            m_slots[sFirst].chunk.use_count() == 1) {
            replaceInPlace(sFirst, first, upper, std::move(items));
            return;
        }
        std::vector<T> merged;
        merged.reserve(static_cast<std::size_t>(mergedCount));
        const auto from = m_slots[sFirst].start;
        const auto to = m_slots[sLast].end();
        appendRange(merged, from, first);
        std::move(items.begin(), items.end(), std::back_inserter(merged));
        appendRange(merged, upper, to);
        insertChunks(sFirst, sLast + 1, std::move(merged));
    }

    /// Calls \a visit(index, item) for the items first ..< upper (clamped), in order.
    template <class Visit> void forEach(std::int64_t first, std::int64_t upper, Visit visit) const
    {
        first = std::clamp<std::int64_t>(first, 0, m_size);
        upper = std::clamp<std::int64_t>(upper, first, m_size);
        if (first == upper)
            return;
        for (auto s = slotOf(first); s < m_slots.size() && m_slots[s].start < upper; ++s) {
            const auto &items = m_slots[s].chunk->items;
            const auto begin = std::max(first, m_slots[s].start);
            const auto end = std::min(upper, m_slots[s].end());
            for (auto i = begin; i < end; ++i)
                visit(i, items[static_cast<std::size_t>(i - m_slots[s].start)]);
        }
    }

    /// All items, in order.
    std::vector<T> toVector() const
    {
        std::vector<T> result;
        result.reserve(static_cast<std::size_t>(m_size));
        appendRange(result, 0, m_size);
        return result;
    }

    /// Calls \a visit(const void *chunk, std::size_t bytes) once per chunk: lets a measurement
    /// count memory shared between copies only once.
    template <class Visit> void forEachChunk(Visit visit) const
    {
        for (const auto &slot : m_slots)
            visit(static_cast<const void *>(slot.chunk.get()), slot.chunk->bytes());
    }
    /// The bytes of the chunk list itself (not of the chunks).
    std::size_t ownBytes() const { return m_slots.capacity() * sizeof(Slot); }

    /// Same items in the same order, however they are chunked.
    friend bool operator==(const ChunkedSequence &a, const ChunkedSequence &b)
    {
        if (a.m_size != b.m_size)
            return false;
        if (a.m_slots.size() == b.m_slots.size() &&
            std::equal(a.m_slots.begin(), a.m_slots.end(), b.m_slots.begin(),
                       [](const Slot &x, const Slot &y) { return x.chunk == y.chunk; }))
            return true;
        bool equal = true;
        std::int64_t i = 0;
        a.forEach(0, a.m_size, [&](std::int64_t, const T &item) {
            if (equal && !(item == b[i]))
                equal = false;
            ++i;
        });
        return equal;
    }

private:
    struct Chunk {
        std::vector<T> items;
        /// With a Weigher: offsets[i] is the weight of the items before item i in this chunk;
        /// one more entry than items, the last being the chunk's total.
        std::vector<std::int64_t> offsets;

        void refreshOffsets()
        {
            if constexpr (weighted) {
                offsets.resize(items.size() + 1);
                std::int64_t sum = 0;
                for (std::size_t i = 0; i < items.size(); ++i) {
                    offsets[i] = sum;
                    sum += Weigher::weight(items[i]);
                }
                offsets[items.size()] = sum;
            }
        }
        std::int64_t total() const
        {
            if constexpr (weighted)
                return offsets.back();
            else
                return 0;
        }
        std::size_t bytes() const
        {
            return sizeof(Chunk) + items.capacity() * sizeof(T) +
                   offsets.capacity() * sizeof(std::int64_t);
        }
    };
    struct Slot {
        std::shared_ptr<const Chunk> chunk;
        std::int64_t start = 0;       ///< index of the chunk's first item
        std::int64_t weightStart = 0; ///< weight of all items before the chunk

        std::int64_t count() const { return static_cast<std::int64_t>(chunk->items.size()); }
        std::int64_t end() const { return start + count(); }
    };

    /// The chunk holding item \a i, 0 <= i < size().
    std::size_t slotOf(std::int64_t i) const
    {
        auto slot =
            std::upper_bound(m_slots.begin(), m_slots.end(), i,
                             [](std::int64_t index, const Slot &s) { return index < s.start; });
        return static_cast<std::size_t>(std::distance(m_slots.begin(), slot) - 1);
    }

    void appendRange(std::vector<T> &out, std::int64_t first, std::int64_t upper) const
    {
        forEach(first, upper, [&out](std::int64_t, const T &item) { out.push_back(item); });
    }

    /// Replaces items first ..< upper, all in chunk \a s, with \a items, in that chunk itself:
    /// no copy holds it, and the result is the one chunk the general path would make of it. The
    /// later chunks' starts and sums move by the change, without reading those chunks.
    void replaceInPlace(std::size_t s, std::int64_t first, std::int64_t upper, std::vector<T> items)
    {
        // Made non-const by make_shared; const in the slot so that shared chunks stay untouched.
        auto &chunk = const_cast<Chunk &>(*m_slots[s].chunk);
        const std::int64_t oldCount = m_slots[s].count();
        const std::int64_t oldTotal = chunk.total();
        const auto begin = chunk.items.begin();
        const auto at =
            chunk.items.erase(begin + static_cast<std::ptrdiff_t>(first - m_slots[s].start),
                              begin + static_cast<std::ptrdiff_t>(upper - m_slots[s].start));
        chunk.items.insert(at, std::make_move_iterator(items.begin()),
                           std::make_move_iterator(items.end()));
        chunk.refreshOffsets();
        const std::int64_t countDelta = m_slots[s].count() - oldCount;
        const std::int64_t weightDelta = chunk.total() - oldTotal;
        for (std::size_t next = s + 1; next < m_slots.size(); ++next) {
            m_slots[next].start += countDelta;
            m_slots[next].weightStart += weightDelta;
        }
        m_size += countDelta;
        m_weight += weightDelta;
    }

    /// Replaces chunks sFirst ..< sUpper with \a items, split into even chunks of at most
    /// chunkCapacity items, and brings the starts and sums of the following chunks up to date.
    void insertChunks(std::size_t sFirst, std::size_t sUpper, std::vector<T> items)
    {
        const auto total = static_cast<std::int64_t>(items.size());
        const auto pieces = (total + chunkCapacity - 1) / chunkCapacity;
        std::vector<Slot> fresh;
        fresh.reserve(static_cast<std::size_t>(pieces));
        std::int64_t taken = 0;
        for (std::int64_t p = 0; p < pieces; ++p) {
            const auto next = total * (p + 1) / pieces;
            auto chunk = std::make_shared<Chunk>();
            chunk->items.assign(std::make_move_iterator(items.begin() + taken),
                                std::make_move_iterator(items.begin() + next));
            chunk->refreshOffsets();
            fresh.push_back(Slot{std::move(chunk), 0, 0});
            taken = next;
        }
        m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(sFirst),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(sUpper));
        m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(sFirst),
                       std::make_move_iterator(fresh.begin()),
                       std::make_move_iterator(fresh.end()));
        refreshSlots(sFirst);
    }

    /// Recomputes the starts and weight sums of the chunks from \a s on, and the totals.
    void refreshSlots(std::size_t s)
    {
        std::int64_t start = 0;
        std::int64_t weight = 0;
        if (s > 0 && s <= m_slots.size()) {
            start = m_slots[s - 1].end();
            weight = m_slots[s - 1].weightStart + m_slots[s - 1].chunk->total();
        }
        for (; s < m_slots.size(); ++s) {
            m_slots[s].start = start;
            m_slots[s].weightStart = weight;
            start += m_slots[s].count();
            weight += m_slots[s].chunk->total();
        }
        m_size = start;
        m_weight = weight;
    }

    std::vector<Slot> m_slots;
    std::int64_t m_size = 0;
    std::int64_t m_weight = 0;
};

} // namespace tavrinol
