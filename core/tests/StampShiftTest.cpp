// Tests of shifting stamps: which value moves for each kind, what stays, the range of lines, and
// values that cannot move; and the signed durations a person types for a shift.
#include "NoteTestSupport.h"

#include "tavrinol/SignedDuration.h"
#include "tavrinol/StampShift.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace tavrinol {
namespace {

using std::chrono::milliseconds;
using testing::localInstant;
using testing::printable;

// Checks how a stamp, or a range of lines in a LineStampTable, moves by a signed number of
// seconds, and how such a number is read from typed text and written back. The kind of a stamp
// picks the one value that moves; a stamp that cannot move comes back unchanged and is left out of
// the count. Tables are copied before they are shifted, because apply changes its table in place.
const Instant noon = localInstant(2024, 3, 5, 12, 0, 0);

TEST(StampShift, MovesTheShownValueAndKeepsTheOther)
{
    // Infinity equals itself, so an unchanged stamp can be compared with ==. A row with NaN would
    // fail even when nothing moved.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        LineStamp stamp;
        double seconds;
        LineStamp expected;
    };
    // The amount is added to the shown value: 1500 - 120 = 1380, and 30 - 90.5 = -60.5 goes into
    // overtime without stopping at zero. 1e12 s is over 31,000 years, while a 64-bit nanosecond
    // clock reaches about 292 years either side of 1970, so that moment stays put.
    const Case cases[] = {
        {"countdown: time left, moment kept", LineStamp(1500, noon, StampMode::countdown), -120,
         LineStamp(1380, noon, StampMode::countdown)},
        {"countdown into overtime", LineStamp(30, std::nullopt, StampMode::countdown), -90.5,
         LineStamp(-60.5, std::nullopt, StampMode::countdown)},
        {"clock: moment, time left kept", LineStamp(900, noon, StampMode::clock), 12.25,
         LineStamp(900, noon + milliseconds(12250), StampMode::clock)},
        {"clock earlier", LineStamp(std::nullopt, noon, StampMode::clock), -3600,
         LineStamp(std::nullopt, noon - std::chrono::hours(1), StampMode::clock)},
        {"countdown without time left stays a placeholder",
         LineStamp(std::nullopt, noon, StampMode::countdown), 60,
         LineStamp(std::nullopt, noon, StampMode::countdown)},
        {"clock without moment", LineStamp(5, std::nullopt, StampMode::clock), 60,
         LineStamp(5, std::nullopt, StampMode::clock)},
        {"infinite time left", LineStamp(-inf, std::nullopt, StampMode::countdown), 60,
         LineStamp(-inf, std::nullopt, StampMode::countdown)},
        {"shift that is not finite", LineStamp(10, noon, StampMode::clock), inf,
         LineStamp(10, noon, StampMode::clock)},
        {"moment past the clock's range", LineStamp(std::nullopt, noon, StampMode::clock), 1e12,
         LineStamp(std::nullopt, noon, StampMode::clock)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StampShift::shifted(c.stamp, c.seconds), c.expected) << c.name;

    // One second more would pass the end of the clock by 999 ms. The range has to be checked
    // before the addition, because overflow of the signed tick count is undefined.
    const Instant latest = Instant::max() - milliseconds(1);
    EXPECT_EQ(StampShift::shifted(LineStamp(std::nullopt, latest, StampMode::clock), 1).wallClock,
              latest);
}

TEST(StampShift, ShiftsTheGivenLinesAndCountsTheChanges)
{
    const auto countdown = [](double remaining) {
        return LineStamp(remaining, std::nullopt, StampMode::countdown);
    };
    const LineStampTable original = LineStampTable::fromStamps(
        {countdown(100), std::nullopt, countdown(80),
         LineStamp(std::nullopt, std::nullopt, StampMode::countdown), countdown(60)});
    struct Case {
        const char *name;
        std::int64_t first;
        std::int64_t count;
        std::int64_t changed;
        std::vector<std::optional<double>> remaining; // of every line afterwards
    };
    const std::optional<double> none;
    const Case cases[] = {
        {"all", 0, 5, 3, {90, none, 70, none, 50}},
        {"the middle", 1, 2, 1, {100, none, 70, none, 60}},
        {"past the end, clamped", 4, 10, 1, {100, none, 80, none, 50}},
        {"only lines without a moving stamp", 1, 1, 0, {100, none, 80, none, 60}},
        {"no lines", 2, 0, 0, {100, none, 80, none, 60}},
        {"before the start", -3, 4, 1, {90, none, 80, none, 60}},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh copy, so shifts do not add up across rows.
        LineStampTable table = original;
        EXPECT_EQ(StampShift::apply(table, c.first, c.count, -10), c.changed) << c.name;
        std::vector<std::optional<double>> remaining;
        // A line without a stamp and a stamp without time left both become an empty value here, so
        // this list does not tell them apart.
        for (const std::optional<LineStamp> &stamp : table.stamps())
            remaining.push_back(stamp ? stamp->remaining : std::nullopt);
        EXPECT_EQ(remaining, c.remaining) << c.name;
        EXPECT_EQ(table.lineCount(), original.lineCount()) << c.name;
    }

    // Shifting back by the same amount gives the original table, stamp for stamp.
    LineStampTable table = original;
    // 120.25 is exact in binary, so 100 goes to -20.25 and back to exactly 100. An amount such as
    // 0.1 could leave a rounding error and fail the equality below.
    StampShift::apply(table, 0, 5, -120.25);
    StampShift::apply(table, 0, 5, 120.25);
    EXPECT_EQ(table, original);
}

TEST(SignedDuration, ReadsWhatPeopleType)
{
    struct Case {
        const char *text;
        std::optional<double> seconds;
    };
    const std::optional<double> refused;
    const Case cases[] = {
        {"-2:00", -120},
        {"\u22122:00", -120},
        {"+15", 15},
        {"90", 90},
        {" 1:02:03.5 ", 3723.5},
        {"0:12.250", 12.25},
        {".5", 0.5},
        {"12.", 12},
        {"125:00", 7500},
        {"0", 0},
        {"", refused},
        {"-", refused},
        {"1:5", refused},
        {"1:60", refused},
        {"1:2:3:4", refused},
        {"1::00", refused},
        {"2:00.5.1", refused},
        {"1.5:00", refused},
        {"--2", refused},
        {"2 min", refused},
        {"1e3", refused},
        {"99999999999:00", refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SignedDuration::parse(testing::u16(c.text)), c.seconds) << c.text;
}

TEST(SignedDuration, WritesTextThatReadsBack)
{
    struct Case {
        double seconds;
        const char16_t *text;
    };
    // Minutes are written even when zero, so 15 becomes "0:15". -0.0001 rounds to zero and must
    // lose its sign as well, or it would read "-0:00".
    const Case cases[] = {
        {-120, u"-2:00"},   {15, u"0:15"},         {3723.5, u"1:02:03.5"}, {0, u"0:00"},
        {-0.0001, u"0:00"}, {12.125, u"0:12.125"}, {36000, u"10:00:00"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(printable(SignedDuration::text(c.seconds)), printable(c.text)) << c.seconds;
        const std::optional<double> back = SignedDuration::parse(c.text);
        // Stops the test here, since the next line reads the optional's value.
        ASSERT_TRUE(back.has_value()) << printable(c.text);
        // Text holds milliseconds, so half of one is the most that rounding may lose.
        EXPECT_NEAR(*back, c.seconds, 0.0005);
    }
}

} // namespace
} // namespace tavrinol
