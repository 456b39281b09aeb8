// Tests of the note file writer: the worked example byte for byte, the header and line forms.
#include "NoteTestSupport.h"

#include "tavrinol/MarkdownNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrinol {
namespace {

using testing::localInstant;
using testing::printable;
using testing::u16;
using Line = NoteSnapshot::Line;

// Defaults describe a one-hour countdown note with no held time, so its header is just "timer:
// 01:00:00" and "detail: h:m:s". Tests pass only what they vary, and the expected texts below rely
// on these defaults.
NoteSnapshot note(std::vector<Line> lines, double duration = 3600,
                  std::optional<double> held = std::nullopt,
                  StampFormat format = StampFormat::clock, StampMode mode = StampMode::countdown)
{
    return NoteSnapshot(1, duration, held, format, mode, std::move(lines));
}

// Takes the remaining time first because the countdown form is written from it. Without it the
// line gets the dashed stamp, even if a wall clock is given.
LineStamp countdown(std::optional<double> remaining, std::optional<Instant> wallClock = {})
{
    return LineStamp(remaining, wallClock, StampMode::countdown);
}

// Mirrors countdown() with the arguments swapped: here the wall clock comes first, as the clock
// form can't be written without it. The constructor still receives remaining before wallClock.
LineStamp clock(std::optional<Instant> wallClock, std::optional<double> remaining = {})
{
    return LineStamp(remaining, wallClock, StampMode::clock);
}

std::string written(const NoteSnapshot &snapshot)
{
    return printable(MarkdownNote::text(snapshot));
}

TEST(MarkdownNoteWriter, WritesTheWorkedExampleByteForByte)
{
    // Covers both modes of stamp, an empty line and soft breaks with and without a stamp. The last
    // line has a clock stamp in a countdown note: the form follows the line's own mode, while the
    // header gets no "stamps:" line because the note's mode is countdown.
    const NoteSnapshot snapshot(
        1, 1500, 750.5, StampFormat::clock, StampMode::countdown,
        {Line(u"Agenda", countdown(1490.2, localInstant(2024, 3, 5, 10, 15, 2, 250))),
         Line(u"first point\u2028second part", countdown(1375)), Line(u"", std::nullopt),
         Line(u"notes\u2028more", std::nullopt),
         Line(u"call back", clock(localInstant(2024, 3, 5, 10, 20, 0)))});
    // A segment after a soft break is indented to the column where the text began. "[00:22:55.000]
    // " is 15 characters wide, so "second part" gets 15 spaces; under an unstamped line "more"
    // gets two. 1375 seconds is 22 minutes (1320) and 55 seconds.
    EXPECT_EQ(MarkdownNote::text(snapshot), u"---\n"
                                            u"timer: 00:25:00\n"
                                            u"remaining: 00:12:30.500\n"
                                            u"detail: h:m:s\n"
                                            u"---\n"
                                            u"\n"
                                            u"[00:24:50.200 @ 2024-03-05T10:15:02.250] Agenda\n"
                                            u"[00:22:55.000] first point\n"
                                            u"               second part\n"
                                            u"\n"
                                            u"notes\n"
                                            u"  more\n"
                                            u"[@ 2024-03-05T10:20:00.000] call back\n");
}

// Another program's front matter goes back where it was, after the settings this program owns.
TEST(MarkdownNoteWriter, WritesOtherHeaderLinesAfterTheSettings)
{
    NoteSnapshot snapshot = note({Line(u"text", std::nullopt)});
    // Clock mode adds a "stamps:" line, which shows that the other header lines come after the
    // last setting and not just after the first ones.
    snapshot.stampMode = StampMode::clock;
    // These lines must be kept as they are: the empty one stays inside the header, and "  - one "
    // keeps its trailing space, although body lines lose theirs.
    snapshot.extraHeaderLines = {u"title: Plan", u"", u"tags:", u"  - one ", u"# comment"};
    EXPECT_EQ(MarkdownNote::text(snapshot),
              u"---\ntimer: 01:00:00\ndetail: h:m:s\nstamps: clock\n"
              u"title: Plan\n\ntags:\n  - one \n# comment\n---\n\ntext\n");
}

// A header line that no header holds (the reader never keeps one, but a snapshot may) would make
// the whole header text when read back, or end it early: it is written as a comment.
TEST(MarkdownNoteWriter, KeepsOtherLinesThatNoHeaderHoldsAsComments)
{
    NoteSnapshot snapshot = note({Line(u"text", std::nullopt)}, 600);
    snapshot.extraHeaderLines = {u"Some text.", u"---", u"title: Plan"};
    const std::u16string file = MarkdownNote::text(snapshot);
    EXPECT_EQ(file, u"---\ntimer: 00:10:00\ndetail: h:m:s\n# Some text.\n# ---\ntitle: Plan\n"
                    u"---\n\ntext\n");
    // Reading back proves that the header ends at the right marker. Had the "---" entry closed it
    // early, "title: Plan" would have become body text and the lines would differ.
    const NoteSnapshot read = MarkdownNote::snapshot(file);
    EXPECT_EQ(read.duration, 600);
    EXPECT_EQ(read.lines, snapshot.lines);
}

TEST(MarkdownNoteWriter, WritesTheHeaderAndAtLeastTheSeparatorLine)
{
    // One empty line adds its own line feed after the blank separator, whereas a note without
    // lines ends at the separator, as the next check shows.
    EXPECT_EQ(written(note({Line(u"", std::nullopt)})),
              "---\\u000Atimer: 01:00:00\\u000Adetail: h:m:s\\u000A---\\u000A\\u000A\\u000A");
    EXPECT_EQ(MarkdownNote::text(note({})), u"---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n");
    EXPECT_EQ(
        MarkdownNote::text(note({}, 3600, std::nullopt, StampFormat::clock, StampMode::clock)),
        u"---\ntimer: 01:00:00\ndetail: h:m:s\nstamps: clock\n---\n\n");
}

TEST(MarkdownNoteWriter, WritesDurationsAsWholeSecondsWithoutSign)
{
    // Rounding goes to the nearest second and carries upward: 59.5 becomes 60, written 00:01:00,
    // and 86399.5 becomes 24:00:00. Hours don't wrap at a day, so 360000 gives 100:00:00. Both -90
    // and -0.0 lose their sign.
    const struct {
        double duration;
        const char16_t *line;
    } cases[] = {
        {1500, u"timer: 00:25:00"}, {-90, u"timer: 00:01:30"},     {59.5, u"timer: 00:01:00"},
        {59.4, u"timer: 00:00:59"}, {0, u"timer: 00:00:00"},       {360000, u"timer: 100:00:00"},
        {-0.0, u"timer: 00:00:00"}, {86399.5, u"timer: 24:00:00"},
    };
    for (const auto &c : cases) {
        const std::u16string text = MarkdownNote::text(note({}, c.duration));
        // Skips the four characters of the opening "---\n" and takes the text up to the next line
        // feed, so this also requires the timer to be the first header line.
        EXPECT_EQ(text.substr(4, text.find(u'\n', 4) - 4), c.line) << c.duration;
    }
}

TEST(MarkdownNoteWriter, WritesTimesToTheMillisecondWithTheirSign)
{
    // The sign survives even when the digits round to zero: -0.0004 and -0.0 both give
    // -00:00:00.000. Rounding happens before the split into fields, so 59.9996 becomes
    // 00:01:00.000 and never shows 60 seconds.
    const struct {
        double seconds;
        const char16_t *text;
    } cases[] = {
        {90.5, u"00:01:30.500"},      {3725.37, u"01:02:05.370"}, {-5.25, u"-00:00:05.250"},
        {0.0005, u"00:00:00.001"},    {-0.25, u"-00:00:00.250"},  {-0.0004, u"-00:00:00.000"},
        {-0.0, u"-00:00:00.000"},     {59.9996, u"00:01:00.000"}, {360000, u"100:00:00.000"},
        {-3725.37, u"-01:02:05.370"},
    };
    for (const auto &c : cases) {
        const std::u16string held = MarkdownNote::text(note({}, 60, c.seconds));
        EXPECT_NE(held.find(testing::joined({u"\nremaining: ", std::u16string(c.text), u"\n"})),
                  std::u16string::npos)
            << c.seconds << ": " << printable(held);
        // The same number goes through a line stamp as well, because the header and the stamps
        // must spell a time alike.
        const std::u16string line = MarkdownNote::text(note({Line(u"x", countdown(c.seconds))}));
        EXPECT_NE(line.find(testing::joined({u"\n[", std::u16string(c.text), u"] x\n"})),
                  std::u16string::npos)
            << c.seconds << ": " << printable(line);
    }
}

TEST(MarkdownNoteWriter, WritesEveryDetailText)
{
    // The flags are hours, minutes, seconds and subseconds, in that order. Subseconds count only
    // together with seconds: {true, true, false, true} gives "h:m", and subseconds alone give
    // "none".
    const struct {
        StampFormat format;
        const char16_t *detail;
    } cases[] = {
        {StampFormat::exact, u"h:m:s.1"},       {StampFormat::clock, u"h:m:s"},
        {StampFormat::minutesOnly, u"m"},       {{true, true, false, false}, u"h:m"},
        {{true, false, true, false}, u"h:s"},   {{false, false, true, true}, u"s.1"},
        {{false, false, false, true}, u"none"}, {{false, false, false, false}, u"none"},
        {{true, true, false, true}, u"h:m"},
    };
    for (const auto &c : cases) {
        const std::u16string text = MarkdownNote::text(note({}, 3600, std::nullopt, c.format));
        EXPECT_NE(text.find(testing::joined({u"\ndetail: ", std::u16string(c.detail), u"\n---\n"})),
                  std::u16string::npos)
            << printable(text);
    }
}

TEST(MarkdownNoteWriter, WritesEachStampForm)
{
    // The order inside the brackets tells the modes apart: countdown puts the time before "@",
    // clock puts it after the date. A stamp lacking its mode's main value becomes dashes and its
    // other value is not written. The media number is written one higher than it is held, and left
    // out for 0: 1 gives "media 2", 65535 gives "media 65536".
    const Instant at = localInstant(2024, 3, 5, 10, 15, 2, 250);
    const struct {
        LineStamp stamp;
        const char16_t *prefix;
    } cases[] = {
        {countdown(65), u"[00:01:05.000]"},
        {countdown(65, at), u"[00:01:05.000 @ 2024-03-05T10:15:02.250]"},
        {countdown(std::nullopt), u"[--:--:--.---]"},
        {countdown(std::nullopt, at), u"[--:--:--.---]"},
        {clock(at), u"[@ 2024-03-05T10:15:02.250]"},
        {clock(at, -65), u"[@ 2024-03-05T10:15:02.250 -00:01:05.000]"},
        {clock(std::nullopt), u"[--:--:--.---]"},
        {clock(std::nullopt, 65), u"[--:--:--.---]"},
        {LineStamp::media(754.5678, std::nullopt), u"[media 00:12:34.568]"},
        {LineStamp::media(10800, at), u"[media 03:00:00.000 @ 2024-03-05T10:15:02.250]"},
        {LineStamp(std::nullopt, at, StampMode::media), u"[--:--:--.---]"},
        {LineStamp::media(1, std::nullopt, 1), u"[media 2 00:00:01.000]"},
        {LineStamp::media(1, at, 65535), u"[media 65536 00:00:01.000 @ 2024-03-05T10:15:02.250]"},
    };
    for (const auto &c : cases) {
        const std::u16string text = MarkdownNote::text(note({Line(u"x", c.stamp)}));
        // The two line feeds in front pin the stamp to the start of the first body line, right
        // after the separator.
        EXPECT_NE(text.find(testing::joined({u"\n\n", std::u16string(c.prefix), u" x\n"})),
                  std::u16string::npos)
            << printable(text);
    }
}

TEST(MarkdownNoteWriter, WritesTheBodyLinesOfSoftBreaksAndSpaces)
{
    // Only spaces are trimmed at the end, so " x \t " keeps its tab. A blank segment is two spaces
    // whatever the stamp's width, while " b" under a stamp gets 15 spaces plus its own. The dashed
    // stamp is just as wide, yet its continuation lines are indented by two.
    const struct {
        Line line;
        const char16_t *body;
    } cases[] = {
        {Line(u"", countdown(1)), u"[00:00:01.000]\n"},
        {Line(u"   ", countdown(1)), u"[00:00:01.000]\n"},
        {Line(u"  lead  ", std::nullopt), u"  lead\n"},
        {Line(u" x \t ", countdown(1)), u"[00:00:01.000]  x \t\n"},
        {Line(u"a\u2028\u2028b", std::nullopt), u"a\n  \n  b\n"},
        {Line(u"a\u2028  \u2028 b ", std::nullopt), u"a\n  \n   b\n"},
        // An empty segment is two spaces, so it stays in its line, stamped or not.
        {Line(u"a\u2028", countdown(1)), u"[00:00:01.000] a\n  \n"},
        {Line(u"a\u2028   \u2028 b", countdown(1)), u"[00:00:01.000] a\n  \n                b\n"},
        {Line(u"x\u2028y", countdown(std::nullopt)), u"[--:--:--.---] x\n  y\n"},
        {Line(u"\u2028x", countdown(1)), u"[00:00:01.000]\n               x\n"},
        {Line(u"[x] y", std::nullopt), u"[x] y\n"},
        // A carriage return cannot end a physical line: it would merge with the line feed.
        {Line(u"a\r \r", std::nullopt), u"a\n"},
        {Line(u"a\rb", std::nullopt), u"a\rb\n"},
    };
    for (const auto &c : cases) {
        const std::u16string text = MarkdownNote::text(note({c.line}));
        // The closing marker is the first "---" followed by two line feeds, since the opening one
        // is followed by "timer:". Adding 5 skips it and the separator, leaving the body alone.
        EXPECT_EQ(printable(text.substr(text.find(u"---\n\n") + 5)), printable(c.body))
            << printable(c.line.text);
    }
}

// A line that would not read back as itself starts with a backslash, which the header then
// announces; files that need no escape are written as they always were.
TEST(MarkdownNoteWriter, EscapesLinesThatWouldReadAsSomethingElse)
{
    // Two leading spaces would read as a continuation, so they are escaped after another line but
    // not on the first; one space or a tab needs nothing. Leading blank lines are dropped before
    // that choice, so "  x" after "" and "\r" counts as first. Brackets are escaped only if they
    // form a valid stamp: "[media 0 ...]" does not. A leading backslash is doubled only when
    // something else in the file needs escapes.
    const struct {
        std::vector<Line> lines;
        const char16_t *body;
        bool escapes;
    } cases[] = {
        {{Line(u"Plan", {}), Line(u"  - sub item", {})}, u"Plan\n\\  - sub item\n", true},
        {{Line(u"a", {}), Line(u"[00:10:00.000] text", {})}, u"a\n\\[00:10:00.000] text\n", true},
        {{Line(u"[@ 2024-03-05T09:15:02Z] x", {})}, u"\\[@ 2024-03-05T09:15:02Z] x\n", true},
        {{Line(u"[media 00:00:01.000] typed", {})}, u"\\[media 00:00:01.000] typed\n", true},
        {{Line(u"[media soon] x", {})}, u"[media soon] x\n", false},
        {{Line(u"[media 3 00:00:01.000] typed", {})}, u"\\[media 3 00:00:01.000] typed\n", true},
        {{Line(u"[media 0 00:00:01.000] x", {})}, u"[media 0 00:00:01.000] x\n", false},
        {{Line(u"\u2028text", {})}, u"\\\n  text\n", true},
        {{Line(u"", {}), Line(u" \t\u2028text", {})}, u"\\ \t\n  text\n", true},
        {{Line(u"\\b", {}), Line(u"  c", {})}, u"\\\\b\n\\  c\n", true},
        {{Line(u"x", countdown(1)), Line(u"  y", {})}, u"[00:00:01.000] x\n\\  y\n", true},
        {{Line(u"  first", {}), Line(u"second", {})}, u"  first\nsecond\n", false},
        {{Line(u"", {}), Line(u"\r", {}), Line(u"  x", {})}, u"  x\n", false},
        {{Line(u" ", {}), Line(u"\t", {})}, u"\n", false},
        {{Line(u"a", {}), Line(u"\\b", {})}, u"a\n\\b\n", false},
        {{Line(u"[x] y", {}), Line(u"[link](u)", {}), Line(u"[@ tomorrow] x", {})},
         u"[x] y\n[link](u)\n[@ tomorrow] x\n",
         false},
        {{Line(u"a", {}), Line(u" b", {}), Line(u"\t c", {})}, u"a\n b\n\t c\n", false},
    };
    for (const auto &c : cases) {
        const std::u16string text = MarkdownNote::text(note(c.lines));
        EXPECT_EQ(printable(text.substr(text.find(u"---\n\n") + 5)), printable(c.body))
            << printable(text);
        // Checked in both directions: the announcement must also be absent when nothing is
        // escaped, as otherwise a plain "\\b" line would lose its backslash on reading.
        EXPECT_EQ(text.find(u"\nescapes: \\\n") != std::u16string::npos, c.escapes)
            << printable(text);
    }
}

TEST(MarkdownNoteWriter, WritesValuesOutsideTheClockRangeInAnExactForm)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values too large for clock fields go whole into the seconds field, after zero hours and
    // minutes. The whole-second timer reaches further than the millisecond form: 2e12 seconds is
    // still 555555555 hours, 33 minutes and 20 seconds there, but "2e+12" as a time. The timer
    // drops the sign here too.
    const struct {
        double seconds;
        const char16_t *timer;
        const char16_t *time;
    } cases[] = {
        {inf, u"00:00:inf", u"00:00:inf"},
        {-inf, u"00:00:inf", u"-00:00:inf"},
        {nan, u"00:00:nan", u"00:00:nan"},
        {1e300, u"00:00:1e+300", u"00:00:1e+300"},
        {-2e12, u"555555555:33:20", u"-00:00:2e+12"},
        {1e16, u"00:00:1e+16", u"00:00:1e+16"},
    };
    for (const auto &c : cases) {
        // One value serves as duration, held time and stamp, so a single file shows all three
        // spellings.
        const std::u16string text =
            MarkdownNote::text(note({Line(u"x", countdown(c.seconds))}, c.seconds, c.seconds));
        EXPECT_NE(text.find(testing::joined({u"timer: ", std::u16string(c.timer), u"\n"})),
                  std::u16string::npos)
            << printable(text);
        EXPECT_NE(text.find(testing::joined({u"remaining: ", std::u16string(c.time), u"\n"})),
                  std::u16string::npos)
            << printable(text);
        EXPECT_NE(text.find(testing::joined({u"[", std::u16string(c.time), u"] x\n"})),
                  std::u16string::npos)
            << printable(text);
    }
}

} // namespace
} // namespace tavrinol
