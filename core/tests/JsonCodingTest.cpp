// JSON coding: the written form, round trips, lenient reading of optional keys, and rejections.
#include "JsonValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace tavrinol;
using namespace std::chrono;

namespace {

// Checks the JSON coders against literal texts and values built in memory. Encoding is compared
// with exact text, decoding with the expected value, and bad input with the one error type. Times
// come from a helper that turns a UTC day and time of day into an Instant, and most snapshot texts
// from one that puts a valid format object before the members under test, so that a case turns on
// its own members. The tests depend on no order among themselves, and the longer tables trace each
// case's text so that a failure names it.
Instant utcInstant(sys_days day, milliseconds timeOfDay)
{
    return Instant{duration_cast<Instant::duration>(day.time_since_epoch() + timeOfDay)};
}

// A bare member with no braces and no comma after it; snapshotText adds both. It reads back as
// StampFormat::clock.
constexpr const char *clockFormat =
    R"("format": {"hours": true, "minutes": true, "seconds": true, "subseconds": false})";

// The members must not be empty or end in a comma, since either would leave a stray comma and the
// text would fail as JSON before its members are looked at.
std::string snapshotText(const std::string &members)
{
    return std::string("{") + clockFormat + ", " + members + "}";
}

} // namespace

TEST(JsonCoding, WritesTheSnapshotIndentedWithSortedKeys)
{
    // The 700 ms are there to be dropped: the text below has 09:15:02Z.
    const Instant stamped =
        utcInstant(2024y / March / 5, hours(9) + minutes(15) + seconds(2) + milliseconds(700));
    const NoteSnapshot snapshot(
        1, 1500, 750.5, StampFormat::clock, StampMode::countdown,
        {NoteSnapshot::Line(u"first point", LineStamp(1490.2, stamped, std::nullopt)),
         NoteSnapshot::Line(u"", std::nullopt)});
    // The comparison is of the whole text, so it also fixes the indent, the space before each
    // colon and how numbers look. The stamp was given no kind but has a remaining time, so
    // "countdown" is written; the line without a stamp has no "stamp" key at all, rather than a
    // null.
    EXPECT_EQ(encodeSnapshot(snapshot), R"({
  "duration" : 1500,
  "format" : {
    "hours" : true,
    "minutes" : true,
    "seconds" : true,
    "subseconds" : false
  },
  "heldRemaining" : 750.5,
  "lines" : [
    {
      "stamp" : {
        "kind" : "countdown",
        "remaining" : 1490.2,
        "wallClock" : "2024-03-05T09:15:02Z"
      },
      "text" : "first point"
    },
    {
      "text" : ""
    }
  ],
  "stampMode" : "countdown",
  "version" : 1
})");
}

TEST(JsonCoding, DatesDropTheirFractionTowardThePast)
{
    struct Case {
        Instant instant;
        const char *expected;
    };
    // Before 1970 the count is negative, and rounding down differs from cutting toward zero: -500
    // ms has to become -1 s, which is 23:59:59 of the day before, where cutting would give
    // 00:00:00 of 1970. The leap day case, at 59.999 s, must not round up into March.
    const Case cases[] = {
        {Instant{}, "1970-01-01T00:00:00Z"},
        {Instant{-milliseconds(500)}, "1969-12-31T23:59:59Z"},
        {Instant{-nanoseconds(1)}, "1969-12-31T23:59:59Z"},
        {utcInstant(2024y / February / 29, hours(23) + minutes(59) + milliseconds(59'999)),
         "2024-02-29T23:59:59Z"},
        {utcInstant(1900y / January / 1, hours(0)), "1900-01-01T00:00:00Z"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toJson(LineStamp(std::nullopt, c.instant, std::nullopt))["wallClock"],
                  c.expected);
    }
}

TEST(JsonCoding, RoundTripKeepsEverythingButFractionsOfSeconds)
{
    // A whole second before 1970, so a negative count has to come back unchanged.
    const Instant whole = utcInstant(1965y / July / 20, hours(20) + minutes(17));
    const Instant withFraction = utcInstant(2031y / December / 31, hours(12) + milliseconds(250));
    const NoteSnapshot snapshot(
        7, 90.25, -12.75, StampFormat(false, true, true, true), StampMode::clock,
        {NoteSnapshot::Line(u"caf\u00e9 \U0001F600\u2028second row \"quoted\"\t\\",
                            LineStamp(-3.5, whole, StampMode::clock)),
         NoteSnapshot::Line(u"no value", LineStamp(std::nullopt, std::nullopt, std::nullopt)),
         NoteSnapshot::Line(u"fraction", LineStamp(-0.0, withFraction, std::nullopt)),
         NoteSnapshot::Line(u"media", LineStamp::media(4321.125, whole)),
         NoteSnapshot::Line(u"", std::nullopt)});

    NoteSnapshot expected = snapshot;
    expected.lines[2].stamp->wallClock = withFraction - milliseconds(250);
    const NoteSnapshot decoded = decodeSnapshot(encodeSnapshot(snapshot));
    EXPECT_EQ(decoded, expected);
    // -0.0 == 0.0 holds, so the comparison above would not notice a lost sign.
    EXPECT_TRUE(std::signbit(*decoded.lines[2].stamp->remaining));

    // The smallest note: no lines, and no held time, which has to come back as absent rather than
    // as zero.
    const NoteSnapshot empty(1, 0, std::nullopt, StampFormat::exact, StampMode::countdown, {});
    EXPECT_EQ(decodeSnapshot(encodeSnapshot(empty)), empty);
}

TEST(JsonCoding, UnpairedSurrogateIsWrittenAsReplacementCharacter)
{
    // Built from units because a string literal cannot name a lone surrogate. The b that follows
    // is no low half, so D83D stays unpaired.
    const std::u16string text{u'a', char16_t(0xD83D), u'b'};
    // The literal is split because a b right after \xBD would be read as one more hex digit.
    EXPECT_EQ(toJson(NoteSnapshot::Line(text, std::nullopt))["text"], "a\xEF\xBF\xBD"
                                                                      "b");
}

// Without a kind, a stamp is a countdown when it has a remaining time and a clock stamp when it
// has none; a kind that is given stands, even beside a remaining time. Null counts as absent, and
// an unknown key is passed over.
TEST(JsonCoding, StampReadsOptionalKeysByTheConstructionRule)
{
    struct Case {
        const char *json;
        // Built with its kind spelled out, so the expectation does not lean on the constructor's
        // own choice.
        LineStamp expected;
    };
    const Instant stamped = utcInstant(2024y / March / 5, hours(9) + minutes(15) + seconds(2));
    const Case cases[] = {
        {R"({"remaining": 12.5})", LineStamp(12.5, std::nullopt, StampMode::countdown)},
        {R"({})", LineStamp(std::nullopt, std::nullopt, StampMode::clock)},
        {R"({"kind": "clock", "remaining": 12.5})",
         LineStamp(12.5, std::nullopt, StampMode::clock)},
        {R"({"kind": null, "remaining": null, "wallClock": null})",
         LineStamp(std::nullopt, std::nullopt, StampMode::clock)},
        {R"({"remaining": -3, "wallClock": "2024-03-05T09:15:02Z", "other": [1]})",
         LineStamp(-3, stamped, StampMode::countdown)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(lineStampFromJson(nlohmann::json::parse(c.json)), c.expected);
    }
}

TEST(JsonCoding, SnapshotFillsItsDefaults)
{
    // Duration, lines and the format are all that a text must have; the rest takes the values
    // below.
    const NoteSnapshot minimal = decodeSnapshot(snapshotText(R"("duration": 60, "lines": [])"));
    EXPECT_EQ(minimal,
              NoteSnapshot(1, 60, std::nullopt, StampFormat::clock, StampMode::countdown, {}));

    struct Case {
        const char *members;
        std::int64_t version;
        StampMode mode;
        std::optional<double> held;
    };
    // 7.0 passes as a version because its value is whole, while 7.5 is among the failures of the
    // next test. Null gives the same result as leaving the key out.
    const Case cases[] = {
        {R"("version": 7, "duration": 1, "lines": [])", 7, StampMode::countdown, std::nullopt},
        {R"("version": 7.0, "duration": 1, "lines": [])", 7, StampMode::countdown, std::nullopt},
        {R"("version": -2, "duration": 1, "lines": [])", -2, StampMode::countdown, std::nullopt},
        {R"("version": null, "stampMode": null, "heldRemaining": null, "duration": 1,
            "lines": [])",
         1, StampMode::countdown, std::nullopt},
        {R"("stampMode": "clock", "heldRemaining": -4.5, "duration": 1, "lines": [])", 1,
         StampMode::clock, -4.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members);
        const NoteSnapshot snapshot = decodeSnapshot(snapshotText(c.members));
        EXPECT_EQ(snapshot.version, c.version);
        EXPECT_EQ(snapshot.stampMode, c.mode);
        EXPECT_EQ(snapshot.heldRemaining, c.held);
    }

    const NoteSnapshot lines = decodeSnapshot(snapshotText(
        R"("duration": 1, "lines": [{"text": "a", "stamp": null}, {"text": "\u00e9\ud83d\ude00"}])"));
    // Stops the test here if the count is wrong, before the lines are indexed.
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[0], NoteSnapshot::Line(u"a", std::nullopt));
    EXPECT_EQ(lines.lines[1].text, u"\u00e9\U0001F600");
}

TEST(JsonCoding, EveryDecodeFailureIsAJsonCodingError)
{
    // Has no comma after it, so it goes last among the members.
    const std::string lines = R"("lines": [])";
    // Left open after "stamp": each case adds the stamp's value, then } for the line and ] for the
    // array, and snapshotText closes the outer object.
    const std::string stamped = R"("duration": 1, "lines": [{"text": "a", "stamp": )";
    // The cases run from texts that do not parse, through wrong top-level values, to single
    // members that are missing, of the wrong type or out of range. For instance,
    // 18446744073709551615 is 2^64 - 1, more than a signed 64-bit integer holds, and 2023 has no
    // February 29.
    const std::string cases[] = {
        "",
        "not json",
        "{",
        R"({"duration": 1)",
        "{}",
        "[]",
        "null",
        snapshotText(lines),                           // no duration
        snapshotText(R"("duration": null, )" + lines), // required, so null is wrong
        snapshotText(R"("duration": "60", )" + lines),
        snapshotText(R"("duration": true, )" + lines),
        snapshotText(R"("duration": 1e400, )" + lines), // out of double range
        snapshotText(R"("duration": 1, "stampMode": "journal", )" + lines),
        snapshotText(R"("duration": 1, "stampMode": "Clock", )" + lines),
        snapshotText(R"("duration": 1, "stampMode": 0, )" + lines),
        snapshotText(R"("duration": 1, "version": 7.5, )" + lines),
        snapshotText(R"("duration": 1, "version": "1", )" + lines),
        snapshotText(R"("duration": 1, "version": 18446744073709551615, )" + lines),
        snapshotText(R"("duration": 1, "heldRemaining": "5", )" + lines),
        snapshotText(R"("duration": 1)"), // no lines
        snapshotText(R"("duration": 1, "lines": {})"),
        snapshotText(R"("duration": 1, "lines": [{}])"), // line without text
        snapshotText(R"("duration": 1, "lines": [{"text": 5}])"),
        snapshotText(R"("duration": 1, "lines": ["a"])"),
        R"({"duration": 1, "lines": []})", // no format
        R"({"duration": 1, "lines": [], "format": {"hours": true, "minutes": true,
            "seconds": true}})",
        R"({"duration": 1, "lines": [], "format": {"hours": 1, "minutes": true,
            "seconds": true, "subseconds": false}})",
        snapshotText(stamped + R"("clock"}])"),
        snapshotText(stamped + R"({"kind": "Clock"}}])"),
        snapshotText(stamped + R"({"remaining": true}}])"),
        snapshotText(stamped + R"({"wallClock": "2024-03-05T09:15:02.250Z"}}])"),
        snapshotText(stamped + R"({"wallClock": "2024-03-05T09:15:02+00:00"}}])"),
        snapshotText(stamped + R"({"wallClock": "2024-03-05T09:15:02z"}}])"),
        snapshotText(stamped + R"({"wallClock": "2024-03-05 09:15:02Z"}}])"),
        snapshotText(stamped + R"({"wallClock": "2023-02-29T09:15:02Z"}}])"),
        snapshotText(stamped + R"({"wallClock": "2024-03-05T24:00:00Z"}}])"),
        snapshotText(stamped + R"({"wallClock": "9999-12-31T23:59:59Z"}}])"), // beyond Instant
        snapshotText(stamped + R"({"wallClock": 1709630102}}])"),
    };
    // The stamped cases differ from a valid text only in the stamp.
    ASSERT_NO_THROW(decodeSnapshot(snapshotText(stamped + R"({"kind": "clock"}}])")));
    for (const std::string &text : cases) {
        SCOPED_TRACE(text);
        // An exception of another type fails the check too, so the JSON library's own errors must
        // not get out of decodeSnapshot.
        EXPECT_THROW(decodeSnapshot(text), JsonCodingError);
    }
    // A value built in memory rather than parsed can hold bytes that are not UTF-8.
    EXPECT_THROW(lineFromJson(nlohmann::json{{"text", "\xC0\xAF"}}), JsonCodingError);
    // Calls the format reader directly with an array in place of the object it needs.
    EXPECT_THROW(stampFormatFromJson(nlohmann::json::array()), JsonCodingError);
}

// JSON has no notation for infinity or NaN, and nlohmann::json writes them as null by default. A
// null duration could not be read back, and a null held or remaining time would read as absent, so
// encoding has to throw instead.
TEST(JsonCoding, NonFiniteNumbersCannotBeWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Puts one value into each of the three places for a number, so each call below spoils just
    // one of them.
    const auto snapshot = [](double duration, std::optional<double> held,
                             std::optional<double> remaining) {
        return NoteSnapshot(
            1, duration, held, StampFormat::exact, StampMode::countdown,
            {NoteSnapshot::Line(u"a", LineStamp(remaining, std::nullopt, std::nullopt))});
    };
    EXPECT_THROW(encodeSnapshot(snapshot(inf, 1, 1)), JsonCodingError);
    EXPECT_THROW(encodeSnapshot(snapshot(1, std::nan(""), 1)), JsonCodingError);
    EXPECT_THROW(encodeSnapshot(snapshot(1, 1, -inf)), JsonCodingError);
    // Very large and very small numbers are still finite and have to pass.
    EXPECT_NO_THROW(encodeSnapshot(snapshot(1e300, -1e-300, 2.5)));
}
