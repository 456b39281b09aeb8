// Tests of StampBookkeeper: building from lines, the edit rule, and cutting lines for export.
#include "tavrinol/StampBookkeeper.h"

#include "tavrinol/StringTextSource.h"

#include "BookkeepingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrinol {
namespace {

using Line = NoteSnapshot::Line;
using Lines = std::vector<Line>;

// Only the remaining time is set, so the number alone tells one stamp from another.
LineStamp stampOf(double remaining)
{
    return LineStamp(remaining, std::nullopt, std::nullopt);
}

// S0 to S2 are stamps that lines already have, and N is the one passed along with an edit. An N in
// an expected result thus marks a line stamped by the edit, and an S a stamp that was kept or
// moved.
const std::optional<LineStamp> S0 = stampOf(0), S1 = stampOf(1), S2 = stampOf(2), N = stampOf(99),
                               none = std::nullopt;

// Line feeds go between lines only, so n lines give n - 1 breaks: "abc" followed by an empty line
// becomes "abc\n". The positions in the tables below count UTF-16 units in this text.
std::u16string joined(const Lines &lines)
{
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? u"\n" : u"") + lines[i].text;
    return text;
}

TEST(StampBookkeeperTest, building)
{
    // Even an empty note has one line, empty and unstamped, and building from an empty list must
    // give the same state.
    const StampBookkeeper empty;
    EXPECT_EQ(empty.lineCount(), 1);
    EXPECT_EQ(empty.stamp(0), none);
    EXPECT_EQ(empty.lines(u""), (Lines{{u"", none}}));
    EXPECT_EQ(StampBookkeeper(Lines{}), empty);

    const StampBookkeeper two(Lines{{u"abc", S0}, {u"def", S1}});
    EXPECT_EQ(two.paragraphs(), ParagraphIndex(u"abc\ndef"));
    EXPECT_EQ(two.table().stamps(), (std::vector<std::optional<LineStamp>>{S0, S1}));

    // A text holding a break yields an extra, unstamped line at the end of the table.
    const StampBookkeeper split(Lines{{u"ab\ncd", S0}});
    EXPECT_EQ(split.table().stamps(), (std::vector<std::optional<LineStamp>>{S0, none}));

    auto reset = two;
    // Resetting must leave nothing of the earlier lines behind, so the result has to equal a
    // keeper newly built from the same lines.
    reset.reset(Lines{{u"ab\ncd", S0}});
    EXPECT_EQ(reset, split);
    reset.reset({});
    EXPECT_EQ(reset, empty);
}

struct WorkedOutcome {
    const char *edit;
    Lines before;
    std::int64_t location;
    std::int64_t length;
    std::u16string replacement;
    std::optional<LineStamp> stamp;
    Lines after;
};

// Each edit is prepared with the text before it and committed with the text after it, along the
// whole-text path and along the path that reads only around the edit; both must give the lines.
TEST(StampBookkeeperTest, workedOutcomes)
{
    // The line where an edit starts keeps its stamp, and each line started by a break in the
    // replacement gets the passed stamp only if it ends up with text. Pasting "x\n\nz" after the c
    // of "abcdef" gives "abcx" with S0, an empty line without a stamp, and "zdef" with N. A start
    // line that is empty and unstamped takes the passed stamp once text is put on it. Each removed
    // break takes away the stamp of the line after it: deleting 7 units from position 2 of
    // "abc\ndef\nghi" removes two breaks, so S1 and S2 go and "abhi" keeps S0.
    const std::vector<WorkedOutcome> rows = {
        {"Return at the end of the line",
         {{u"abc", S0}},
         3,
         0,
         u"\n",
         N,
         {{u"abc", S0}, {u"", none}}},
        {"type d on the empty line",
         {{u"abc", S0}, {u"", none}},
         4,
         0,
         u"d",
         N,
         {{u"abc", S0}, {u"d", N}}},
        {"Return after c", {{u"abcdef", S0}}, 3, 0, u"\n", N, {{u"abc", S0}, {u"def", N}}},
        {"Return at the start of the line",
         {{u"abc", S0}},
         0,
         0,
         u"\n",
         N,
         {{u"", S0}, {u"abc", N}}},
        {"paste x/y/z after c",
         {{u"abcdef", S0}},
         3,
         0,
         u"x\ny\nz",
         N,
         {{u"abcx", S0}, {u"y", N}, {u"zdef", N}}},
        {"paste x//z after c",
         {{u"abcdef", S0}},
         3,
         0,
         u"x\n\nz",
         N,
         {{u"abcx", S0}, {u"", none}, {u"zdef", N}}},
        {"Return on the empty line",
         {{u"abc", S0}, {u"", none}},
         4,
         0,
         u"\n",
         N,
         {{u"abc", S0}, {u"", none}, {u"", none}}},
        {"paste a/b into the empty note", {{u"", none}}, 0, 0, u"a\nb", N, {{u"a", N}, {u"b", N}}},
        {"delete from after b to after g",
         {{u"abc", S0}, {u"def", S1}, {u"ghi", S2}},
         2,
         7,
         u"",
         N,
         {{u"abhi", S0}}},
        {"delete the line break after abc",
         {{u"abc", S0}, {u"def", S1}, {u"ghi", S2}},
         3,
         1,
         u"",
         N,
         {{u"abcdef", S0}, {u"ghi", S2}}},
        {"delete def and its break from the start of def",
         {{u"abc", S0}, {u"def", S1}, {u"ghi", S2}},
         4,
         4,
         u"",
         N,
         {{u"abc", S0}, {u"ghi", S1}}},
        {"select all and delete",
         {{u"abc", S0}, {u"def", S1}, {u"ghi", S2}},
         0,
         11,
         u"",
         N,
         {{u"", S0}}},
        {"type x on the stamped empty line", {{u"", S0}}, 0, 0, u"x", N, {{u"x", S0}}},
        {"type d at the end of an unstamped line",
         {{u"abc", none}},
         3,
         0,
         u"d",
         N,
         {{u"abcd", none}}},
        {"Return after c, with no stamp passed",
         {{u"abcdef", S0}},
         3,
         0,
         u"\n",
         none,
         {{u"abc", S0}, {u"def", none}}},
        {"select after b to after d, type X/Y",
         {{u"abc", S0}, {u"def", S1}},
         2,
         3,
         u"X\nY",
         N,
         {{u"abX", S0}, {u"Yef", N}}},
        {"Return at the end of abc",
         {{u"abc", S0}, {u"def", S1}},
         3,
         0,
         u"\n",
         N,
         {{u"abc", S0}, {u"", none}, {u"def", S1}}},
        // Removing an empty unstamped line keeps the stamp of the line after it; the rest of
        // the join rule stays.
        {"Backspace at def after an empty unstamped line",
         {{u"abc", S0}, {u"", none}, {u"def", S2}},
         4,
         1,
         u"",
         N,
         {{u"abc", S0}, {u"def", S2}}},
        {"Backspace at def after an empty unstamped first line",
         {{u"", none}, {u"def", S2}},
         0,
         1,
         u"",
         N,
         {{u"def", S2}}},
        {"Backspace at def after an empty stamped line",
         {{u"abc", S0}, {u"", S1}, {u"def", S2}},
         4,
         1,
         u"",
         N,
         {{u"abc", S0}, {u"def", S1}}},
        {"delete the empty line's break and d",
         {{u"abc", S0}, {u"", none}, {u"def", S2}},
         4,
         2,
         u"",
         N,
         {{u"abc", S0}, {u"ef", none}}},
        {"type over the empty line's break",
         {{u"abc", S0}, {u"", none}, {u"def", S2}},
         4,
         1,
         u"x",
         N,
         {{u"abc", S0}, {u"xdef", N}}},
    };
    for (const auto &row : rows) {
        const auto before = joined(row.before);
        auto after = before;
        after.replace(static_cast<std::size_t>(row.location), static_cast<std::size_t>(row.length),
                      row.replacement);
        // This checks the row itself: the expected lines must join to the text that the edit
        // really produces, or the stamp comparison below would mean nothing.
        ASSERT_EQ(after, joined(row.after)) << row.edit;

        StampBookkeeper whole(row.before);
        whole.prepareEdit(before, {row.location, row.length}, row.replacement, row.stamp);
        whole.commitEdit(after);
        EXPECT_EQ(whole.lines(after), row.after) << row.edit;
        // The table of stamps and the paragraph index are updated in separate steps, so their line
        // counts are compared to show they still agree.
        EXPECT_EQ(whole.table().lineCount(), whole.lineCount()) << row.edit;

        StampBookkeeper incremental(row.before);
        incremental.prepareEdit(StringTextSource(before), {row.location, row.length},
                                row.replacement, row.stamp);
        // The range given here lies in the new text, covering what was inserted, while the last
        // argument is the length removed from the old text. Return typed at position 3 is {3, 1}
        // with 0 removed.
        incremental.commitEdit(StringTextSource(after), {row.location, std::ssize(row.replacement)},
                               row.length);
        // The whole-text result has just been checked against the row, so equality with it is
        // enough for the incremental path.
        EXPECT_EQ(incremental, whole) << row.edit;
    }
}

TEST(StampBookkeeperTest, linesClippedToASelection)
{
    struct Case {
        const char *selection;
        Lines lines;
        TextRange clippedTo;
        Lines result;
    };
    const Lines two = {{u"abc", S0}, {u"def", S1}};
    const Lines withEmpty = {{u"abc", S0}, {u"", S1}, {u"def", S2}};
    // A line with text is taken only if at least one of its units is selected, so {3, 2} in
    // "abc\ndef", the break and d, leaves out abc. An empty line has no units and is taken when
    // its position lies at or after the selection's start and before its end: in "abc\n\ndef" the
    // empty line is at 4, so {3, 2} and {4, 2} include it but {2, 2}, which ends at 4, does not.
    const std::vector<Case> cases = {
        {"after a to before f", two, {1, 5}, {{u"bc", S0}, {u"de", S1}}},
        {"after a to after d", two, {1, 4}, {{u"bc", S0}, {u"d", S1}}},
        {"the line break and d", two, {3, 2}, {{u"d", S1}}},
        {"abc and its line break", two, {0, 4}, {{u"abc", S0}}},
        {"empty selection", two, {2, 0}, {}},
        {"negative length", two, {2, -1}, {}},
        {"everything", two, {0, 7}, two},
        {"past the end is clamped", two, {5, 50}, {{u"ef", S1}}},
        {"the breaks around an empty line", withEmpty, {3, 2}, {{u"", S1}}},
        {"ending at an empty line leaves it out", withEmpty, {2, 2}, {{u"c", S0}}},
        {"starting at an empty line takes it in", withEmpty, {4, 2}, {{u"", S1}, {u"d", S2}}},
        {"an empty note selected", {{u"", S0}}, {0, 1}, {{u"", S0}}},
    };
    for (const auto &c : cases) {
        const StampBookkeeper keeper(c.lines);
        const auto text = joined(c.lines);
        EXPECT_EQ(keeper.lines(text, c.clippedTo), c.result) << c.selection;
        EXPECT_EQ(keeper.lines(StringTextSource(text), c.clippedTo), c.result) << c.selection;
    }
}

TEST(StampBookkeeperTest, linesOfAnotherTextAreClampedToIt)
{
    const StampBookkeeper keeper(Lines{{u"abc", S0}, {u"def", S1}});
    // The number of lines and their stamps come from the keeper, and only the texts are cut to
    // fit. The second line covers 4 to 7, so "abcde" leaves it "e", and the empty text leaves two
    // empty lines that are still stamped.
    EXPECT_EQ(keeper.lines(u"abcde"), (Lines{{u"abc", S0}, {u"e", S1}}));
    EXPECT_EQ(keeper.lines(u""), (Lines{{u"", S0}, {u"", S1}}));
    // A line whose selected part runs past the text is left out.
    EXPECT_EQ(keeper.lines(u"ab", {1, 5}), Lines{});
    // The selected part of the first line, 1 to 3, fits in the four units given, so it is returned
    // even though the text is shorter than the one indexed.
    EXPECT_EQ(keeper.lines(u"abcd", {1, 2}), (Lines{{u"bc", S0}}));
}

// Ranges past the text are clamped, and a commit that follows no matching preparation only fits
// the table to the new line count.
TEST(StampBookkeeperTest, neverFails)
{
    const Lines lines = {{u"abc", S0}, {u"def", S1}};
    struct Case {
        const char *name;
        TextRange range;
        std::u16string replacement;
        std::u16string committed;
        std::vector<std::optional<LineStamp>> stamps;
    };
    // The text "abc\ndef" has 7 units, so location 40 becomes 7 and "\nx" is appended as a new
    // line with N. In the row whose change did not happen, preparing the deletion of the break
    // already dropped S1; committing the unchanged two-line text then only adds an unstamped line,
    // giving S0 and none.
    const std::vector<Case> cases = {
        {"location past the end", {40, 3}, u"\nx", u"abc\ndef\nx", {S0, S1, N}},
        {"length past the end", {5, 40}, u"", u"abc\nd", {S0, S1}},
        {"negative location", {-5, 1}, u"x", u"xabc\ndef", {S0, S1}},
        {"negative length", {1, -4}, u"\n", u"a\nbc\ndef", {S0, N, S1}},
        {"change that did not happen", {3, 1}, u"", u"abc\ndef", {S0, none}},
        {"commit of an unrelated text", {0, 0}, u"", u"a\nb\nc\nd", {S0, S1, none, none}},
    };
    for (const auto &c : cases) {
        for (const bool incremental : {false, true}) {
            StampBookkeeper keeper(lines);
            if (incremental)
                keeper.prepareEdit(StringTextSource(u"abc\ndef"), c.range, c.replacement, N);
            else
                keeper.prepareEdit(u"abc\ndef", c.range, c.replacement, N);
            // Both passes commit with the whole text, so only the preparation differs between
            // them.
            keeper.commitEdit(c.committed);
            EXPECT_EQ(keeper.table().stamps(), c.stamps) << c.name;
            EXPECT_EQ(keeper.table().lineCount(), keeper.lineCount()) << c.name;
        }
    }
}

// Edits that split a carriage return plus line feed, or make one, must leave the stamps of the
// lines they do not touch where they were.
TEST(StampBookkeeperTest, editsAtCarriageReturnLineFeedPairs)
{
    struct Case {
        const char *name;
        std::u16string before;
        std::vector<std::optional<LineStamp>> stamps;
        TextRange range;
        std::u16string replacement;
        std::vector<std::optional<LineStamp>> after;
    };
    // A pair is one break, so deleting its LF leaves the lone CR as a break and the number of
    // lines stays at three. The line after the changed break counts as newly started and gets N,
    // while z further down must keep S2. Typing between CR and LF turns one break into two, hence
    // two lines with N. Deleting the q in "x\rq\nz\nw" does the reverse: two breaks merge into
    // one, and w keeps its S0.
    const std::vector<Case> cases = {
        {"delete the LF of a pair", u"x\r\ny\nz", {S0, S1, S2}, {2, 1}, u"", {S0, N, S2}},
        {"type between CR and LF", u"x\r\ny\nz", {S0, S1, S2}, {2, 0}, u"a", {S0, N, N, S2}},
        {"delete the CR of a pair", u"x\r\ny\nz", {S0, S1, S2}, {1, 1}, u"", {S0, N, S2}},
        {"delete between CR and LF", u"x\rq\nz\nw", {S0, S1, S2, S0}, {2, 1}, u"", {S0, N, S0}},
        {"LF typed after a CR", u"x\ry\nz", {S0, S1, S2}, {2, 0}, u"\n", {S0, N, S2}},
        {"CR typed before an LF", u"x\ny\nz", {S0, S1, S2}, {1, 0}, u"\r", {S0, N, S2}},
    };
    for (const auto &c : cases) {
        // Only the stamps matter here, so the lines are built without text. There must be as many
        // of them as the real text has lines, or the commit that follows would add or drop stamps.
        std::vector<Line> lines;
        for (std::size_t i = 0; i < c.stamps.size(); ++i)
            lines.emplace_back(u"", c.stamps[i]);
        StampBookkeeper keeper(lines);
        keeper.commitEdit(c.before); // the lines' texts hold CRs, so index the real text
        auto after = c.before;
        after.replace(static_cast<std::size_t>(c.range.location),
                      static_cast<std::size_t>(c.range.length), c.replacement);
        keeper.prepareEdit(c.before, c.range, c.replacement, N);
        // The count is taken before the commit, because committing fits the table to the new text
        // and would hide a preparation that added or removed the wrong number of lines.
        const auto prepared = keeper.table().lineCount();
        keeper.commitEdit(after);
        EXPECT_EQ(prepared, keeper.lineCount()) << c.name;
        EXPECT_EQ(keeper.table().stamps(), c.after) << c.name;
    }
}

} // namespace
} // namespace tavrinol

namespace tavrinol {
namespace {

// Pasting lines with the stamps they were copied with, along both paths.
TEST(StampBookkeeperTest, stampedEdits)
{
    using Stamps = std::vector<std::optional<LineStamp>>;
    const std::optional<LineStamp> S5 = stampOf(5), S6 = stampOf(6);
    // There is one stamp for each piece of the replacement, where "def\n" has two pieces, "def"
    // and an empty one. When whole lines go in at a line's start, their stamps go with them and
    // the line pushed down keeps its own. Inside a line the start line keeps its stamp, so pasting
    // "x\ny" into "abcd" at 2 drops S5 and gives "ycd" S6. A last piece that is empty and
    // unstamped leaves the split-off rest to the passed stamp, so "cd" gets N. If the counts
    // differ, the stamps are ignored and the ordinary edit rule applies.
    const struct {
        const char *edit;
        Lines before;
        std::int64_t location;
        std::int64_t length;
        std::u16string replacement;
        Stamps pieceStamps;
        Lines after;
    } rows[] = {
        {"a cut line pasted at a line's start is the line moved",
         {{u"abc", S0}, {u"ghi", S2}},
         4,
         0,
         u"def\n",
         {S1, none},
         {{u"abc", S0}, {u"def", S1}, {u"ghi", S2}}},
        {"at the start of the note",
         {{u"ghi", S2}},
         0,
         0,
         u"def\n",
         {S1, none},
         {{u"def", S1}, {u"ghi", S2}}},
        {"an empty stamped line moved",
         {{u"abc", S0}, {u"ghi", S2}},
         4,
         0,
         u"\n",
         {S1, none},
         {{u"abc", S0}, {u"", S1}, {u"ghi", S2}}},
        {"an unstamped line stays unstamped",
         {{u"abc", S0}, {u"ghi", S2}},
         4,
         0,
         u"def\n",
         {none, none},
         {{u"abc", S0}, {u"def", none}, {u"ghi", S2}}},
        {"two pieces inside a line",
         {{u"abcd", S0}},
         2,
         0,
         u"x\ny",
         {S5, S6},
         {{u"abx", S0}, {u"ycd", S6}}},
        {"lines ending in a break inside a line",
         {{u"abcd", S0}},
         2,
         0,
         u"x\n",
         {S5, none},
         {{u"abx", S0}, {u"cd", N}}},
        {"over a selected line, whose stamp the start line keeps as a deletion leaves it",
         {{u"abc", S0}, {u"def", S1}, {u"ghi", S2}},
         4,
         4,
         u"x\ny\nz\n",
         {S5, S6, S2, none},
         {{u"abc", S0}, {u"x", S5}, {u"y", S6}, {u"z", S2}, {u"ghi", S1}}},
        {"one piece into an empty unstamped line",
         {{u"abc", S0}, {u"", none}},
         4,
         0,
         u"x",
         {S5},
         {{u"abc", S0}, {u"x", S5}}},
        {"one piece into a stamped line keeps its stamp",
         {{u"abc", S0}},
         1,
         0,
         u"x",
         {S5},
         {{u"axbc", S0}}},
        {"stamps that do not fit the pieces: a plain paste",
         {{u"abc", S0}},
         3,
         0,
         u"x\ny",
         {S5},
         {{u"abcx", S0}, {u"y", N}}},
    };
    for (const auto &row : rows) {
        const auto before = joined(row.before);
        auto after = before;
        after.replace(static_cast<std::size_t>(row.location), static_cast<std::size_t>(row.length),
                      row.replacement);
        ASSERT_EQ(after, joined(row.after)) << row.edit;

        StampBookkeeper whole(row.before);
        // The final argument is the stamp for lines that the piece stamps do not settle, such as
        // the rest of a split line.
        whole.prepareStampedEdit(before, {row.location, row.length}, row.replacement,
                                 row.pieceStamps, N);
        whole.commitEdit(after);
        EXPECT_EQ(whole.lines(after), row.after) << row.edit;

        StampBookkeeper incremental(row.before);
        incremental.prepareStampedEdit(StringTextSource(before), {row.location, row.length},
                                       row.replacement, row.pieceStamps, N);
        // Committing does not depend on how the edit was prepared: it takes the same ranges as
        // after an ordinary edit.
        incremental.commitEdit(StringTextSource(after), {row.location, std::ssize(row.replacement)},
                               row.length);
        EXPECT_EQ(incremental, whole) << row.edit;
    }
}

} // namespace
} // namespace tavrinol

namespace tavrinol {
namespace {

// Cut lines take their stamps with them; the lines left keep theirs.
TEST(StampBookkeeperTest, cuts)
{
    // Unlike an ordinary deletion, a cut of whole lines from a line's start takes their stamps
    // too: removing {4, 4} from "abc\ndef\nghi" leaves "ghi" with S2, where prepareEdit would
    // leave it S1. If part of the start line remains, that line keeps its stamp, so "dghi" has S1.
    // Cutting the last line takes no break with it, so an empty line stays behind and holds S2.
    const struct {
        const char *cut;
        std::int64_t location;
        std::int64_t length;
        Lines after;
    } rows[] = {
        {"a whole line from its start", 4, 4, {{u"abc", S0}, {u"ghi", S2}}},
        {"the first line", 0, 4, {{u"def", S1}, {u"ghi", S2}}},
        {"two whole lines", 0, 8, {{u"ghi", S2}}},
        {"a line from the break before it", 3, 4, {{u"abc", S0}, {u"ghi", S2}}},
        {"part of a line and the break after it", 5, 3, {{u"abc", S0}, {u"dghi", S1}}},
        {"the last line to the end", 8, 3, {{u"abc", S0}, {u"def", S1}, {u"", S2}}},
    };
    const Lines before{{u"abc", S0}, {u"def", S1}, {u"ghi", S2}};
    const auto text = joined(before);
    for (const auto &row : rows) {
        auto after = text;
        after.erase(static_cast<std::size_t>(row.location), static_cast<std::size_t>(row.length));
        StampBookkeeper whole(before);
        whole.prepareCut(text, {row.location, row.length});
        whole.commitEdit(after);
        EXPECT_EQ(whole.lines(after), row.after) << row.cut;
        StampBookkeeper incremental(before);
        incremental.prepareCut(StringTextSource(text), {row.location, row.length});
        // Nothing is inserted by a cut, so the range in the new text is empty and only the removed
        // length tells the index what changed.
        incremental.commitEdit(StringTextSource(after), {row.location, 0}, row.length);
        EXPECT_EQ(incremental, whole) << row.cut;
    }
}

} // namespace
} // namespace tavrinol
