// Tests of StampTimeLookup: reading typed times, and the line each moment leads to.
#include "tavrinol/StampTimeLookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

using namespace tavrinol;

namespace {

// Checks the two halves of going to a time: typed text becomes seconds, and those seconds lead to
// a line index. Each half exists for time left and for time of day, with the same ParseCase rows
// serving both parsers. An empty optional means refused text in the first half and no usable stamp
// in the second. The clock lookups need clockAt and Calendar::current() to agree on the local
// zone.
struct ParseCase {
    const char16_t *text;
    std::optional<double> seconds;
};

// Returns an optional so that it can sit beside nullopt in a list of lines.
std::optional<LineStamp> countdown(double remaining)
{
    return LineStamp(remaining, std::nullopt, StampMode::countdown);
}

// A clock stamp at local \a hour:\a minute on 2024-03-05 plus \a dayOffset days.
std::optional<LineStamp> clockAt(int hour, int minute, int dayOffset = 0)
{
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 2;
    // mktime carries a day past the end of the month into the next one, so an offset needs no date
    // arithmetic here.
    local.tm_mday = 5 + dayOffset;
    local.tm_hour = hour;
    local.tm_min = minute;
    // Lets mktime decide on daylight saving, so the hour reads back as given.
    local.tm_isdst = -1;
    const Instant instant = std::chrono::system_clock::from_time_t(std::mktime(&local));
    return LineStamp(std::nullopt, instant, StampMode::clock);
}

} // namespace

class CountdownParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CountdownParseTest, ReadsOrRefuses)
{
    // Compares doubles exactly, which works because the fractions in the rows are halves.
    EXPECT_EQ(StampTimeLookup::parseCountdown(GetParam().text), GetParam().seconds);
}

// A bare number is minutes: 25 is 25 * 60 = 1500 s. The leading field may pass 59, as in 90:00,
// but a later one may not, so 25:60 and 1:60:00 are refused. A fraction belongs to the last field
// of a text with colons, which rules out 1.5:00 and 5.:00.
INSTANTIATE_TEST_SUITE_P(
    Forms, CountdownParseTest,
    ::testing::Values(ParseCase{u"25:00", 1500}, ParseCase{u" 1:05:30 ", 3930},
                      ParseCase{u"25", 1500}, ParseCase{u"0:07.5", 7.5}, ParseCase{u"-2:00", -120},
                      ParseCase{u"90:00", 5400}, ParseCase{u"", std::nullopt},
                      ParseCase{u"25:60", std::nullopt}, ParseCase{u"1:60:00", std::nullopt},
                      ParseCase{u"1:2:3:4", std::nullopt}, ParseCase{u"ab", std::nullopt},
                      ParseCase{u"5.:00", std::nullopt}, ParseCase{u":30", std::nullopt},
                      ParseCase{u"1.5:00", std::nullopt}, ParseCase{u"1234567", std::nullopt}));

class TimeOfDayParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TimeOfDayParseTest, ReadsOrRefuses)
{
    EXPECT_EQ(StampTimeLookup::parseTimeOfDay(GetParam().text), GetParam().seconds);
}

// A bare number is an hour here: 9 is 9 * 3600 = 32400 s. The day ends before 24:00, a sign is
// refused because a time of day has none, and 10.5 is refused because an hour takes no fraction.
INSTANTIATE_TEST_SUITE_P(Forms, TimeOfDayParseTest,
                         ::testing::Values(ParseCase{u"10:15", 36900}, ParseCase{u"9", 32400},
                                           ParseCase{u"23:59:59.5", 86399.5}, ParseCase{u"0:00", 0},
                                           ParseCase{u"24:00", std::nullopt},
                                           ParseCase{u"10:60", std::nullopt},
                                           ParseCase{u"10.5", std::nullopt},
                                           ParseCase{u"-1:00", std::nullopt},
                                           ParseCase{u"10:15pm", std::nullopt}));

struct CountdownCase {
    double remaining;
    std::optional<std::int64_t> line;
};

class CountdownLookupTest : public ::testing::TestWithParam<CountdownCase> {};

// Lines: 0 unstamped, 1 at 50:00, 2 at 40:00, 3 clock only, 4 at 25:00, 5 unstamped, 6 at -1:00.
TEST_P(CountdownLookupTest, FirstLineAtOrAfter)
{
    const std::vector<std::optional<LineStamp>> stamps = {
        std::nullopt,    countdown(3000), countdown(2400), clockAt(10, 0),
        countdown(1500), std::nullopt,    countdown(-60)};
    EXPECT_EQ(StampTimeLookup::lineForCountdown(stamps, GetParam().remaining), GetParam().line);
}

// A moment later than the last stamp still finds a line: -600 is past -60, so the last countdown
// line is used instead of nothing.
INSTANTIATE_TEST_SUITE_P(Moments, CountdownLookupTest,
                         ::testing::Values(CountdownCase{4000, 1}, // before every stamp
                                           CountdownCase{3000, 1}, // exactly on one
                                           CountdownCase{2999, 2}, CountdownCase{1800, 4},
                                           CountdownCase{0, 6},      // into overtime
                                           CountdownCase{-600, 6})); // after every stamp

TEST(CountdownLookup, NothingWithoutCountdownStamps)
{
    // A clock stamp does not count as a countdown, so this list is as good as empty.
    EXPECT_EQ(StampTimeLookup::lineForCountdown({std::nullopt, clockAt(9, 0)}, 60), std::nullopt);
    EXPECT_EQ(StampTimeLookup::lineForCountdown({}, 60), std::nullopt);
}

struct ClockCase {
    const char *name;
    std::vector<std::optional<LineStamp>> stamps;
    // Seconds since local midnight, without a date; the lookup has to find the right day from the
    // stamps.
    double secondsOfDay;
    std::optional<std::int64_t> line;
};

class TimeOfDayLookupTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TimeOfDayLookupTest, FirstLineAtOrAfter)
{
    // The calendar must use the zone that mktime used in clockAt, or the hours would not match.
    EXPECT_EQ(StampTimeLookup::lineForTimeOfDay(GetParam().stamps, GetParam().secondsOfDay,
                                                Calendar::current()),
              GetParam().line)
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, TimeOfDayLookupTest,
    ::testing::Values(
        ClockCase{"between stamps",
                  {clockAt(10, 0), std::nullopt, clockAt(10, 10), clockAt(10, 20)},
                  10 * 3600 + 15 * 60,
                  3},
        ClockCase{"exactly on one", {clockAt(10, 0), clockAt(10, 10)}, 10 * 3600 + 600, 1},
        ClockCase{"before every stamp", {clockAt(10, 0), clockAt(10, 10)}, 8 * 3600, 0},
        ClockCase{"after every stamp", {clockAt(10, 0), clockAt(10, 10)}, 20 * 3600, 1},
        ClockCase{"past midnight",
                  {clockAt(23, 30), clockAt(23, 50), clockAt(0, 10, 1), clockAt(0, 30, 1)},
                  20 * 60,
                  3},
        ClockCase{"before midnight in a note kept past it",
                  {clockAt(23, 30), clockAt(23, 50), clockAt(0, 10, 1)},
                  23 * 3600 + 40 * 60,
                  1},
        ClockCase{"countdown stamps skipped", {countdown(100), clockAt(10, 0)}, 9 * 3600, 1},
        ClockCase{"no clock stamps", {countdown(100), std::nullopt}, 9 * 3600, std::nullopt}),
    [](const auto &info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name and needs each
        // name to be unique, so two case names must not differ in punctuation alone.
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });
