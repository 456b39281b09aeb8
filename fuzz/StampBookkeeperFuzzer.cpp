// Fuzz target: a stamp bookkeeper taken through a sequence of edits decoded from the input.
//
// Every edit goes through both forms of prepareEdit and commitEdit, over the whole text and over a
// TextSource (which must be read only inside the text and near the edit). After each, the two
// bookkeepers must be equal and agree with a paragraph index built from scratch, the lines before
// the edit keep their stamps, the lines after it carry theirs along, and every copy taken earlier
// (as undo keeps them) still holds what it held.
//
// Input: a line count, then per line a piece of text and a stamp byte; then per edit a mode byte
// (stamp, out-of-range position or length), a 16-bit position, a length byte (which also chooses
// a plain edit, a paste with stamps or a cut) and a replacement.
#include "tavrinol/ParagraphIndex.h"
#include "tavrinol/StampBookkeeper.h"
#include "tavrinol/TextSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavrinol;

constexpr std::size_t maxTextLength = 4096;
constexpr int maxEdits = 64;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::int64_t lengthOf(std::u16string_view text)
{
    return static_cast<std::int64_t>(text.size());
}

/// The input front to back; past its end every byte reads as 0.
class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool done() const { return m_next >= m_size; }
    std::uint8_t next() { return done() ? 0 : m_data[m_next++]; }
    int next16()
    {
        const int high = next();
        return high << 8 | next();
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
};

/// Holds callers to the TextSource contract (ranges within the text) and counts the units read.
class CheckedSource final : public TextSource {
public:
    explicit CheckedSource(std::u16string_view text) : m_text(text) {}

    std::int64_t length() const override { return lengthOf(m_text); }
    std::u16string copy(TextRange range) const override
    {
        check(range.location >= 0 && range.length >= 0 && range.end() <= length());
        m_read += range.length;
        return std::u16string(m_text.substr(static_cast<std::size_t>(range.location),
                                            static_cast<std::size_t>(range.length)));
    }
    std::int64_t read() const { return m_read; }

private:
    std::u16string_view m_text;
    mutable std::int64_t m_read = 0;
};

/// What decides line structure: each kind of break, break pairs an edit can join or split, the
/// soft break that is none, and a surrogate pair an edit may cut in half.
constexpr std::u16string_view tokens[] = {u"a",    u"b",      u"\n",   u"\r",
                                          u"\r\n", u"\u2028", u"\n\r", u"\U0001F600"};

/// Up to seven tokens; with the top four bits of the head set, repeated often enough to fill
/// several of the 512-line storage chunks. Never longer than \a room.
std::u16string piece(Bytes &in, std::size_t room)
{
    const auto head = in.next();
    std::u16string run;
    for (int i = 0; i < (head & 7); ++i)
        run += tokens[in.next() % std::size(tokens)];
    const int repeat = (head & 0xF0) == 0xF0 ? 100 * (1 + ((head >> 3) & 1)) : 1;
    std::u16string out;
    for (int i = 0; i < repeat && out.size() + run.size() <= room; ++i)
        out += run;
    return out;
}

/// Distinct stamps, so a stamp that slides onto another line shows.
LineStamp numbered(int n)
{
    return LineStamp(static_cast<double>(n), std::nullopt, std::nullopt);
}

/// A copy of both bookkeepers before an edit, and what they held then.
struct Kept {
    StampBookkeeper whole;
    StampBookkeeper incremental;
    std::vector<std::optional<LineStamp>> stamps;
    std::vector<TextRange> ranges;
};

void checkUnchanged(const Kept &kept)
{
    check(kept.whole.table().stamps() == kept.stamps);
    check(kept.incremental.table().stamps() == kept.stamps);
    check(kept.whole.paragraphs().ranges() == kept.ranges);
    check(kept.incremental.paragraphs().ranges() == kept.ranges);
}

/// The table fits the text and the index is the text's (\a fresh, built from it).
void checkIndex(const StampBookkeeper &keeper, std::u16string_view text,
                const ParagraphIndex &fresh)
{
    check(keeper.lineCount() == fresh.count() && keeper.table().lineCount() == fresh.count());
    check(keeper.paragraphs() == fresh);
    check(keeper.paragraphs().textLength() == lengthOf(text));
}

/// As checkIndex, and lines() cuts the whole text as it should. Reading every line is what costs
/// most per edit, so the edit loop runs this only now and then and after the last edit.
void checkAgainst(const StampBookkeeper &keeper, std::u16string_view text)
{
    const ParagraphIndex fresh(text);
    check(fresh.count() == ParagraphIndex::lineBreakCount(text) + 1);
    checkIndex(keeper, text, fresh);
    check(keeper.paragraphs().ranges() == fresh.ranges());
    const auto texts = ParagraphIndex::paragraphs(text);
    const auto stamps = keeper.table().stamps();
    const auto lines = keeper.lines(text);
    check(lines.size() == texts.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        check(lines[i].text == texts[i] && lines[i].stamp == stamps[i]);
    CheckedSource source(text);
    check(keeper.lines(source) == lines);
}

/// Lookups near \a location, which go through the index's running offsets rather than its items.
void checkLookupsNear(const ParagraphIndex &index, const ParagraphIndex &fresh,
                      std::int64_t location, std::int64_t length)
{
    for (auto p = location - 2; p <= location + length + 2; ++p)
        check(index.index(p) == fresh.index(p));
    const auto upper = fresh.index(location + length) + 2;
    for (auto i = fresh.index(location) - 1; i <= upper; ++i)
        check(index.range(i) == fresh.range(i) && index.breakLength(i) == fresh.breakLength(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bytes in(data, size);
    int stampCount = 0;

    std::vector<NoteSnapshot::Line> initial;
    std::u16string text;
    const int lineCount = in.next() % 16;
    for (int i = 0; i < lineCount; ++i) {
        const auto line = piece(in, maxTextLength - text.size());
        const auto flags = in.next();
        const int copies = (flags & 0xC0) == 0xC0 ? 1 + ((flags >> 1) & 31) * 32 : 1;
        for (int c = 0; c < copies && text.size() + line.size() < maxTextLength; ++c) {
            const bool stamped = (flags & 1) && ((flags & 2) == 0 || c % 2 == 0);
            initial.emplace_back(line,
                                 stamped ? std::optional(numbered(++stampCount)) : std::nullopt);
            if (initial.size() > 1)
                text += u'\n';
            text += line;
        }
    }
    StampBookkeeper whole(initial);
    checkAgainst(whole, text);
    // Breaks inside a line's text add unstamped lines at the end.
    for (std::size_t i = 0; i < initial.size(); ++i)
        check(whole.stamp(static_cast<std::int64_t>(i)) == initial[i].stamp);
    for (auto i = static_cast<std::int64_t>(initial.size()); i < whole.lineCount(); ++i)
        check(!whole.stamp(i));
    StampBookkeeper incremental = whole;

    std::vector<Kept> kept;
    for (int edit = 0; edit < maxEdits && !in.done(); ++edit) {
        const auto oldLength = lengthOf(text);
        const auto mode = in.next();
        std::int64_t location = in.next16() % (oldLength + 1);
        if ((mode & 0x0E) == 0x0E)
            location = mode & 0x10 ? -3 : oldLength + 3;
        const auto lengthByte = in.next();
        std::int64_t length = lengthByte & 0x80 ? (lengthByte & 0x7F) * 64 : lengthByte % 8;
        if ((mode & 0xE0) == 0xE0)
            length = mode & 0x10 ? -2 : std::int64_t{1} << 40;
        const auto stamp = mode & 1 ? std::optional(numbered(++stampCount)) : std::nullopt;
        // Without its top bit, bits 3 and 4 of the length byte choose the kind of edit: plain,
        // lines pasted with their stamps, or a cut (which inserts nothing).
        const int kind = lengthByte & 0x80 ? 0 : (lengthByte >> 3) & 3;
        const bool stampedPaste = kind == 2;
        const bool cut = kind == 3;

        // The edit as the bookkeeper clamps it, and the text it leaves.
        const auto at = std::clamp<std::int64_t>(location, 0, oldLength);
        const auto removed = std::clamp<std::int64_t>(length, 0, oldLength - at);
        const auto replacement =
            cut ? std::u16string()
                : piece(in, maxTextLength - static_cast<std::size_t>(oldLength - removed));
        // One stamp or none per piece; now and then one too few, which makes a plain paste.
        std::vector<std::optional<LineStamp>> pieceStamps;
        if (stampedPaste) {
            const auto pieces =
                ParagraphIndex::lineBreakCount(replacement) + 1 - (mode & 0x10 ? 1 : 0);
            for (std::int64_t i = 0; i < pieces; ++i)
                pieceStamps.push_back(i % 3 != 1 ? std::optional(numbered(++stampCount))
                                                 : std::nullopt);
        }
        const auto prepare = [&](StampBookkeeper &keeper, const auto &source) {
            if (cut)
                keeper.prepareCut(source, TextRange{location, length});
            else if (stampedPaste)
                keeper.prepareStampedEdit(source, TextRange{location, length}, replacement,
                                          pieceStamps, stamp);
            else
                keeper.prepareEdit(source, TextRange{location, length}, replacement, stamp);
        };
        const auto added = lengthOf(replacement);
        const std::u16string newText = text.substr(0, static_cast<std::size_t>(at)) + replacement +
                                       text.substr(static_cast<std::size_t>(at + removed));

        kept.push_back(
            Kept{whole, incremental, whole.table().stamps(), whole.paragraphs().ranges()});
        const StampBookkeeper &before = kept.back().whole;

        prepare(whole, std::u16string_view(text));
        // The table takes the new line structure at once; commitEdit only pads or trims.
        check(whole.table().lineCount() == ParagraphIndex::lineBreakCount(newText) + 1);
        CheckedSource oldSource(text);
        prepare(incremental, oldSource);
        // The replaced part and a unit or two at its borders.
        check(oldSource.read() <= removed + 8);
        check(incremental.table() == whole.table());

        whole.commitEdit(newText);
        CheckedSource newSource(newText);
        incremental.commitEdit(newSource, TextRange{at, added}, removed);
        const ParagraphIndex fresh(newText);
        // From the line before the edit to the line after it.
        const auto firstLine = std::max<std::int64_t>(fresh.index(at) - 1, 0);
        const auto lastLine = std::min(fresh.index(at + added) + 1, fresh.count() - 1);
        check(newSource.read() <= fresh.range(lastLine).end() + fresh.breakLength(lastLine) -
                                      fresh.range(firstLine).location);

        // The whole text is read back every eighth edit and after the last one.
        if (edit % 8 == 7 || edit + 1 == maxEdits || in.done())
            checkAgainst(whole, newText);
        else
            checkIndex(whole, newText, fresh);
        check(incremental == whole);
        checkLookupsNear(incremental.paragraphs(), fresh, at, added);

        // Lines before the start keep their stamps; the start line's changes only from none to
        // the edit's. The edit may widen over a carriage return just before it.
        const auto &oldStamps = kept.back().stamps;
        const auto newStamps = whole.table().stamps();
        const bool afterReturn = at > 0 && text[static_cast<std::size_t>(at - 1)] == u'\r';
        const auto startLine = before.paragraphs().index(afterReturn ? at - 1 : at);
        for (std::int64_t i = 0; i < startLine; ++i)
            check(newStamps[static_cast<std::size_t>(i)] == oldStamps[static_cast<std::size_t>(i)]);
        const auto &was = oldStamps[static_cast<std::size_t>(startLine)];
        const auto &is = newStamps[static_cast<std::size_t>(startLine)];
        // Removing only the break after an empty, unstamped start line keeps the joined line's
        // stamp.
        const TextRange startRange = before.paragraphs().range(startLine);
        const bool onlyJoins = replacement.empty() && !was && startRange.length == 0 &&
                               startLine + 1 < before.lineCount() && at == startRange.location &&
                               at + removed == before.paragraphs().range(startLine + 1).location;
        // A cut of whole lines leaves the start line the stamp of the line after them; lines
        // pasted with stamps put any of theirs there.
        const auto endLine = before.paragraphs().index(at + removed);
        if (cut)
            check(is == was || is == oldStamps[static_cast<std::size_t>(endLine)]);
        else if (onlyJoins)
            check(is == oldStamps[static_cast<std::size_t>(startLine + 1)]);
        else if (!stampedPaste)
            check(is == was || (!was && is == stamp));
        // Lines past the one holding the edit's end (or a line feed just after it) move with
        // their stamps.
        const auto tailLine = before.paragraphs().index(std::min(oldLength, at + removed + 1));
        const auto shift = whole.lineCount() - before.lineCount();
        for (auto j = tailLine + 1; j < before.lineCount(); ++j)
            check(newStamps[static_cast<std::size_t>(j + shift)] ==
                  oldStamps[static_cast<std::size_t>(j)]);

        text = newText;
    }
    // Checked once all edits are done, so each copy has outlived every later one.
    for (const auto &copy : kept)
        checkUnchanged(copy);
    return 0;
}
