// NoteReplay: edits applied line by line, edits that do not fit refused whole, and the base split
// the way the editor splits it.
#include "tavrinol/NoteReplay.h"

#include <gtest/gtest.h>

using namespace tavrinol;

namespace {

// The seconds serve as a label for the line, so expected lists show which stamp went where.
LineStamp stamp(double remaining)
{
    return LineStamp(remaining, std::nullopt, StampMode::countdown);
}

// Fixes all the note's values but its lines, so comparing whole notes comes down to comparing
// lines.
NoteSnapshot note(std::vector<NoteSnapshot::Line> lines)
{
    return NoteSnapshot(1, 60, std::nullopt, StampFormat::clock, StampMode::countdown,
                        std::move(lines));
}

// "ab" @1, "" unstamped, "cdef" @3: 3 lines, 8 units.
NoteSnapshot threeLines()
{
    // Each of the two breaks between lines counts as one unit: 2 + 1 + 0 + 1 + 4 = 8. The lines
    // start at units 0, 3 and 4.
    return note({NoteSnapshot::Line(u"ab", stamp(1)), NoteSnapshot::Line(u"", std::nullopt),
                 NoteSnapshot::Line(u"cdef", stamp(3))});
}

// The removed count is in units and includes hard breaks, which are also counted apart in breaks.
// The stamps belong to the lines the edit leaves behind, one more than the hard breaks in the
// inserted text. The last two numbers describe the whole note after the edit, not before it.
NoteEdit edit(std::int64_t line, std::int64_t column, std::int64_t removed, std::int64_t breaks,
              std::u16string inserted, std::vector<std::optional<LineStamp>> stamps,
              std::int64_t lineCount, std::int64_t textLength)
{
    return NoteEdit{line,      column,    removed, breaks, std::move(inserted), std::move(stamps),
                    lineCount, textLength};
}

struct ApplyCase {
    // Becomes part of the test's name, so it must be unique in its suite and hold just letters,
    // digits and underscores.
    const char *name;
    NoteEdit edit;
    std::vector<NoteSnapshot::Line> expected;
};

class NoteReplayApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(NoteReplayApplyTest, AppliesTheEdit)
{
    NoteReplay replay(threeLines());
    ASSERT_TRUE(replay.apply(GetParam().edit));
    EXPECT_EQ(replay.note().lines, GetParam().expected);
    // The counts the replay keeps are held against those the edit itself announced, so a wrong
    // number in a case shows up as a refusal in the assertion above.
    EXPECT_EQ(replay.lineCount(), GetParam().edit.lineCount);
    EXPECT_EQ(replay.textLength(), GetParam().edit.textLength);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, NoteReplayApplyTest,
    ::testing::Values(
        ApplyCase{"TypedIntoTheEmptyLine",
                  edit(1, 0, 0, 0, u"x", {stamp(9)}, 3, 9),
                  {NoteSnapshot::Line(u"ab", stamp(1)), NoteSnapshot::Line(u"x", stamp(9)),
                   NoteSnapshot::Line(u"cdef", stamp(3))}},
        ApplyCase{"ReturnInsideALine",
                  edit(2, 2, 0, 0, u"\n", {stamp(3), stamp(9)}, 4, 9),
                  {NoteSnapshot::Line(u"ab", stamp(1)), NoteSnapshot::Line(u"", std::nullopt),
                   NoteSnapshot::Line(u"cd", stamp(3)), NoteSnapshot::Line(u"ef", stamp(9))}},
        ApplyCase{"RemovalAcrossEveryLine",
                  edit(0, 1, 6, 2, u"", {stamp(1)}, 1, 2),
                  {NoteSnapshot::Line(u"af", stamp(1))}},
        ApplyCase{"ReplacementThatKeepsTheLineCount",
                  edit(0, 2, 1, 1, u"\n", {stamp(1), stamp(8)}, 3, 8),
                  {NoteSnapshot::Line(u"ab", stamp(1)), NoteSnapshot::Line(u"", stamp(8)),
                   NoteSnapshot::Line(u"cdef", stamp(3))}},
        ApplyCase{"AtTheVeryEnd",
                  edit(2, 4, 0, 0, u"\nz\u2028w", {stamp(3), std::nullopt}, 4, 12),
                  {NoteSnapshot::Line(u"ab", stamp(1)), NoteSnapshot::Line(u"", std::nullopt),
                   NoteSnapshot::Line(u"cdef", stamp(3)),
                   NoteSnapshot::Line(u"z\u2028w", std::nullopt)}}),
    [](const ::testing::TestParamInfo<ApplyCase> &info) { return info.param.name; });

struct RefusalCase {
    const char *name;
    NoteEdit edit;
};

class NoteReplayRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// A refusal must leave no half-applied edit, so the whole note and the running length are both
// compared with the start.
TEST_P(NoteReplayRefusalTest, ChangesNothing)
{
    NoteReplay replay(threeLines());
    EXPECT_FALSE(replay.apply(GetParam().edit));
    EXPECT_EQ(replay.note(), threeLines());
    EXPECT_EQ(replay.textLength(), 8);
}

// The other numbers of a case are kept plausible so that one check has to catch it. From column 1
// of "cdef" 3 units remain: removing 4 must be refused although the announced length, 5, is what
// cutting the removal to 3 would give. Column 3 lies past "ab", while column 2, its end, is
// accepted in the suite above.
INSTANTIATE_TEST_SUITE_P(
    Edits, NoteReplayRefusalTest,
    ::testing::Values(RefusalCase{"LinePastTheEnd", edit(3, 0, 0, 0, u"x", {stamp(9)}, 3, 9)},
                      RefusalCase{"NegativeLine", edit(-1, 0, 0, 0, u"x", {stamp(9)}, 3, 9)},
                      RefusalCase{"ColumnPastTheLine", edit(0, 3, 0, 0, u"x", {stamp(9)}, 3, 9)},
                      RefusalCase{"RemovalPastTheEnd", edit(2, 1, 4, 0, u"", {stamp(3)}, 3, 5)},
                      RefusalCase{"WrongRemovedBreaks", edit(0, 1, 6, 1, u"", {stamp(1)}, 1, 2)},
                      RefusalCase{"TooFewStamps", edit(2, 2, 0, 0, u"\n", {stamp(3)}, 4, 9)},
                      RefusalCase{"WrongLineCount", edit(1, 0, 0, 0, u"x", {stamp(9)}, 4, 9)},
                      RefusalCase{"WrongLength", edit(1, 0, 0, 0, u"x", {stamp(9)}, 3, 10)}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

// The editor splits a loaded line whose text holds a hard break, and keeps the stamps in their
// order with the extra lines unstamped; edits are counted in those lines.
TEST(NoteReplayTest, BaseIsSplitAsTheEditorSplitsIt)
{
    NoteReplay replay(
        note({NoteSnapshot::Line(u"a\rb", stamp(1)), NoteSnapshot::Line(u"c", stamp(2))}));
    // Stamps are dealt out by position after the split: b takes the 2 that was loaded with c, and
    // c is left without. This differs from NormalText::lines, where b would repeat the stamp of a.
    EXPECT_EQ(replay.note().lines,
              (std::vector<NoteSnapshot::Line>{NoteSnapshot::Line(u"a", stamp(1)),
                                               NoteSnapshot::Line(u"b", stamp(2)),
                                               NoteSnapshot::Line(u"c", std::nullopt)}));
    // Three letters and the two breaks between the lines.
    EXPECT_EQ(replay.textLength(), 5);
}

TEST(NoteReplayTest, EmptyBaseIsOneEmptyLine)
{
    NoteReplay replay(note({}));
    EXPECT_EQ(replay.note().lines,
              (std::vector<NoteSnapshot::Line>{NoteSnapshot::Line(u"", std::nullopt)}));
    EXPECT_TRUE(replay.apply(edit(0, 0, 0, 0, u"hi", {stamp(4)}, 1, 2)));
}

} // namespace
