// CommittedText: piecewise copy of the document's text, updated per edit.
#include "CommittedText.h"

#include <algorithm>

namespace tavrinol {

namespace {

// Pieces are cut at this many units when built; an edit grows one in place up to twice that.
constexpr std::int64_t pieceTarget = 4096;
constexpr std::int64_t pieceLimit = 2 * pieceTarget;

bool fitsNarrow(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit <= 0xff; });
}

} // namespace

std::int64_t CommittedText::Piece::size() const
{
    return static_cast<std::int64_t>(isWide ? wide.size() : narrow.size());
}

void CommittedText::Piece::appendTo(std::u16string &out, std::int64_t from,
                                    std::int64_t count) const
{
    if (count <= 0)
        return;
    const auto start = static_cast<std::size_t>(from);
    const auto units = static_cast<std::size_t>(count);
    if (isWide) {
        out.append(wide, start, units);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + units);
    std::transform(narrow.begin() + from, narrow.begin() + from + count,
                   out.begin() + static_cast<std::ptrdiff_t>(at), [](char byte) {
                       return static_cast<char16_t>(static_cast<unsigned char>(byte));
                   });
}

void CommittedText::Piece::replace(std::int64_t from, std::int64_t count, std::u16string_view text)
{
    const auto start = static_cast<std::size_t>(from);
    const auto units = static_cast<std::size_t>(count);
    if (!isWide && !fitsNarrow(text)) {
        wide.resize(narrow.size());
        std::transform(narrow.begin(), narrow.end(), wide.begin(), [](char byte) {
            return static_cast<char16_t>(static_cast<unsigned char>(byte));
        });
        std::string().swap(narrow);
        isWide = true;
    }
    if (isWide) {
        wide.replace(start, units, text);
        return;
    }
    std::string bytes(text.size(), '\0');
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](char16_t unit) { return static_cast<char>(unit); });
    narrow.replace(start, units, bytes);
}

// Cuts a stream of units into pieces of pieceTarget units.
class CommittedText::Builder {
public:
    void append(std::u16string_view units)
    {
        while (!units.empty()) {
            const auto room = static_cast<std::size_t>(pieceTarget) - m_pending.size();
            const std::size_t take = std::min(room, units.size());
            m_pending.append(units.substr(0, take));
            units.remove_prefix(take);
            if (m_pending.size() == static_cast<std::size_t>(pieceTarget))
                flush();
        }
    }

    std::vector<Piece> finish()
    {
        flush();
        return std::move(m_pieces);
    }

private:
    void flush()
    {
        if (m_pending.empty())
            return;
        Piece piece;
        if (fitsNarrow(m_pending)) {
            piece.narrow.resize(m_pending.size());
            std::transform(m_pending.begin(), m_pending.end(), piece.narrow.begin(),
                           [](char16_t unit) { return static_cast<char>(unit); });
        } else {
            piece.wide = m_pending;
            piece.isWide = true;
        }
        m_pieces.push_back(std::move(piece));
        m_pending.clear();
    }

    std::u16string m_pending;
    std::vector<Piece> m_pieces;
};

CommittedText::CommittedText(const TextSource &document)
{
    reset(document);
}

void CommittedText::reset(const TextSource &document)
{
    // A slice at a time, so the note is never held twice over in one string.
    constexpr std::int64_t slice = 64 * pieceTarget;
    Builder builder;
    for (std::int64_t at = 0; at < document.length(); at += slice)
        builder.append(document.copy({at, slice}));
    m_pieces = builder.finish();
    refreshEnds(0);
}

void CommittedText::reset(const TextSource &document, std::u16string_view text)
{
    if (static_cast<std::int64_t>(text.size()) != document.length()) {
        reset(document);
        return;
    }
    Builder builder;
    builder.append(text);
    m_pieces = builder.finish();
    refreshEnds(0);
}

std::size_t CommittedText::pieceAt(std::int64_t position) const
{
    const auto at = std::upper_bound(m_ends.begin(), m_ends.end(), position);
    return std::min(static_cast<std::size_t>(at - m_ends.begin()), m_ends.size() - 1);
}

std::int64_t CommittedText::pieceStart(std::size_t piece) const
{
    return piece == 0 ? 0 : m_ends[piece - 1];
}

void CommittedText::refreshEnds(std::size_t from)
{
    m_ends.resize(m_pieces.size());
    for (std::size_t i = from; i < m_pieces.size(); ++i)
        m_ends[i] = pieceStart(i) + m_pieces[i].size();
}

void CommittedText::replace(std::int64_t position, std::int64_t removed,
                            std::u16string_view inserted)
{
    if (m_pieces.empty()) {
        Builder builder;
        builder.append(inserted);
        m_pieces = builder.finish();
        refreshEnds(0);
        return;
    }
    const std::size_t first = pieceAt(position);
    const std::size_t last = pieceAt(position + removed);
    const std::int64_t firstStart = pieceStart(first);
    const auto insertedLength = static_cast<std::int64_t>(inserted.size());
    if (first == last && m_pieces[first].size() - removed + insertedLength <= pieceLimit) {
        // A keystroke: changes one piece in place.
        m_pieces[first].replace(position - firstStart, removed, inserted);
        if (m_pieces[first].size() == 0 && m_pieces.size() > 1) {
            m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(first));
            refreshEnds(first);
            return;
        }
        // The pieces after it move by the same amount: one add each, which the compiler
        // vectorises, instead of a chain of sums through the rest of the note.
        const std::int64_t delta = insertedLength - removed;
        for (auto end = m_ends.begin() + static_cast<std::ptrdiff_t>(first); end != m_ends.end();
             ++end)
            *end += delta;
        return;
    }
    std::u16string combined;
    combined.reserve(static_cast<std::size_t>(position - firstStart + insertedLength + pieceLimit));
    m_pieces[first].appendTo(combined, 0, position - firstStart);
    combined.append(inserted);
    const std::int64_t tail = position + removed - pieceStart(last);
    m_pieces[last].appendTo(combined, tail, m_pieces[last].size() - tail);
    Builder builder;
    builder.append(combined);
    std::vector<Piece> pieces = builder.finish();
    const auto begin = m_pieces.begin() + static_cast<std::ptrdiff_t>(first);
    m_pieces.erase(begin, begin + static_cast<std::ptrdiff_t>(last - first + 1));
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(first),
                    std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    refreshEnds(first);
}

std::u16string CommittedText::copy(TextRange range) const
{
    const std::int64_t size = length();
    const std::int64_t location = std::clamp<std::int64_t>(range.location, 0, size);
    std::int64_t remaining = std::clamp<std::int64_t>(range.length, 0, size - location);
    std::u16string result;
    if (remaining == 0)
        return result;
    result.reserve(static_cast<std::size_t>(remaining));
    std::int64_t offset = location - pieceStart(pieceAt(location));
    for (std::size_t piece = pieceAt(location); remaining > 0 && piece < m_pieces.size(); ++piece) {
        const std::int64_t take = std::min(remaining, m_pieces[piece].size() - offset);
        m_pieces[piece].appendTo(result, offset, take);
        remaining -= take;
        offset = 0;
    }
    return result;
}

} // namespace tavrinol
