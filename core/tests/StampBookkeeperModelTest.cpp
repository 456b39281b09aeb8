// Seeded model test of StampBookkeeper: thousands of random edits on random texts, each checked
// against a plain-list implementation of the same rules, the whole-text path against the path
// that reads only around the edit, and copies taken before each edit against what they held.
#include "tavrinol/StampBookkeeper.h"

#include "tavrinol/StringTextSource.h"

#include "BookkeepingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavrinol {
namespace {

// An element by a signed index, as the line and text positions here are signed.
template <class Container> decltype(auto) item(Container &container, std::int64_t index)
{
    return container[static_cast<std::size_t>(index)];
}

using Stamps = std::vector<std::optional<LineStamp>>;

/// The bookkeeping rules over plain lists, written for clarity rather than speed.
struct ReferenceKeeper {
    Stamps table{std::nullopt};
    std::vector<TextRange> ranges{TextRange{0, 0}};

    static std::vector<TextRange> scan(const std::u16string &text)
    {
        std::vector<TextRange> result;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'\n' && text[i] != u'\r')
                continue;
            result.push_back({std::int64_t(start), std::int64_t(i - start)});
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        result.push_back({std::int64_t(start), std::int64_t(text.size() - start)});
        return result;
    }

    /// The first line whose end is at or after the position.
    std::int64_t index(std::int64_t position) const
    {
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (position <= ranges[i].end())
                return std::int64_t(i);
        return std::int64_t(ranges.size()) - 1;
    }

    void prepare(const std::u16string &text, TextRange range, std::u16string replacement,
                 const std::optional<LineStamp> &stamp)
    {
        const auto size = std::int64_t(text.size());
        auto loc = std::clamp<std::int64_t>(range.location, 0, size);
        auto len = std::clamp<std::int64_t>(range.length, 0, size - loc);
        auto at = [&](std::int64_t p) -> char16_t {
            return p >= 0 && p < size ? item(text, p) : 0;
        };
        // Widen the edit so neither border splits or forms a CR LF pair.
        const char16_t first = replacement.empty() ? at(loc + len) : replacement.front();
        if (at(loc - 1) == u'\r' && (at(loc) == u'\n' || first == u'\n')) {
            replacement.insert(replacement.begin(), u'\r');
            --loc;
            ++len;
        }
        const char16_t last = replacement.empty() ? at(loc - 1) : replacement.back();
        if (at(loc + len) == u'\n' && (at(loc + len - 1) == u'\r' || last == u'\r')) {
            replacement.push_back(u'\n');
            ++len;
        }
        const auto a = index(loc);
        const auto removed =
            ParagraphIndex::lineBreakCount(text.substr(std::size_t(loc), std::size_t(len)));
        // An edit that inserts no text and only joins an empty, unstamped start line with the
        // line after it leaves the joined line the stamp it had.
        const bool onlyJoins = replacement.empty() && a + 1 < std::ssize(ranges) &&
                               item(ranges, a).length == 0 && loc == item(ranges, a).location &&
                               loc + len == item(ranges, a + 1).location && !item(table, a);
        const auto joinedStamp = onlyJoins ? item(table, a + 1) : std::nullopt;
        const auto tailLine = item(ranges, index(loc + len));
        const bool tailHasText = std::min(tailLine.end(), size) > loc + len;
        const auto pieces = ParagraphIndex::paragraphs(replacement);
        Stamps inserted;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const bool hasText = !pieces[i].empty() || (i + 1 == pieces.size() && tailHasText);
            inserted.push_back(hasText ? stamp : std::nullopt);
        }
        const auto count = std::int64_t(table.size());
        const auto lower = std::min(std::max<std::int64_t>(std::min(a, count - 1), 0) + 1, count);
        const auto upper = std::min(lower + removed, count);
        table.erase(table.begin() + lower, table.begin() + upper);
        table.insert(table.begin() + lower, inserted.begin(), inserted.end());
        if (onlyJoins)
            item(table, a) = joinedStamp;
        const bool emptyLine = a >= std::int64_t(ranges.size()) || item(ranges, a).length == 0;
        if (!pieces[0].empty() && stamp && emptyLine && a < std::int64_t(table.size()) &&
            !item(table, a))
            item(table, a) = stamp;
    }

    void commit(const std::u16string &text)
    {
        ranges = scan(text);
        table.resize(ranges.size());
    }
};

struct Random {
    std::mt19937_64 engine;

    std::int64_t below(std::int64_t n)
    {
        return n <= 0 ? 0 : std::uniform_int_distribution<std::int64_t>(0, n - 1)(engine);
    }
    bool chance(int percent) { return below(100) < percent; }

    std::u16string text(std::int64_t units)
    {
        static const std::u16string pieces[] = {u"a",  u"b",  u"c",         u"d", u"\n",
                                                u"\n", u"\r", u"\r\n",      u"e", u"\u2028",
                                                u"f",  u"g",  u"\U0001F600"};
        std::u16string result;
        while (std::int64_t(result.size()) < units)
            result += pieces[below(std::ssize(pieces))];
        return result;
    }
};

/// A position that is often a line start or end, sometimes anywhere.
std::int64_t somePosition(Random &random, const std::vector<TextRange> &ranges, std::int64_t size)
{
    const auto &line = item(ranges, random.below(std::ssize(ranges)));
    switch (random.below(4)) {
    case 0:
        return line.location;
    case 1:
        return line.end();
    case 2:
        return line.location + random.below(line.length + 1);
    default:
        return random.below(size + 1);
    }
}

void runModel(std::uint64_t seed, int steps)
{
    Random random{std::mt19937_64(seed)};
    std::u16string text = random.text(3000);
    std::vector<NoteSnapshot::Line> initial;
    for (const auto &line : ParagraphIndex::paragraphs(text))
        initial.emplace_back(line, random.chance(50)
                                       ? std::optional<LineStamp>(LineStamp(
                                             double(initial.size()), std::nullopt, std::nullopt))
                                       : std::nullopt);
    // Built from lines, the text is their texts joined with line feeds.
    text.clear();
    for (std::size_t i = 0; i < initial.size(); ++i)
        text += (i > 0 ? u"\n" : u"") + initial[i].text;
    StampBookkeeper whole(initial);
    StampBookkeeper incremental = whole;
    ReferenceKeeper reference;
    reference.table = whole.table().stamps();
    reference.ranges = ReferenceKeeper::scan(text);

    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        const auto size = std::int64_t(text.size());
        const auto oldRanges = reference.ranges;
        const auto oldStamps = reference.table;

        // The edit: a position, a length (none, a few units, to a line end, whole lines) and a
        // replacement (none, one unit, a short piece with breaks, now and then many lines).
        const auto location = somePosition(random, oldRanges, size);
        std::int64_t length = 0;
        switch (random.below(5)) {
        case 0:
        case 1:
            break;
        case 2:
            length = random.below(6);
            break;
        case 3:
            length = somePosition(random, oldRanges, size) - location;
            break;
        default: {
            const auto line = reference.index(location);
            const auto lastLine =
                std::min<std::int64_t>(line + random.below(4), std::ssize(oldRanges) - 1);
            length =
                item(oldRanges, lastLine).end() + random.below(3) - item(oldRanges, line).location;
            break;
        }
        }
        if (text.size() > 6000)
            length += 2000; // keep the note from growing without bound
        std::u16string replacement;
        switch (random.below(6)) {
        case 0:
            break;
        case 1:
            replacement = random.text(1);
            break;
        case 2:
            replacement = random.chance(50) ? u"\n" : u"\r";
            break;
        case 3:
        case 4:
            replacement = random.text(random.below(8));
            break;
        default:
            replacement = random.text(random.chance(20) ? 1500 : 40);
            break;
        }
        const TextRange range{location, length};
        const auto stamp =
            random.chance(80)
                ? std::optional<LineStamp>(LineStamp(1000.0 + step, std::nullopt, std::nullopt))
                : std::nullopt;

        const auto copy = whole;
        const auto copyStamps = copy.table().stamps();
        const auto copyRanges = copy.paragraphs().ranges();

        whole.prepareEdit(text, range, replacement, stamp);
        incremental.prepareEdit(StringTextSource(text), range, replacement, stamp);
        reference.prepare(text, range, replacement, stamp);

        const auto loc = std::clamp<std::int64_t>(location, 0, size);
        const auto len = std::clamp<std::int64_t>(length, 0, size - loc);
        text.replace(std::size_t(loc), std::size_t(len), replacement);
        whole.commitEdit(text);
        incremental.commitEdit(StringTextSource(text), {loc, std::ssize(replacement)}, len);
        reference.commit(text);

        ASSERT_EQ(whole, incremental);
        ASSERT_EQ(whole.paragraphs().ranges(), reference.ranges);
        ASSERT_EQ(whole.table().stamps(), reference.table);
        ASSERT_EQ(whole.lineCount(), ParagraphIndex::lineBreakCount(text) + 1);
        ASSERT_EQ(whole.table().lineCount(), whole.lineCount());
        ASSERT_EQ(copy.table().stamps(), copyStamps);
        ASSERT_EQ(copy.paragraphs().ranges(), copyRanges);
        if (step % 16 == 0) {
            const auto texts = ParagraphIndex::paragraphs(text);
            const auto lines = whole.lines(text);
            ASSERT_EQ(lines.size(), texts.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                ASSERT_EQ(lines[i].text, texts[i]) << i;
        }
        const auto &stamps = reference.table;

        // Lines wholly before or after the edit keep their stamps, in order. (One line of margin
        // on each side: the edit may be widened over a carriage return or line feed there.)
        const auto firstTouched = [&] {
            for (std::size_t i = 0; i < oldRanges.size(); ++i)
                if (loc <= oldRanges[i].end())
                    return std::int64_t(i);
            return std::ssize(oldRanges) - 1;
        }();
        std::int64_t lastTouched = std::ssize(oldRanges) - 1;
        for (std::size_t i = 0; i < oldRanges.size(); ++i)
            if (loc + len <= oldRanges[i].end()) {
                lastTouched = std::int64_t(i);
                break;
            }
        const auto shift = std::ssize(stamps) - std::ssize(oldRanges);
        for (std::int64_t i = 0; i + 1 < firstTouched; ++i)
            ASSERT_EQ(item(stamps, i), item(oldStamps, i)) << "line before the edit " << i;
        for (auto i = lastTouched + 2; i < std::ssize(oldRanges); ++i)
            ASSERT_EQ(item(stamps, i + shift), item(oldStamps, i)) << "line after the edit " << i;
    }
}

TEST(StampBookkeeperModelTest, randomEditsKeepStampsOnTheirLines)
{
    for (const std::uint64_t seed : {1u, 2u, 3u})
        runModel(seed, 1500);
}

} // namespace
} // namespace tavrinol
