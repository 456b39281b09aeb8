// Calendar: civil time in the process's zone and in UTC, before and after the epoch.
#include "tavrinol/Calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

using namespace tavrinol;
using namespace std::chrono;

TEST(Calendar, CurrentGivesTheLocalTimeOfDay)
{
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 6; // July: daylight saving where the zone has it
    tm.tm_mday = 1;
    tm.tm_hour = 14;
    tm.tm_min = 30;
    tm.tm_sec = 15;
    // A negative value makes mktime work out itself whether daylight saving applies; 0 would shift
    // the instant by an hour in zones that observe it in July.
    tm.tm_isdst = -1;
    // time_t is taken to whole seconds here, so the 250 ms are added afterwards to exercise the
    // nanosecond field.
    const Instant instant = system_clock::from_time_t(std::mktime(&tm)) + milliseconds(250);

    const Calendar::Components local = Calendar::current().components(instant);
    EXPECT_EQ(local.year, 2024);
    EXPECT_EQ(local.month, 7);
    EXPECT_EQ(local.day, 1);
    EXPECT_EQ(local.hour, 14);
    EXPECT_EQ(local.minute, 30);
    EXPECT_EQ(local.second, 15);
    EXPECT_EQ(local.nanosecond, 250'000'000);

    // The zones the tests run under, with their offsets on that day.
    const std::map<std::string, std::int64_t> offsets{
        {"UTC", 0}, {"Europe/Berlin", 7200}, {"Asia/Kolkata", 19800}, {"America/New_York", -14400}};
    const char *zone = std::getenv("TZ");
    // With TZ unset or naming another zone the offset has no expected value, and only the
    // consistency check at the end covers it.
    if (zone && offsets.count(zone)) {
        EXPECT_EQ(local.utcOffsetSeconds, offsets.at(zone)) << zone;
    }

    const Calendar::Components utc = Calendar::utc().components(instant);
    EXPECT_EQ(utc.utcOffsetSeconds, 0);
    const int localMinutes = local.hour * 60 + local.minute;
    const int utcMinutes = utc.hour * 60 + utc.minute;
    // The two times of day may fall on different dates, which leaves a whole day over. At UTC-10,
    // 14:30 is 00:30 UTC the next day: 870 - 30 + 600 = 1440, which the remainder turns into 0.
    EXPECT_EQ((localMinutes - utcMinutes - local.utcOffsetSeconds / 60) % (24 * 60), 0);
}

// The fraction must stay non-negative, so seconds round down rather than toward zero: -1500 ms is
// second -2 plus 500,000,000 ns, giving 23:59:58. Rounding toward zero would give 23:59:59 with a
// negative fraction.
TEST(Calendar, FractionsBeforeTheEpochFloor)
{
    struct Case {
        Instant instant;
        Calendar::Components expected;
    };
    const Case cases[] = {
        {Instant{-milliseconds(1500)}, {1969, 12, 31, 23, 59, 58, 500'000'000, 0}},
        {Instant{-nanoseconds(1)}, {1969, 12, 31, 23, 59, 59, 999'999'999, 0}},
        {Instant{seconds(-86400)}, {1969, 12, 31, 0, 0, 0, 0, 0}},
        {Instant{seconds(951'782'400) + nanoseconds(999'999'999)},
         {2000, 2, 29, 0, 0, 0, 999'999'999, 0}},
    };
    for (const Case &c : cases) {
        // Names the failing case by its tick count, since the loop shares one expectation.
        SCOPED_TRACE(c.instant.time_since_epoch().count());
        EXPECT_EQ(Calendar::utc().components(c.instant), c.expected);
    }
}
