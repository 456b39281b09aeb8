// Tests of ParagraphIndex: line ranges, position lookups, and the update around one edit.
#include "tavrinol/ParagraphIndex.h"

#include "tavrinol/StringTextSource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrinol {
namespace {

using Ranges = std::vector<TextRange>;

// A range leaves out its line's break, and a text has one line more than it has breaks. So the
// empty text has one empty line, and a final break opens another empty line after it.
TEST(ParagraphIndexTest, rangesAndBreaks)
{
    struct Case {
        std::u16string text;
        Ranges ranges;
    };
    // CR LF is one break of two units, so in "ab\r\ncd" the second line starts at 4, while CR CR
    // and LF CR are two breaks with an empty line between. U+2028, U+2029, U+0085 and form feed
    // end no line. Positions count UTF-16 units: the emoji takes 2, and the line after its CR LF
    // starts at 4.
    const std::vector<Case> cases = {
        {u"", {{0, 0}}},
        {u"abc", {{0, 3}}},
        {u"abc\n", {{0, 3}, {4, 0}}},
        {u"ab\r\ncd", {{0, 2}, {4, 2}}},
        {u"ab\r\rc", {{0, 2}, {3, 0}, {4, 1}}},
        {u"ab\n\rc", {{0, 2}, {3, 0}, {4, 1}}},
        {u"ab\u2028cd", {{0, 5}}},
        {u"a\u2029b\u0085c\fd", {{0, 7}}},
        {u"\r\n", {{0, 0}, {2, 0}}},
        {u"\r", {{0, 0}, {1, 0}}},
        {u"\n\n", {{0, 0}, {1, 0}, {2, 0}}},
        {u"\U0001F600\r\n\U0001F600", {{0, 2}, {4, 2}}},
    };
    for (const auto &c : cases) {
        const ParagraphIndex index(c.text);
        EXPECT_EQ(index.ranges(), c.ranges);
        EXPECT_EQ(index.count(), std::ssize(c.ranges));
        EXPECT_EQ(index.textLength(), std::ssize(c.text));
        EXPECT_EQ(ParagraphIndex::lineBreakCount(c.text), std::ssize(c.ranges) - 1);
        const auto texts = ParagraphIndex::paragraphs(c.text);
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(texts.size(), c.ranges.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], c.text.substr(static_cast<std::size_t>(c.ranges[i].location),
                                              static_cast<std::size_t>(c.ranges[i].length)));
    }
    EXPECT_EQ(ParagraphIndex::paragraphs(u"\r\n"), (std::vector<std::u16string>{u"", u""}));
    // An index built without a text already has its one empty line, so callers need no special
    // case for it.
    EXPECT_EQ(ParagraphIndex(), ParagraphIndex(u""));
    EXPECT_EQ(ParagraphIndex::softLineBreak, u'\u2028');
}

TEST(ParagraphIndexTest, rangeOutsideTheIndexIsEmpty)
{
    // An index out of bounds gives the same {0, 0} as a first line that is empty, so the result
    // alone cannot tell the two apart; compare with count() for that. The last line has no break,
    // hence length 0.
    const ParagraphIndex index(u"ab\ncd");
    EXPECT_EQ(index.range(-1), (TextRange{0, 0}));
    EXPECT_EQ(index.range(2), (TextRange{0, 0}));
    EXPECT_EQ(index.range(1), (TextRange{3, 2}));
    EXPECT_EQ(index.breakLength(0), 1);
    EXPECT_EQ(index.breakLength(1), 0);
}

TEST(ParagraphIndexTest, indexForCharacterAt)
{
    struct Case {
        std::u16string text;
        std::int64_t position;
        std::int64_t line;
    };
    const std::vector<Case> cases = {
        {u"", 0, 0},
        {u"", 7, 0},
        {u"", -2, 0},
        {u"abc\n", 3, 0},
        {u"abc\n", 4, 1},
        {u"abc\n", -1, 0},
        {u"abc\n", 99, 1},
        {u"ab\r\ncd", 2, 0},
        {u"ab\r\ncd", 3, 1},
        {u"ab\r\ncd", 4, 1},
        // The line feed of a CR LF belongs to the next line wherever the pair lies.
        {u"a\r\nb\r\nc", 2, 1},
        {u"a\r\nb\r\nc", 5, 2},
        {u"a\r\nb\r\nc\r\nd", 2, 1},
        {u"a\r\nb\r\nc\r\nd", 8, 3},
        {u"a\nb\nc", 0, 0},
        {u"a\nb\nc", 1, 0},
        {u"a\nb\nc", 2, 1},
        {u"a\nb\nc", 4, 2},
        {u"\n\n\n", 2, 2},
        {u"\n\n\n", 3, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParagraphIndex(c.text).index(c.position), c.line)
            << "position " << c.position << " in a text of " << c.text.size();
}

TEST(ParagraphIndexTest, indexRangeIntersecting)
{
    using IR = ParagraphIndex::IndexRange;
    const ParagraphIndex three(u"abc\ndef\nghi");
    EXPECT_EQ(three.indexRange({0, 0}), (IR{0, 1}));
    EXPECT_EQ(three.indexRange({0, 11}), (IR{0, 3}));
    EXPECT_EQ(three.indexRange({5, 100}), (IR{1, 3}));
    EXPECT_EQ(three.indexRange({3, 1}), (IR{0, 2}));
    EXPECT_EQ(three.indexRange({9, -5}), (IR{2, 3}));
    EXPECT_EQ(ParagraphIndex(u"").indexRange({4, 4}), (IR{0, 1}));
}

// A long text with every kind of break, over many chunks: the ranges, every position's line and
// the update around edits must match a plain scan of the whole text.
std::u16string longText(int lines)
{
    // A lone carriage return is never followed by a line feed break, so each is one line.
    static const std::u16string breaks[] = {u"\n", u"\r", u"\r\n", u"\n"};
    std::u16string text;
    for (int i = 0; i < lines; ++i) {
        // Lengths run from 0 to 6, so empty lines occur and put two breaks side by side.
        text.append(static_cast<std::size_t>(i % 7), u'a' + static_cast<char16_t>(i % 26));
        if (i % 11 == 0)
            text += ParagraphIndex::softLineBreak;
        if (i + 1 < lines)
            text += breaks[i % 4];
    }
    return text;
}

TEST(ParagraphIndexTest, longTextsLookUpEveryPositionAsAPlainScanDoes)
{
    const auto text = longText(3000);
    const ParagraphIndex index(text);
    const auto ranges = index.ranges();
    ASSERT_EQ(std::ssize(ranges), 3000);
    // Each line owns the positions after the previous line's end up to its own end.
    std::int64_t line = 0;
    // Goes up to and including the text's length, because the end of the text is a valid position
    // too.
    for (std::int64_t p = 0; p <= std::ssize(text); ++p) {
        // Compares with the end before the break, so the position between CR and LF already counts
        // for the next line, as in the short cases.
        while (p > ranges[static_cast<std::size_t>(line)].end())
            ++line;
        ASSERT_EQ(index.index(p), line) << p;
    }
    for (std::size_t i = 0; i < ranges.size(); ++i)
        ASSERT_EQ(index.range(static_cast<std::int64_t>(i)), ranges[i]);
}

// Location and removed are measured in the text before the edit.
struct EditCase {
    const char *name;
    std::u16string before;
    std::int64_t location;
    std::int64_t removed;
    std::u16string replacement;
};

// Makes the expected text by a plain string replacement, without the index. The location must not
// exceed the length of the text, or replace throws.
std::u16string applied(const EditCase &c)
{
    auto after = c.before;
    after.replace(static_cast<std::size_t>(c.location), static_cast<std::size_t>(c.removed),
                  c.replacement);
    return after;
}

TEST(ParagraphIndexTest, updateAroundAnEditEqualsARebuild)
{
    const auto big = longText(1500);
    // An edit can change breaks just outside its own range, so the update has to look at the
    // neighbouring units. Deleting X from "ab\rX\ncd\ne" joins CR and LF, and 4 lines become 3.
    // Inserting LF after "ab\r" adds no line but moves the next start from 3 to 4.
    const std::vector<EditCase> cases = {
        {"type a character", u"abc\ndef", 5, 0, u"x"},
        {"line feed joins a carriage return", u"ab\rcd\nef", 3, 0, u"\n"},
        {"deleting between CR and LF joins them", u"ab\rX\ncd\ne", 3, 1, u""},
        {"inserting between CR and LF splits them", u"ab\r\ncd\ne", 3, 0, u"X"},
        {"deleting the LF of a pair", u"ab\r\ncd\ne", 3, 1, u""},
        {"deleting the CR of a pair", u"ab\r\ncd\ne", 2, 1, u""},
        {"replacement ends with CR before an LF", u"ab\ncd\ne", 1, 1, u"x\r"},
        {"inserted CR before a text LF", u"ab\ncd", 2, 0, u"\r"},
        {"edit at the very start", u"\nab\ncd", 0, 1, u"x\r\n"},
        {"edit at the very end", u"ab\ncd\r", 6, 0, u"\n"},
        {"replace everything", u"ab\ncd\r\nef", 0, 9, u"\r\r"},
        {"empty text", u"", 0, 0, u"\n\n"},
        {"delete all", u"a\nb", 0, 3, u""},
        {"unchanged text (attribute change)", u"ab\ncd\nef", 1, 4, u"b\ncd"},
        {"across chunks in a long text", big, 2000, 3000, u"q\r\nr\n"},
        {"CR LF pairs at a chunk edge", big, 4000, 1, u"\r"},
        {"start of a long text", big, 0, 1, u""},
        {"end of a long text", big, static_cast<std::int64_t>(big.size()) - 3, 3, u"\r\n\r"},
    };
    // With a copy sharing its storage, and alone (when an edit may change the storage in place).
    for (const bool copied : {true, false}) {
        for (const auto &c : cases) {
            const auto after = applied(c);
            auto index = ParagraphIndex(c.before);
            std::optional<ParagraphIndex> copy;
            if (copied)
                copy = index;
            // The source already holds the text after the edit. The range is where the replacement
            // lies in it, and the last argument is how many units of the old text it replaced.
            index.update(StringTextSource(after),
                         TextRange{c.location, static_cast<std::int64_t>(c.replacement.size())},
                         c.removed);
            EXPECT_EQ(index.ranges(), ParagraphIndex(after).ranges()) << c.name;
            EXPECT_EQ(index.textLength(), static_cast<std::int64_t>(after.size())) << c.name;
            if (copy) {
                // The copy was taken before the update and must still describe the old text;
                // changing storage that both share would break this.
                EXPECT_EQ(*copy, ParagraphIndex(c.before)) << c.name;
            }
        }
    }
}

TEST(ParagraphIndexTest, keystrokesInTheMiddleOfALongTextFollowTheText)
{
    // Characters, line breaks and Backspaces in one chunk, the index never copied in between.
    auto text = longText(3000);
    auto index = ParagraphIndex(text);
    std::int64_t at = static_cast<std::int64_t>(text.size()) / 2;
    // Of the 120 keys, 10 are Backspaces and 110 insert one unit, so the text grows by 100.
    // Backspace also has to take back a line break: key 20 types one and key 21 removes it.
    for (int key = 0; key < 120; ++key) {
        const std::u16string typed = key % 7 == 6 ? u"\n" : u"k";
        if (key % 11 == 10) {
            text.erase(static_cast<std::size_t>(at - 1), 1);
            // Moves back before the update, since the empty edited range must lie where the unit
            // was taken out.
            --at;
            index.update(StringTextSource(text), TextRange{at, 0}, 1);
        } else {
            text.insert(static_cast<std::size_t>(at), typed);
            // The range names the unit just typed, so the caret moves on after the call.
            index.update(StringTextSource(text), TextRange{at, 1}, 0);
            ++at;
        }
    }
    const ParagraphIndex rebuilt(text);
    const auto ranges = rebuilt.ranges();
    // Stops here on a difference, as the loop below takes its line numbers from the rebuilt
    // ranges.
    ASSERT_EQ(index.ranges(), ranges);
    EXPECT_EQ(index.textLength(), static_cast<std::int64_t>(text.size()));
    // The lookups by line and by position, in the edited chunk and in every chunk after it.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto line = static_cast<std::int64_t>(i);
        ASSERT_EQ(index.range(line), ranges[i]) << line;
        // Looks up the end of the line, the last position it owns; a start that was shifted
        // wrongly in a later chunk would give another line.
        ASSERT_EQ(index.index(ranges[i].end()), line) << line;
    }
}

TEST(ParagraphIndexTest, updateWithLengthsThatDoNotFitRebuildsTheWholeText)
{
    struct Case {
        TextRange edited;
        std::int64_t removed;
    };
    // The old text is "ab\ncd" (5 units); the new text is "x\ny\nz" (5 units).
    const std::vector<Case> cases = {
        {{-1, 1}, 1}, {{0, 1}, -1}, {{0, -1}, 0}, {{4, 2}, 1}, {{0, 1}, 3}, {{9, 0}, 0},
    };
    // Has three lines where the old text has two, so an index left as it was cannot pass.
    const std::u16string after = u"x\ny\nz";
    for (const auto &c : cases) {
        auto index = ParagraphIndex(u"ab\ncd");
        index.update(StringTextSource(after), c.edited, c.removed);
        EXPECT_EQ(index, ParagraphIndex(after)) << c.edited.location << "," << c.edited.length;
    }
}

} // namespace
} // namespace tavrinol
