// CommittedText: piecewise copy of the document's text, updated per edit.
#include "CommittedText.h"

#include <algorithm>
#include <cstring>

namespace tavrinol {

namespace {

// Pieces are cut at this many units when built; an edit grows one in place up to twice that.
constexpr std::int64_t pieceTarget = 4096;
// An edit that would take a piece past 8192 units is not made in place; CommittedText::replace()
// recuts the text around it instead.
constexpr std::int64_t pieceLimit = 2 * pieceTarget;
static_assert(pieceLimit <= 0xffff, "a piece's offsets are 16 bits");

bool isWideUnit(char16_t unit)
{
    return unit > 0xff;
}

// Whether a piece of \a size units, \a wideUnits of them above U+00FF, is held narrow: four
// bytes aside per wide unit stay well below the byte per unit the wide form would add.
bool staysNarrow(std::size_t size, std::size_t wideUnits)
{
    // A full piece of 4096 units stays narrow with up to 256 wide units (256 * 16 = 4096): 1024
    // bytes aside against the 4096 more that the wide form would take. One more wide unit tips it
    // over.
    return wideUnits * 16 <= size;
}

// The zero byte only holds the place, so that byte offsets equal unit offsets; the real unit sits
// in wideUnits. A genuine U+0000 is also a zero byte, but has no entry there.
char narrowByte(char16_t unit)
{
    return isWideUnit(unit) ? '\0' : static_cast<char>(unit);
}

} // namespace

// \a offset is where text[0] lies in its piece. Entries come out in ascending order of position,
// which the binary searches over wideUnits depend on.
void CommittedText::appendWideUnits(std::vector<WideUnit> &units, std::u16string_view text,
                                    std::size_t offset)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isWideUnit(text[i]))
            units.push_back({static_cast<std::uint16_t>(offset + i), text[i]});
    }
}

std::int64_t CommittedText::Piece::size() const
{
    return static_cast<std::int64_t>(isWide ? wide.size() : narrow.size());
}

// Counts capacity, not size, so room reserved but unused is included.
std::size_t CommittedText::Piece::bytesHeld() const
{
    return narrow.capacity() + wideUnits.capacity() * sizeof(WideUnit) +
           wide.capacity() * sizeof(char16_t);
}

// Expands the narrow form through appendTo(), which picks the form to read by isWide, so the flag
// may change only after the units are copied out. Swapping with empty containers gives their
// memory back, where clear() could keep it.
void CommittedText::Piece::makeWide()
{
    std::u16string units;
    units.reserve(narrow.size());
    appendTo(units, 0, size());
    wide = std::move(units);
    std::string().swap(narrow);
    std::vector<WideUnit>().swap(wideUnits);
    isWide = true;
}

void CommittedText::Piece::appendTo(std::u16string &out, std::int64_t from,
                                    std::int64_t count) const
{
    if (count <= 0)
        return;
    // The first wide unit at or after the start, then as a walk in order would have it.
    std::size_t wideUnit = static_cast<std::size_t>(
        std::lower_bound(wideUnits.begin(), wideUnits.end(), static_cast<std::size_t>(from),
                         [](const WideUnit &u, std::size_t offset) { return u.at < offset; }) -
        wideUnits.begin());
    // In a wide piece wideUnits is empty, so the search gives 0 and the cursor goes unused.
    appendInOrder(out, from, count, wideUnit);
}

// \a wideUnit is a cursor: on entry the index of the first wide unit at or after \a from, on
// return that of the first one behind the range. A caller reading onwards passes it back and needs
// no new search. Stepping over a line feed between two calls keeps it right, as a line feed is
// never a wide unit.
void CommittedText::Piece::appendInOrder(std::u16string &out, std::int64_t from, std::int64_t count,
                                         std::size_t &wideUnit) const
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
                       // Through unsigned char, because char may be signed: the byte 0xE9 would
                       // otherwise widen to 0xFFE9 instead of U+00E9.
                       return static_cast<char16_t>(static_cast<unsigned char>(byte));
                   });
    // Puts the real units over the zero bytes just copied. With 10 units already in out and a
    // start of 100, a wide unit at 103 lands in out[13].
    for (; wideUnit < wideUnits.size() && wideUnits[wideUnit].at < start + units; ++wideUnit)
        out[at + wideUnits[wideUnit].at - start] = wideUnits[wideUnit].unit;
}

// The range must lie within the piece, and the caller keeps the result within pieceLimit. A narrow
// piece turns wide when the edit brings too many wide units; a wide one stays wide whatever is
// deleted, until a Builder makes its text into new pieces.
void CommittedText::Piece::replace(std::int64_t from, std::int64_t count, std::u16string_view text)
{
    const auto start = static_cast<std::size_t>(from);
    const auto units = static_cast<std::size_t>(count);
    if (isWide) {
        wide.replace(start, units, text);
        return;
    }
    const auto added =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isWideUnit));
    const auto before = [](const WideUnit &u, std::size_t offset) { return u.at < offset; };
    // first to last are the wide units inside the replaced range, found by position.
    const auto first = std::lower_bound(wideUnits.begin(), wideUnits.end(), start, before);
    const auto last = std::lower_bound(first, wideUnits.end(), start + units, before);
    const std::size_t kept = wideUnits.size() - static_cast<std::size_t>(last - first);
    // Decided before anything is changed, since makeWide() rebuilds the old text from narrow and
    // wideUnits, and both must still agree.
    if (!staysNarrow(narrow.size() - units + text.size(), kept + added)) {
        makeWide();
        wide.replace(start, units, text);
        return;
    }
    // The wide units after the replaced range move with it; those inside it go.
    const auto shift =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(units);
    // Replacing 2 units at 10 by 5 gives a shift of 3, so a wide unit at 12 moves to 15. This runs
    // before the erase below, which invalidates last.
    for (auto unit = last; unit != wideUnits.end(); ++unit)
        unit->at = static_cast<std::uint16_t>(static_cast<std::ptrdiff_t>(unit->at) + shift);
    std::vector<WideUnit> inserted;
    inserted.reserve(added);
    appendWideUnits(inserted, text, start);
    const auto at = wideUnits.erase(first, last);
    // Inserting where the old entries were taken out keeps the list sorted: entries before it lie
    // below start, those after it behind the new text.
    wideUnits.insert(at, inserted.begin(), inserted.end());
    std::string bytes(text.size(), '\0');
    std::transform(text.begin(), text.end(), bytes.begin(), narrowByte);
    narrow.replace(start, units, bytes);
}

// Cuts a stream of units into pieces of pieceTarget units.
class CommittedText::Builder {
public:
    // Takes text in chunks of any size; the cuts depend only on the running count. 5000 units make
    // one piece of 4096 and leave 904 pending. Since units are counted, not characters, a
    // surrogate pair may be split between two pieces.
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

    // Makes a last, shorter piece of what is pending and hands all pieces over. Empty text gives
    // no pieces at all, a state the other methods have to allow for.
    std::vector<std::shared_ptr<Piece>> finish()
    {
        flush();
        return std::move(m_pieces);
    }

private:
    void flush()
    {
        if (m_pending.empty())
            return;
        auto made = std::make_shared<Piece>();
        Piece &piece = *made;
        const auto wideUnits =
            static_cast<std::size_t>(std::count_if(m_pending.begin(), m_pending.end(), isWideUnit));
        if (staysNarrow(m_pending.size(), wideUnits)) {
            piece.narrow.resize(m_pending.size());
            std::transform(m_pending.begin(), m_pending.end(), piece.narrow.begin(), narrowByte);
            piece.wideUnits.reserve(wideUnits);
            appendWideUnits(piece.wideUnits, m_pending, 0);
        } else {
            // Copied rather than moved, so m_pending keeps its buffer for the next piece.
            piece.wide = m_pending;
            piece.isWide = true;
        }
        m_pieces.push_back(std::move(made));
        m_pending.clear();
    }

    std::u16string m_pending;
    std::vector<std::shared_ptr<Piece>> m_pieces;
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
    // The old pieces are let go only here, once the new ones are complete.
    m_pieces = builder.finish();
    refreshEnds(0);
}

// Puts a line feed between lines and none after the last: "a" and "b" give "a\nb". No lines and a
// single empty line both give an empty text.
CommittedText CommittedText::joined(const std::vector<NoteSnapshot::Line> &lines)
{
    Builder builder;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            builder.append(u"\n");
        builder.append(lines[i].text);
    }
    CommittedText text;
    text.m_pieces = builder.finish();
    text.refreshEnds(0);
    return text;
}

// Takes over the pieces of \a text instead of reading the document again. Only the lengths are
// compared, so the caller must make sure that the contents agree.
void CommittedText::reset(const TextSource &document, CommittedText &&text)
{
    if (text.length() != document.length()) {
        reset(document);
        return;
    }
    m_pieces = std::move(text.m_pieces);
    m_ends = std::move(text.m_ends);
    // A moved-from vector is only promised to be valid, not empty; clearing both leaves \a text a
    // consistent empty text.
    text.m_pieces.clear();
    text.m_ends.clear();
}

// Copy on write: copies of the text share pieces, and only the piece about to change is
// duplicated. Every in-place change has to go through here, or it would show in the other copies.
CommittedText::Piece &CommittedText::writablePiece(std::size_t index)
{
    std::shared_ptr<Piece> &piece = m_pieces[index];
    // Copies are only made on the thread that changes this text, so a piece held once is held
    // by nobody else, and no copy can take hold of it meanwhile.
    if (piece.use_count() > 1)
        piece = std::make_shared<Piece>(*piece);
    return *piece;
}

std::size_t CommittedText::pieceAt(std::int64_t position) const
{
    // A position on a boundary belongs to the piece starting there, and the end of the text to the
    // last piece. With ends 4096 and 8192, position 4095 gives piece 0, while 4096 and 8192 both
    // give piece 1. There must be at least one piece, as m_ends.size() - 1 would wrap round on
    // none.
    const auto at = std::upper_bound(m_ends.begin(), m_ends.end(), position);
    return std::min(static_cast<std::size_t>(at - m_ends.begin()), m_ends.size() - 1);
}

std::int64_t CommittedText::pieceStart(std::size_t piece) const
{
    return piece == 0 ? 0 : m_ends[piece - 1];
}

// Each end builds on the one before, so the ends below \a from must already be right. When \a from
// equals the number of pieces, as after the last one was erased, this only shortens m_ends.
void CommittedText::refreshEnds(std::size_t from)
{
    m_ends.resize(m_pieces.size());
    for (std::size_t i = from; i < m_pieces.size(); ++i)
        m_ends[i] = pieceStart(i) + m_pieces[i]->size();
}

// Nothing is clamped here: \a position and \a position + \a removed must lie within the text.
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
    // A range ending on a boundary takes in the piece after it. With ends 4096 and 8192, deleting
    // 96 units at 4000 spans both pieces: 4000 + 4096 units are joined and recut into pieces of
    // 4096 and 4000.
    const std::size_t last = pieceAt(position + removed);
    const std::int64_t firstStart = pieceStart(first);
    const auto insertedLength = static_cast<std::int64_t>(inserted.size());
    // One unit typed into a piece of 8192 fails this test, and the 8193 units are recut below into
    // 4096, 4096 and 1.
    if (first == last && m_pieces[first]->size() - removed + insertedLength <= pieceLimit) {
        // A keystroke: changes one piece in place, or a copy of it while a copy of the text
        // (a save under way) still reads it.
        writablePiece(first).replace(position - firstStart, removed, inserted);
        // An emptied piece is dropped unless it is the only one.
        if (m_pieces[first]->size() == 0 && m_pieces.size() > 1) {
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
    // Joins what stays of the first piece, the new text and what stays of the last, and cuts that
    // afresh. The old pieces are only read and then released, so copies sharing them are
    // unaffected. If nothing is left over, no piece is put back, and m_pieces may end up empty.
    std::u16string combined;
    combined.reserve(static_cast<std::size_t>(position - firstStart + insertedLength + pieceLimit));
    m_pieces[first]->appendTo(combined, 0, position - firstStart);
    combined.append(inserted);
    const std::int64_t tail = position + removed - pieceStart(last);
    m_pieces[last]->appendTo(combined, tail, m_pieces[last]->size() - tail);
    Builder builder;
    builder.append(combined);
    std::vector<std::shared_ptr<Piece>> pieces = builder.finish();
    const auto begin = m_pieces.begin() + static_cast<std::ptrdiff_t>(first);
    m_pieces.erase(begin, begin + static_cast<std::ptrdiff_t>(last - first + 1));
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(first),
                    std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    refreshEnds(first);
}

std::u16string CommittedText::copy(TextRange range) const
{
    std::u16string result;
    result.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(range.length, 0, length())));
    appendTo(result, range);
    return result;
}

// The start is clamped first, then the length to what follows it: in a text of 100 units, 50 from
// 90 gives 10 units, and 10 from -5 gives the first 10.
void CommittedText::appendTo(std::u16string &out, TextRange range) const
{
    const std::int64_t size = length();
    const std::int64_t location = std::clamp<std::int64_t>(range.location, 0, size);
    std::int64_t remaining = std::clamp<std::int64_t>(range.length, 0, size - location);
    if (remaining == 0)
        return;
    std::int64_t offset = location - pieceStart(pieceAt(location));
    for (std::size_t piece = pieceAt(location); remaining > 0 && piece < m_pieces.size(); ++piece) {
        const std::int64_t take = std::min(remaining, m_pieces[piece]->size() - offset);
        m_pieces[piece]->appendTo(out, offset, take);
        remaining -= take;
        offset = 0;
    }
}

// Appends the next line, without its line feed, to \a out, which is not cleared. A line may run
// through several pieces. "a\n" gives "a" and then an empty line; an empty text gives one empty
// line.
bool CommittedText::LineReader::next(std::u16string &out)
{
    if (m_done)
        return false;
    const std::vector<std::shared_ptr<Piece>> &pieces = m_text.m_pieces;
    for (; m_piece < pieces.size(); ++m_piece, m_offset = 0, m_wideUnit = 0) {
        const Piece &piece = *pieces[m_piece];
        const std::int64_t size = piece.size();
        std::int64_t feed = size;
        if (piece.isWide) {
            const auto at = piece.wide.find(u'\n', static_cast<std::size_t>(m_offset));
            feed = at == std::u16string::npos ? size : static_cast<std::int64_t>(at);
        } else if (m_offset < size) {
            // A unit above U+00FF is a zero byte here, never a line feed.
            const char *start = piece.narrow.data();
            const auto *at = static_cast<const char *>(
                std::memchr(start + m_offset, '\n', static_cast<std::size_t>(size - m_offset)));
            feed = at ? at - start : size;
        }
        piece.appendInOrder(out, m_offset, feed - m_offset, m_wideUnit);
        // Stopped at a line feed: the next line starts behind it, possibly at the very end of this
        // piece, where the next call finds nothing and moves on.
        if (feed < size) {
            m_offset = feed + 1;
            return true;
        }
    }
    // The last line runs to the end of the text (empty after a final line feed).
    m_done = true;
    return true;
}

// Reading starts exactly at \a position, so in mid-line the first line read is only the rest of
// it. A position outside the text is clamped.
CommittedText::LineReader::LineReader(const CommittedText &text, std::int64_t position)
    : m_text(text)
{
    if (text.m_pieces.empty())
        return;
    position = std::clamp<std::int64_t>(position, 0, text.length());
    m_piece = text.pieceAt(position);
    m_offset = position - text.pieceStart(m_piece);
    const std::vector<WideUnit> &units = text.m_pieces[m_piece]->wideUnits;
    // appendInOrder() needs the cursor past the wide units before the start, or it would write
    // them to wrong places in its output.
    m_wideUnit = static_cast<std::size_t>(
        std::lower_bound(units.begin(), units.end(), m_offset,
                         [](const WideUnit &unit, std::int64_t at) { return unit.at < at; }) -
        units.begin());
}

// Gives the next line as a view of the piece's own bytes, without a copy. False does not mean the
// end: the reader has not moved, and next() can still read the line or tell that there is none.
// The view holds only as long as the piece lives unchanged.
bool CommittedText::LineReader::nextLatin1(std::string_view &latin1)
{
    const std::vector<std::shared_ptr<Piece>> &pieces = m_text.m_pieces;
    if (m_done || m_piece >= pieces.size())
        return false;
    const Piece &piece = *pieces[m_piece];
    if (piece.isWide)
        return false;
    const std::int64_t size = piece.size();
    const char *start = piece.narrow.data();
    const auto *at = m_offset < size
                         ? static_cast<const char *>(std::memchr(
                               start + m_offset, '\n', static_cast<std::size_t>(size - m_offset)))
                         : nullptr;
    const std::int64_t feed = at ? at - start : size;
    // A line that runs on into the next piece, or one holding a unit kept aside, is copied.
    const bool last = m_piece + 1 == pieces.size();
    // One comparison is enough, as the cursor stands at the first wide unit from m_offset on. For
    // a line from 20 to 60, a wide unit at 45 refuses it and one at 75 does not. A line given out
    // holds none, so the cursor stays put.
    if ((!at && !last) ||
        (m_wideUnit < piece.wideUnits.size() && piece.wideUnits[m_wideUnit].at < feed))
        return false;
    latin1 = std::string_view(start + m_offset, static_cast<std::size_t>(feed - m_offset));
    if (at)
        m_offset = feed + 1;
    else
        m_done = true;
    return true;
}

// A piece shared with a copy of the text is counted in full in each of them, so sums over several
// texts can exceed the memory in use.
std::size_t CommittedText::bytesHeld() const
{
    std::size_t bytes = m_pieces.capacity() * sizeof(std::shared_ptr<Piece>) +
                        m_ends.capacity() * sizeof(std::int64_t);
    for (const std::shared_ptr<Piece> &piece : m_pieces)
        bytes += sizeof(Piece) + piece->bytesHeld();
    return bytes;
}

} // namespace tavrinol
