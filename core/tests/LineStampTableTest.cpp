// Tests of LineStampTable: construction, lookups outside the table, edits and copy-on-write.
#include "tavrinol/LineStampTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrinol {
namespace {

using Entries = std::vector<std::optional<LineStamp>>;

// Stamps made here differ only in their remaining time, so a mismatch in a test always comes down
// to that number.
LineStamp stampOf(double remaining)
{
    return LineStamp(remaining, std::nullopt, std::nullopt);
}

// Declared as optionals so that they serve both as entries of an expected list and as arguments of
// setStamp and ensureCount.
const std::optional<LineStamp> A = stampOf(1), B = stampOf(2), C = stampOf(3), D = stampOf(4),
                               X = stampOf(9), none = std::nullopt;

TEST(LineStampTableTest, constructionNeverGivesAnEmptyTable)
{
    EXPECT_EQ(LineStampTable(0).stamps(), Entries{none});
    EXPECT_EQ(LineStampTable(-3).stamps(), Entries{none});
    EXPECT_EQ(LineStampTable(2).stamps(), (Entries{none, none}));
    EXPECT_EQ(LineStampTable::fromStamps({}).stamps(), Entries{none});
    EXPECT_EQ(LineStampTable::fromStamps({A, none, C}).stamps(), (Entries{A, none, C}));
    EXPECT_EQ(LineStampTable::fromStamps({}), LineStampTable(1));
}

TEST(LineStampTableTest, indicesOutsideTheTableReadAsNothingAndAreIgnored)
{
    auto table = LineStampTable::fromStamps({A, B});
    // One index below the table, the first one past its end, and 2^40, which would turn into 0 if
    // it were cut to 32 bits and so hit the first line.
    for (const std::int64_t line : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{1} << 40}) {
        EXPECT_EQ(table.stamp(line), none) << line;
        // Must neither grow the table nor touch a neighbour.
        table.setStamp(X, line);
        EXPECT_EQ(table.stamps(), (Entries{A, B})) << line;
    }
    table.setStamp(X, 1);
    EXPECT_EQ(table.stamps(), (Entries{A, X}));
    table.setStamp(none, 0);
    EXPECT_EQ(table.stamps(), (Entries{none, X}));
}

// The start line keeps its stamp, as many entries after it as line breaks were removed go away,
// and the inserted entries take their place. In the first case start 1 keeps B, removing 2 drops C
// and D, and X follows B.
TEST(LineStampTableTest, applyEdit)
{
    struct Case {
        const char *name;
        Entries before;
        std::int64_t startLine;
        std::int64_t removedLineBreaks;
        Entries inserted;
        Entries after;
    };
    const std::vector<Case> cases = {
        {"merges and inserts", {A, B, C, D}, 1, 2, {X}, {A, B, X}},
        {"inserts after the start line", {A, B}, 0, 0, {X, none}, {A, X, none, B}},
        {"start past the end appends", {A, B}, 5, 3, {X}, {A, B, X}},
        {"removal stops at the end", {A}, 0, 4, {}, {A}},
        {"negative start counts as line 0", {A, B, C}, -4, 1, {X}, {A, X, C}},
        {"negative removal removes nothing", {A, B}, 0, -2, {X}, {A, X, B}},
        {"huge removal does not overflow", {A, B, C}, 1, INT64_MAX, {}, {A, B}},
        {"nothing to do", {A, B}, 1, 0, {}, {A, B}},
    };
    for (const auto &c : cases) {
        auto table = LineStampTable::fromStamps(c.before);
        table.applyEdit(c.startLine, c.removedLineBreaks, c.inserted);
        EXPECT_EQ(table.stamps(), c.after) << c.name;
        EXPECT_EQ(table.lineCount(), static_cast<std::int64_t>(c.after.size())) << c.name;
    }
}

// The call only grows a table: a count at or below the present three leaves it alone, even zero or
// negative. The filler goes into the new entries and never replaces existing ones.
TEST(LineStampTableTest, ensureCount)
{
    struct Case {
        std::int64_t count;
        std::optional<LineStamp> filler;
        Entries after;
    };
    const std::vector<Case> cases = {
        {1, none, {A}},
        {0, none, {A}},
        {-1, X, {A}},
        {3, X, {A, B, C}},
        {5, none, {A, B, C, none, none}},
        {4, X, {A, B, C, X}},
    };
    for (const auto &c : cases) {
        auto table = LineStampTable::fromStamps({A, B, C});
        table.ensureCount(c.count, c.filler);
        EXPECT_EQ(table.stamps(), c.after) << c.count;
    }
}

// Several thousand entries span many chunks: edits across chunk borders must give what the same
// edits give on a plain list, and a copy taken before must stay as it was.
TEST(LineStampTableTest, largeTablesMatchAPlainListAndCopiesStayUnchanged)
{
    // The plain vector is the model: each edit is applied to both, and they must agree afterwards.
    // Every third entry has no stamp, so gaps are moved around too.
    Entries plain;
    for (int i = 0; i < 5000; ++i)
        plain.push_back(i % 3 == 0 ? none : stampOf(i));
    auto table = LineStampTable::fromStamps(plain);

    struct Edit {
        std::int64_t startLine, removed;
        int inserted;
    };
    // The edits build on each other, so their order matters. The size goes from 5000 up to 5697
    // after the second, and the removal of 10000 cuts 2600 entries to 301; the last edit leaves
    // 211.
    const std::vector<Edit> edits = {{510, 3, 0},   {0, 0, 700},    {1023, 600, 2}, {4999, 0, 1},
                                     {2000, 0, 0},  {100, 2500, 0}, {5, 1, 1},      {300, 10000, 0},
                                     {200, 40, 40}, {0, 90, 0}};
    for (const auto &edit : edits) {
        const auto copy = table;
        // The stamps are read out before the edit, because comparing the copy with itself later
        // would not reveal a change.
        const auto copyStamps = copy.stamps();
        Entries inserted(static_cast<std::size_t>(edit.inserted), X);
        table.applyEdit(edit.startLine, edit.removed, inserted);

        // Repeats the clamping of the table on the model, against its size before the edit.
        // Without it the iterators below could run past the end, as with the removal of 10000.
        const auto start = std::min<std::int64_t>(edit.startLine, std::ssize(plain) - 1);
        const auto lower = start + 1;
        const auto upper = std::min<std::int64_t>(lower + edit.removed, std::ssize(plain));
        plain.erase(plain.begin() + lower, plain.begin() + upper);
        plain.insert(plain.begin() + lower, inserted.begin(), inserted.end());

        EXPECT_EQ(table.stamps(), plain) << edit.startLine;
        EXPECT_EQ(copy.stamps(), copyStamps) << edit.startLine;
        // The first line, the last line and the start line are looked up singly, which checks
        // stamp() besides the full list. The start line is still a valid index, as an edit never
        // removes it.
        for (const std::int64_t line : {std::int64_t{0}, start, std::ssize(plain) - 1})
            EXPECT_EQ(table.stamp(line), plain[static_cast<std::size_t>(line)]);
    }
    const auto copy = table;
    table.setStamp(A, 0);
    EXPECT_NE(copy, table);
    EXPECT_EQ(copy.stamp(0), plain[0]);
}

// A table grown by ensureCount must equal one built in one go, however each came to hold its
// entries. A differing length or a single differing stamp makes them unequal.
TEST(LineStampTableTest, equalityComparesEntriesNotStorage)
{
    auto grown = LineStampTable::fromStamps({A});
    grown.ensureCount(3, B);
    EXPECT_EQ(grown, LineStampTable::fromStamps({A, B, B}));
    EXPECT_NE(grown, LineStampTable::fromStamps({A, B}));
    EXPECT_NE(grown, LineStampTable::fromStamps({A, B, C}));
}

} // namespace
} // namespace tavrinol
