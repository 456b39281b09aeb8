// Stamp records: construction rules, equality and derived flags.
#include "tavrinol/LineStamp.h"
#include "tavrinol/StampFormat.h"
#include "tavrinol/StampMode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrinol;

// When no kind is passed, the time left decides it: a value gives countdown, none gives clock, and
// the instant plays no part. A kind that is passed wins, so 5.0 with clock stays clock.
TEST(LineStamp, KindFollowsRemainingWhenNotGiven)
{
    const Instant now = std::chrono::system_clock::now();
    EXPECT_EQ(LineStamp(std::nullopt, now, std::nullopt).kind, StampMode::clock);
    EXPECT_EQ(LineStamp(5.0, std::nullopt, std::nullopt).kind, StampMode::countdown);
    EXPECT_EQ(LineStamp(5.0, std::nullopt, StampMode::clock).kind, StampMode::clock);
    EXPECT_EQ(LineStamp(std::nullopt, std::nullopt, std::nullopt).kind, StampMode::clock);
}

// Equality compares the time left as floating-point numbers, so a NaN makes a record unequal even
// to itself. Two separately built records holding 1.5 are equal by value.
TEST(LineStamp, NotANumberIsNeverEqual)
{
    const LineStamp a(std::nan(""), std::nullopt, std::nullopt);
    EXPECT_FALSE(a == a);
    EXPECT_EQ(LineStamp(1.5, std::nullopt, std::nullopt),
              LineStamp(1.5, std::nullopt, std::nullopt));
}

// The fourth flag alone leaves a format empty; adding the third fills it and turns the fraction
// on.
TEST(StampFormat, DerivedFlags)
{
    EXPECT_TRUE(StampFormat(false, false, false, true).isEmpty());
    EXPECT_FALSE(StampFormat(false, false, false, true).showsFraction());
    EXPECT_FALSE(StampFormat(false, false, true, true).isEmpty());
    EXPECT_TRUE(StampFormat(false, false, true, true).showsFraction());
    EXPECT_FALSE(StampFormat::minutesOnly.isEmpty());
    EXPECT_FALSE(StampFormat::minutesOnly.showsFraction());
    EXPECT_TRUE(StampFormat::exact.showsFraction());
    EXPECT_FALSE(StampFormat::clock.showsFraction());
}

TEST(StampMode, RawValuesAreExact)
{
    EXPECT_EQ(allStampModes[0], StampMode::countdown);
    EXPECT_EQ(allStampModes[1], StampMode::clock);
    EXPECT_EQ(allStampModes[2], StampMode::media);
    EXPECT_EQ(stampModeFromRawValue("clock"), StampMode::clock);
    EXPECT_EQ(stampModeFromRawValue("media"), StampMode::media);
    EXPECT_EQ(stampModeFromRawValue("countdown"), StampMode::countdown);
    // Raw values match by exact case, and an unknown one gives nullopt rather than a default mode.
    EXPECT_EQ(stampModeFromRawValue("Clock"), std::nullopt);
    EXPECT_EQ(rawValue(StampMode::clock), "clock");
    EXPECT_EQ(rawValue(StampMode::media), "media");
}
