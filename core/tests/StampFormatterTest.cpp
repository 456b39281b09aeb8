// StampFormatter: every format against countdowns, times of day, placeholders and widest samples.
#include "tavrinol/StampFormatter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

using namespace tavrinol;

namespace {

// Narrows each UTF-16 unit to one char, so the result is faithful only for text below 128. That
// suffices for digits, signs and separators, and lets the tests compare with plain string
// literals.
std::string ascii(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

// A civil time of day on a fixed date in the process's zone, plus a fraction of a second.
Instant localInstant(int hour, int minute, int second, std::chrono::nanoseconds fraction)
{
    // The fields count from different bases: years from 1900 and months from zero, so 2 means
    // March and the date is 5 March 2024.
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out for itself whether daylight saving applies on that
    // date. Zero would assert standard time and could shift the hour in some zones.
    tm.tm_isdst = -1;
    // mktime reads the fields as local time, so a test has to format the result with a calendar of
    // the same zone to get the hour back. The cast is needed because the system clock's tick may
    // be coarser than a nanosecond.
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(fraction);
}

// Accepts digits, colon, point and minus, which rules out "inf", "nan" and exponent notation. An
// empty text passes too, so a caller that needs output must check the length separately.
bool withinAlphabet(const std::u16string &text)
{
    for (char16_t c : text) {
        if (!(c >= u'0' && c <= u'9') && c != u':' && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

// The flags stand for hours, minutes, seconds and subseconds, in that order.
constexpr StampFormat hms_sub{true, true, true, true};
constexpr StampFormat hms{true, true, true, false};
constexpr StampFormat m{false, true, false, false};
constexpr StampFormat hm{true, true, false, false};
constexpr StampFormat ms{false, true, true, false};
constexpr StampFormat ms_sub{false, true, true, true};
constexpr StampFormat s{false, false, true, false};
constexpr StampFormat s_sub{false, false, true, true};
constexpr StampFormat h{true, false, false, false};
// Hours and seconds with no minutes between them: a countdown has to put the minutes into the
// seconds, so 3725 s reads 01:125.
constexpr StampFormat h_s{true, false, true, false};
constexpr StampFormat h_s_sub{true, false, true, true};
constexpr StampFormat sub_only{false, false, false, true};
constexpr StampFormat none{false, false, false, false};
constexpr StampFormat hm_sub{true, true, false, true};
constexpr StampFormat m_sub{false, true, false, true};

} // namespace

TEST(StampFormatter, ExampleTableForEveryFormat)
{
    struct Row {
        StampFormat format;
        // The largest field shown takes what the missing ones would have held: 3725 s is 01:02:05
        // with hours, 62:05 without them and 3725 as seconds alone.
        const char *overOneHour; // 3725.37
        // Chosen to catch rounding: 59.96 must give 59.9, or 59 without tenths, and must not carry
        // into the next minute.
        const char *underMinute; // 59.96
        // The minus stays even where the shown fields are zero, so -5.3 s in minutes alone is
        // "-00".
        const char *overtime;    // -5.3
        const char *placeholder;
        // A time of day drops hidden fields instead of folding them into smaller ones. At 09:05:07
        // minutes alone give 05, not 545, and hours with seconds give 09:07, while a countdown
        // would count the minutes in.
        const char *clock; // 09:05:07.38 local
        // The sample is the negated total as a countdown with one more zero at the end. For 1500 s
        // in minutes alone that is "-25" and then "0", giving "-250". A format without fields
        // stays empty and gets no extra zero.
        const char *widest1500;
        const char *widest36000;
    };
    const Row rows[] = {
        {hms_sub, "01:02:05.3", "00:00:59.9", "-00:00:05.3", "--:--:--.-", "09:05:07.3",
         "-00:25:00.00", "-10:00:00.00"},
        {hms, "01:02:05", "00:00:59", "-00:00:05", "--:--:--", "09:05:07", "-00:25:000",
         "-10:00:000"},
        {m, "62", "00", "-00", "--", "05", "-250", "-6000"},
        {hm, "01:02", "00:00", "-00:00", "--:--", "09:05", "-00:250", "-10:000"},
        {ms, "62:05", "00:59", "-00:05", "--:--", "05:07", "-25:000", "-600:000"},
        {ms_sub, "62:05.3", "00:59.9", "-00:05.3", "--:--.-", "05:07.3", "-25:00.00", "-600:00.00"},
        {s, "3725", "59", "-05", "--", "07", "-15000", "-360000"},
        {s_sub, "3725.3", "59.9", "-05.3", "--.-", "07.3", "-1500.00", "-36000.00"},
        {h, "01", "00", "-00", "--", "09", "-000", "-100"},
        {h_s, "01:125", "00:59", "-00:05", "--:--", "09:07", "-00:15000", "-10:000"},
        {h_s_sub, "01:125.3", "00:59.9", "-00:05.3", "--:--.-", "09:07.3", "-00:1500.00",
         "-10:00.00"},
        // Subseconds without seconds changes nothing.
        {hm_sub, "01:02", "00:00", "-00:00", "--:--", "09:05", "-00:250", "-10:000"},
        {m_sub, "62", "00", "-00", "--", "05", "-250", "-6000"},
        {sub_only, "", "", "", "", "", "", ""},
        {none, "", "", "", "", "", "", ""},
    };
    const Instant clockTime = localInstant(9, 5, 7, std::chrono::milliseconds(380));
    const Calendar calendar = Calendar::current();
    for (const Row &row : rows) {
        const StampFormat f = row.format;
        SCOPED_TRACE(testing::Message() << "format h=" << f.hours << " m=" << f.minutes
                                        << " s=" << f.seconds << " sub=" << f.subseconds);
        EXPECT_EQ(ascii(StampFormatter::string(3725.37, f)), row.overOneHour);
        EXPECT_EQ(ascii(StampFormatter::string(59.96, f)), row.underMinute);
        EXPECT_EQ(ascii(StampFormatter::string(-5.3, f)), row.overtime);
        EXPECT_EQ(ascii(StampFormatter::placeholder(f)), row.placeholder);
        EXPECT_EQ(ascii(StampFormatter::clockString(clockTime, f, calendar)), row.clock);
        EXPECT_EQ(ascii(StampFormatter::widestSample(1500, f)), row.widest1500);
        EXPECT_EQ(ascii(StampFormatter::widestSample(36000, f)), row.widest36000);
        // Stamps route to the same texts by their kind.
        EXPECT_EQ(ascii(StampFormatter::string(LineStamp(-5.3, clockTime, std::nullopt), f)),
                  row.overtime);
        EXPECT_EQ(ascii(StampFormatter::string(LineStamp(-5.3, clockTime, StampMode::clock), f)),
                  row.clock);
    }
}

TEST(StampFormatter, CountdownTruncatesAndKeepsItsSign)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        StampFormat format;
        const char *expected;
    };
    // The sign comes from the value before truncation: -0.04 keeps its minus although the digits
    // are zero, while -0.0 is not below zero and gets none. Cutting 4.3 naively would give .2,
    // since 4.3 - 4 is about 0.2999999999999998. Hours may grow past two digits, as 360000 s is
    // 100 hours.
    const Case cases[] = {
        {0.0, StampFormat::exact, "00:00:00.0"},
        {-0.0, StampFormat::exact, "00:00:00.0"},
        {-0.04, StampFormat::exact, "-00:00:00.0"},
        {59.99, StampFormat::exact, "00:00:59.9"},
        {59.99, StampFormat::clock, "00:00:59"},
        {4.3, StampFormat::exact, "00:00:04.3"}, // the remainder lies just below .3
        {360000, StampFormat::clock, "100:00:00"},
        {-3725.37, StampFormat::exact, "-01:02:05.3"},
        {7500, StampFormat::minutesOnly, "125"},
        // Not finite: the placeholder, never "inf" or "nan".
        {inf, StampFormat::exact, "--:--:--.-"},
        {-inf, StampFormat::exact, "--:--:--.-"},
        {std::nan(""), StampFormat::clock, "--:--:--"},
        {-inf, StampFormat::minutesOnly, "--"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ascii(StampFormatter::string(c.seconds, c.format)), c.expected);
    }
}

TEST(StampFormatter, HugeValuesStayWithinTheAlphabet)
{
    // Even the smallest magnitude here, 1e20, is beyond a signed 64-bit integer, so the digits
    // cannot come from a plain conversion to one.
    for (double seconds : {1e300, -1e300, DBL_MAX, -DBL_MAX, 1e20}) {
        for (StampFormat format : {StampFormat::exact, StampFormat::minutesOnly, s_sub, ms}) {
            SCOPED_TRACE(seconds);
            const std::u16string text = StampFormatter::string(seconds, format);
            EXPECT_TRUE(withinAlphabet(text)) << ascii(text);
            EXPECT_EQ(text.front() == u'-', seconds < 0);
            // The longest placeholder has ten characters, so this length shows that real digits
            // were written. The shortest case, 1e20 s in minutes, still has 19 digits.
            EXPECT_GT(text.size(), 15u);
        }
    }
    // The hours take the whole magnitude; the smaller fields are meaningless there and read zero.
    const std::string huge = ascii(StampFormatter::string(1e300, StampFormat::exact));
    // 1e300 / 3600 is about 2.8e296, a number of 297 digits.
    EXPECT_EQ(huge.size(), 297 + std::string(":00:00.0").size());
    EXPECT_TRUE(huge.ends_with(":00:00.0")) << huge;
    EXPECT_TRUE(withinAlphabet(StampFormatter::widestSample(DBL_MAX, StampFormat::exact)));
    EXPECT_TRUE(withinAlphabet(
        StampFormatter::widestSample(std::numeric_limits<double>::quiet_NaN(), hms)));
}

TEST(StampFormatter, StampWithoutItsValueShowsThePlaceholder)
{
    const Instant now = std::chrono::system_clock::now();
    // The stamp's mode alone decides which value is read. A missing one gives the placeholder in
    // the requested format, with no fallback to the other value the stamp holds.
    EXPECT_EQ(ascii(StampFormatter::string(LineStamp(12, std::nullopt, StampMode::clock),
                                           StampFormat::exact)),
              "--:--:--.-");
    EXPECT_EQ(ascii(StampFormatter::string(LineStamp(std::nullopt, now, StampMode::countdown),
                                           StampFormat::exact)),
              "--:--:--.-");
    // The 60 is a countdown value, not a media position, so a media stamp built this way has
    // nothing to show.
    EXPECT_EQ(
        ascii(StampFormatter::string(LineStamp(60, now, StampMode::media), StampFormat::exact)),
        "--:--:--.-");
}

// A media stamp shows where the media was, as a duration, whatever else it holds.
TEST(StampFormatter, MediaStampShowsItsPosition)
{
    const Instant now = std::chrono::system_clock::now();
    // 3754.56 s is 1 h 2 min 34.56 s, cut to tenths. The instant passed along must not appear.
    EXPECT_EQ(ascii(StampFormatter::string(LineStamp::media(3754.56, now), StampFormat::exact)),
              "01:02:34.5");
    EXPECT_EQ(
        ascii(StampFormatter::string(LineStamp::media(95, std::nullopt), StampFormat::minutesOnly)),
        "01");
}

TEST(StampFormatter, ClockTenthsNeverCarry)
{
    // A fixed zone keeps the expected texts independent of where the test runs. In UTC, second
    // 86399 after the epoch is 23:59:59.
    const Calendar utc = Calendar::utc();
    const Instant lastNanosecond{std::chrono::seconds(86399) + std::chrono::nanoseconds(999999999)};
    EXPECT_EQ(ascii(StampFormatter::clockString(lastNanosecond, StampFormat::exact, utc)),
              "23:59:59.9");
    EXPECT_EQ(ascii(StampFormatter::clockString(Instant{std::chrono::seconds(86399)},
                                                StampFormat::exact, utc)),
              "23:59:59.0");
    // Before the epoch the fraction still counts forward from the whole second.
    const Instant beforeEpoch{-std::chrono::milliseconds(100)};
    // The instant has to be floored to -1 s plus 900 ms, which gives 59.9. Truncating toward zero
    // would leave second 0 and a negative fraction.
    EXPECT_EQ(ascii(StampFormatter::clockString(beforeEpoch, StampFormat::exact, utc)),
              "23:59:59.9");
}

TEST(StampFormatter, WidestSampleTiesAndSigns)
{
    // All three candidates have eight characters; the countdown one comes first and wins.
    EXPECT_EQ(ascii(StampFormatter::widestSample(0, StampFormat::clock)), "00:00:000");
    // Only the magnitude of the total counts, so a negative total does not lose or double the
    // minus.
    EXPECT_EQ(StampFormatter::widestSample(-1500, StampFormat::exact),
              StampFormatter::widestSample(1500, StampFormat::exact));
}

// Appended for an export, every kind of stamp gives the text string() gives: countdowns and
// media positions through their own path (whole fields, signs, tenths, values far past any
// clock), the rest through string().
TEST(StampFormatter, AppendGivesTheTextOfString)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Any fixed instant will do, because the two results are compared with each other and not with
    // a literal, which also makes the local zone irrelevant.
    const Instant noon{std::chrono::seconds(1'700'000'000)};
    const LineStamp stamps[] = {
        LineStamp(3599.96, std::nullopt, StampMode::countdown),
        LineStamp(-0.04, noon, StampMode::countdown),
        LineStamp(-0.0, std::nullopt, StampMode::countdown),
        LineStamp(1e300, std::nullopt, StampMode::countdown),
        LineStamp(inf, std::nullopt, StampMode::countdown),
        LineStamp(std::nullopt, std::nullopt, StampMode::countdown),
        LineStamp(12.5, noon, StampMode::clock),
        LineStamp(std::nullopt, std::nullopt, StampMode::clock),
        LineStamp::media(125.25, std::nullopt),
        LineStamp(std::nullopt, noon, StampMode::media),
    };
    // The last format shows no field, so append must leave the string exactly as it was.
    const StampFormat formats[] = {
        StampFormat(true, true, true, true), StampFormat(false, true, false, false),
        StampFormat(false, false, true, true), StampFormat(false, false, false, false)};
    for (const LineStamp &stamp : stamps) {
        for (const StampFormat format : formats) {
            // Starting from text that is already there shows that append adds to the string and
            // does not replace it.
            std::string appended = "before ";
            StampFormatter::append(appended, stamp, format);
            const std::u16string text = StampFormatter::string(stamp, format);
            EXPECT_EQ(appended, "before " + std::string(text.begin(), text.end()));
        }
    }
}
