// Tests of the note file reader: header settings, stamp forms, continuation lines, hostile input.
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
using testing::utcInstant;
using Line = NoteSnapshot::Line;

// Takes a literal the way a test spells it, converts it with u16 to the UTF-16 text that the
// reader works on, and returns what the reader makes of it. Tests that need single UTF-16 units or
// very long texts call MarkdownNote::snapshot directly instead.
NoteSnapshot read(std::string_view text)
{
    return MarkdownNote::snapshot(u16(text));
}

std::vector<std::string> texts(const NoteSnapshot &note)
{
    std::vector<std::string> out;
    for (const Line &line : note.lines)
        out.push_back(printable(line.text));
    return out;
}

TEST(MarkdownNoteReader, ReadsTheWorkedExample)
{
    // The continuation "second part" has 15 spaces before it: the 14 characters of
    // "[00:22:55.000]" and the space after it. "more" has two, the indentation below a line
    // without a stamp. The blank line after the header belongs to the header, while the one before
    // "notes" is a line of the note.
    const NoteSnapshot note = read("---\n"
                                   "timer: 00:25:00\n"
                                   "remaining: 00:12:30.500\n"
                                   "detail: h:m:s\n"
                                   "---\n"
                                   "\n"
                                   "[00:24:50.200 @ 2024-03-05T10:15:02.250] Agenda\n"
                                   "[00:22:55.000] first point\n"
                                   "               second part\n"
                                   "\n"
                                   "notes\n"
                                   "  more\n"
                                   "[@ 2024-03-05T10:20:00.000] call back\n");
    // Times become seconds: 00:25:00 is 1500, 00:12:30.500 is 750.5 and 00:24:50.200 is 1490.2. A
    // stamp's kind follows from its own form and not from the header's mode: the last one starts
    // with "@", so it is a clock stamp in a countdown note.
    const NoteSnapshot expected(
        1, 1500, 750.5, StampFormat::clock, StampMode::countdown,
        {Line(u"Agenda",
              LineStamp(1490.2, localInstant(2024, 3, 5, 10, 15, 2, 250), StampMode::countdown)),
         Line(u"first point\u2028second part", LineStamp(1375, std::nullopt, StampMode::countdown)),
         Line(u"", std::nullopt), Line(u"notes\u2028more", std::nullopt),
         Line(u"call back",
              LineStamp(std::nullopt, localInstant(2024, 3, 5, 10, 20, 0), StampMode::clock))});
    EXPECT_EQ(note, expected);
}

TEST(MarkdownNoteReader, FallsBackToOneEmptyLineAndTheDefaults)
{
    // A snapshot read from a file has at least one line, even when the file holds nothing. The
    // default duration is one hour, with no held time.
    const NoteSnapshot defaults(1, 3600, std::nullopt, StampFormat::clock, StampMode::countdown,
                                {Line(u"", std::nullopt)});
    // Blank lines before the first text are skipped, whether they hold spaces, tabs or carriage
    // returns, and an empty block between two "---" lines counts as a header, not as two lines of
    // text.
    for (const char *text : {"", "\n", "\n\n \t\n", "---\n---\n", "\r\n\r\n"})
        EXPECT_EQ(read(text), defaults) << printable(u16(text));
}

// A "---" that nothing closes is a thematic break, or the start of a note someone else wrote:
// the whole text is the note's, its settings the defaults.
TEST(MarkdownNoteReader, AnUnclosedHeaderIsText)
{
    // The last line feed ends a line and does not start another, so " --- \n\n" is two lines and
    // not three. Stamps are still read in such a text: the last case loses its "[00:01:00.000] ",
    // although the "stamps: clock" above it has no effect.
    const struct {
        const char *file;
        std::vector<std::string> lines;
    } cases[] = {
        {"---", {"---"}},
        {" --- \n\n", {" --- ", ""}},
        {"---\n# Project plan\nWe ship in March.\n- item one\n",
         {"---", "# Project plan", "We ship in March.", "- item one"}},
        {"---\ntimer: 00:10:00\nstamps: clock\n[00:01:00.000] kept\n",
         {"---", "timer: 00:10:00", "stamps: clock", "kept"}},
    };
    for (const auto &c : cases) {
        const NoteSnapshot note = read(c.file);
        EXPECT_EQ(texts(note), c.lines) << c.file;
        // The last case names 00:10:00 and clock stamps, so a reader that applied settings before
        // it had found the closing "---" would give 600 here and clock in the next check.
        EXPECT_EQ(note.duration, 3600) << c.file;
        EXPECT_EQ(note.stampMode, StampMode::countdown) << c.file;
        // The lines must not be kept a second time as header lines, or saving the note would write
        // them twice.
        EXPECT_EQ(note.extraHeaderLines, std::vector<std::u16string>{}) << c.file;
    }
}

// A block between two "---" lines is front matter only when every line of it is: another
// program's Markdown with a heading or a paragraph there is text, all of it, and none of the
// lines that look like settings is applied. It used to be hidden, "detail: m" changing the gutter.
TEST(MarkdownNoteReader, ABlockHoldingTextIsNoHeader)
{
    // One bad line is enough to turn the whole block into text. What disqualifies a line here is
    // an unquoted key with spaces in it, as in "my key: value", plain prose, or a colon with no
    // space after it, as in "timer:00:10:00". The comment and the blank line in the fourth case
    // would be accepted by themselves.
    const struct {
        const char *file;
        std::vector<std::string> lines;
    } cases[] = {
        {"---\n# Title\ndetail: m\nSome text.\n---\nmore\n",
         {"---", "# Title", "detail: m", "Some text.", "---", "more"}},
        {"---\ntimer: 00:10:00\nNote that this is prose: it has a colon.\n---\nx\n",
         {"---", "timer: 00:10:00", "Note that this is prose: it has a colon.", "---", "x"}},
        // Headings alone are no front matter either; a comment needs a setting beside it.
        {"---\n# Chapter one\n---\ntext\n", {"---", "# Chapter one", "---", "text"}},
        {"---\nstamps: clock\n## Minutes\n\nmy key: value\n---\n",
         {"---", "stamps: clock", "## Minutes", "", "my key: value", "---"}},
        {"---\ntimer:00:10:00\n---\n", {"---", "timer:00:10:00", "---"}},
    };
    for (const auto &c : cases) {
        const NoteSnapshot note = read(c.file);
        EXPECT_EQ(texts(note), c.lines) << c.file;
        EXPECT_EQ(note.duration, 3600) << c.file;
        // "detail: m" in the first case would leave only the minutes, so this comparison shows
        // that the setting was not applied on the way to the line that disqualifies the block.
        EXPECT_EQ(note.format, NoteSnapshot::withDefaults().format) << c.file;
        EXPECT_EQ(note.stampMode, StampMode::countdown) << c.file;
        EXPECT_EQ(note.extraHeaderLines, std::vector<std::u16string>{}) << c.file;
    }
}

// What front matter holds: quoted keys, keys with colons, lists and nested values, comments
// beside settings, an empty block.
TEST(MarkdownNoteReader, ReadsFrontMatterOfOtherPrograms)
{
    // Each line is kept as it stands, indentation included, because nested values depend on it. A
    // colon may end the line, as in "title:", and a block of one blank line is a header whose
    // blank line is kept.
    const struct {
        const char *file;
        std::vector<std::u16string> extra;
    } cases[] = {
        {"---\n\"my key\": 1\nog:image: a.png\ntitle:\n---\ntext\n",
         {u"\"my key\": 1", u"og:image: a.png", u"title:"}},
        {"---\ntags:\n  - one\n- two\nauthor:\n  name: A B\n  mail: a@b\n---\ntext\n",
         {u"tags:", u"  - one", u"- two", u"author:", u"  name: A B", u"  mail: a@b"}},
        {"---\n# generated\nlayout: post\n---\ntext\n", {u"# generated", u"layout: post"}},
        {"---\n\n---\ntext\n", {u""}},
    };
    for (const auto &c : cases) {
        const NoteSnapshot note = read(c.file);
        // Only "text" may remain: a header line that leaked into the body would show up here as
        // another line.
        EXPECT_EQ(texts(note), std::vector<std::string>{"text"}) << c.file;
        EXPECT_EQ(note.extraHeaderLines, c.extra) << c.file;
    }
}

TEST(MarkdownNoteReader, KeepsHeaderLinesThatAreNotSettings)
{
    // Carriage returns before a line feed are dropped in the header, even two of them, and add no
    // blank line. The closing "---" may have a space after it. The space after "- one" stays,
    // since it belongs to a line that the reader only passes on.
    const NoteSnapshot note = read("---\r\n"
                                   "title: Plan\r\n"
                                   "timer: 00:10:00\n"
                                   "# a comment\n"
                                   "\n"
                                   "tags:\n"
                                   "  - one \n"
                                   "Timer: 5\r\r\n"
                                   "--- \r\r\n"
                                   "text\n");
    EXPECT_EQ(note.duration, 600);
    // Setting names are case-sensitive, so "Timer: 5" is kept as someone else's line and the
    // duration stays 600. The real timer line is missing from this list because its value is held
    // in the snapshot itself.
    EXPECT_EQ(note.extraHeaderLines,
              (std::vector<std::u16string>{u"title: Plan", u"# a comment", u"", u"tags:",
                                           u"  - one ", u"Timer: 5"}));
    EXPECT_EQ(texts(note), std::vector<std::string>{"text"});
}

TEST(MarkdownNoteReader, ReadsHeaderSettings)
{
    // Times are sums of three numbers, each of which may be a fraction, go past 59 or be written
    // in hexadecimal: 0x1p1:0:1e1 is 2 * 3600 + 0 + 10 = 7210, and +1:.5:2. is 3600 + 30 + 2 =
    // 3632. A minus sign applies to the whole sum. Two parts, four parts or a space inside make
    // the value unreadable, which leaves the default.
    const struct {
        const char *header;
        double duration;
        // Empty when no time is held. The last line with a given name decides, even if it cannot
        // be read: "remaining: soon" after "remaining: 1:0:0" clears the hour, just as "stamps:
        // other" after "stamps: clock" goes back to countdown.
        std::optional<double> held;
        // The four flags are hours, minutes, seconds and subseconds. Parts of "detail" may come in
        // any order, and unknown or empty ones are ignored: "s.1::x:h" sets all but the minutes.
        // An empty value turns all four off, which differs from leaving the line out.
        StampFormat format;
        StampMode mode;
    } cases[] = {
        {"timer: 00:30:00", 1800, {}, StampFormat::clock, StampMode::countdown},
        {"Timer: 00:30:00", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"timer: soon", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"timer: 0:90:00", 5400, {}, StampFormat::clock, StampMode::countdown},
        {"timer: 1.5:00:00", 5400, {}, StampFormat::clock, StampMode::countdown},
        {"timer:  -00:00:05.5 ", -5.5, {}, StampFormat::clock, StampMode::countdown},
        {"timer: 00:01", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"timer: 00:00:01:00", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"timer: 00: 00:01", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"timer: 0x1p1:0:1e1", 7210, {}, StampFormat::clock, StampMode::countdown},
        {"timer: +1:.5:2.", 3632, {}, StampFormat::clock, StampMode::countdown},
        {"timer: 1:00:00\ntimer: 2:00:00", 7200, {}, StampFormat::clock, StampMode::countdown},
        {"remaining: 00:12:30.500", 3600, 750.5, StampFormat::clock, StampMode::countdown},
        {"remaining: -00:00:00.250", 3600, -0.25, StampFormat::clock, StampMode::countdown},
        {"remaining: 1:0:0\nremaining: soon", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"detail: h:m:s.1", 3600, {}, StampFormat::exact, StampMode::countdown},
        {"detail: m", 3600, {}, StampFormat::minutesOnly, StampMode::countdown},
        {"detail: H : M", 3600, {}, {true, true, false, false}, StampMode::countdown},
        {"detail: seconds", 3600, {}, {false, false, true, false}, StampMode::countdown},
        {"detail: none", 3600, {}, {false, false, false, false}, StampMode::countdown},
        {"detail:", 3600, {}, {false, false, false, false}, StampMode::countdown},
        {"detail: s.1::x:h", 3600, {}, {true, false, true, true}, StampMode::countdown},
        {"stamps: clock", 3600, {}, StampFormat::clock, StampMode::clock},
        {"stamps: JOURNAL", 3600, {}, StampFormat::clock, StampMode::clock},
        {"stamps: media", 3600, {}, StampFormat::clock, StampMode::media},
        {"stamps: Media", 3600, {}, StampFormat::clock, StampMode::media},
        {"stamps: countdown", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"stamps: anything", 3600, {}, StampFormat::clock, StampMode::countdown},
        {"stamps: clock\nstamps: other", 3600, {}, StampFormat::clock, StampMode::countdown},
    };
    for (const auto &c : cases) {
        // The text after the header shows that a setting with an unreadable value still leaves the
        // block a header: it must not push the header's lines into the note.
        const NoteSnapshot note = read(std::string("---\n") + c.header + "\n---\n\nx\n");
        EXPECT_EQ(note.duration, c.duration) << c.header;
        EXPECT_EQ(note.heldRemaining, c.held) << c.header;
        EXPECT_EQ(note.format, c.format) << c.header;
        EXPECT_EQ(note.stampMode, c.mode) << c.header;
        EXPECT_EQ(note.version, 1);
        EXPECT_EQ(texts(note), std::vector<std::string>{"x"}) << c.header;
    }
}

TEST(MarkdownNoteReader, ReadsNonFiniteTimes)
{
    // Infinity times 3600 stays infinite. The not-a-number case below needs isnan, because such a
    // value is not equal even to itself and EXPECT_EQ would fail.
    EXPECT_TRUE(std::isinf(read("---\ntimer: INF:0:0\n---\n").duration));
    EXPECT_TRUE(std::isnan(read("---\ntimer: 0:nan:0\n---\n").duration));
    EXPECT_EQ(read("---\nremaining: -00:00:Infinity\n---\n").heldRemaining,
              -std::numeric_limits<double>::infinity());
    // A number too large for a double becomes infinity and one too small becomes 0, instead of
    // making the setting unreadable.
    EXPECT_EQ(read("---\ntimer: 1e400:0:0\n---\n").duration,
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(read("---\ntimer: 0:0:1e-400\n---\n").duration, 0);
    EXPECT_EQ(read("---\ntimer: 0:0:0x1p99999\n---\n").duration,
              std::numeric_limits<double>::infinity());
    // Here the exponent itself is too long for a 64-bit integer, so it must not wrap around while
    // it is gathered: the small factor in front cannot bring the value back into range.
    EXPECT_EQ(read("---\ntimer: 0:0:0.00001e99999999999999999999\n---\n").duration,
              std::numeric_limits<double>::infinity());
    // Only whole words count: "infinit" and "nan(1)" are not numbers, so the duration falls back
    // to 3600.
    EXPECT_EQ(read("---\ntimer: 0:0:infinit\n---\n").duration, 3600);
    EXPECT_EQ(read("---\ntimer: 0:0:nan(1)\n---\n").duration, 3600);
}

struct StampCase {
    const char *piece;
    // Empty when the piece is no stamp. The expected text is then the whole piece, brackets
    // included, so that nothing the user typed is lost.
    std::optional<LineStamp> stamp;
    const char *text;
};

TEST(MarkdownNoteReader, ReadsStampForms)
{
    // Without "Z" or an offset a time is local to the machine's zone, so the expected value has to
    // be built in the same zone. With an offset it is fixed: 10:15:02.250+01:00 is 09:15:02.250
    // UTC, and 07:45:02.5-01:30 is 09:15:02.500 UTC.
    const Instant local = localInstant(2024, 3, 5, 10, 15, 2, 250);
    const Instant utc = utcInstant(2024, 3, 5, 9, 15, 2);
    // A part that cannot be read is dropped if the stamp still has the value its kind needs:
    // "[00:01:00.000 @ tomorrow]" keeps its 60 seconds. Media stamps are stricter, and a bad date
    // makes the whole piece text. Track numbers count from 1 in the file and from 0 in the stamp,
    // so 65536 becomes 65535, the largest 16-bit value, and 65537 is refused. One space after the
    // bracket is removed, further ones belong to the text.
    const StampCase cases[] = {
        {"[00:29:58.100] hi", LineStamp(1798.1, std::nullopt, StampMode::countdown), "hi"},
        {"[@ 2024-03-05T10:15:02.250] call", LineStamp(std::nullopt, local, StampMode::clock),
         "call"},
        {"[@ 2024-03-05T09:15:02Z 00:05:00.000] call", LineStamp(300, utc, StampMode::clock),
         "call"},
        {"[@ 2024-03-05T09:15:02Z later] call", LineStamp(std::nullopt, utc, StampMode::clock),
         "call"},
        {"[@ 2024-03-05T10:15:02.250+01:00] x",
         LineStamp(std::nullopt, utcInstant(2024, 3, 5, 9, 15, 2, 250), StampMode::clock), "x"},
        {"[@2024-03-05T07:45:02.5-01:30] x",
         LineStamp(std::nullopt, utcInstant(2024, 3, 5, 9, 15, 2, 500), StampMode::clock), "x"},
        {"[00:01:00.000 @ tomorrow] x", LineStamp(60, std::nullopt, StampMode::countdown), "x"},
        {"[00:01:00.000 @ 2024-03-05T10:15:02.250] x", LineStamp(60, local, StampMode::countdown),
         "x"},
        {"[ -00:01:00.000 @ ] x", LineStamp(-60, std::nullopt, StampMode::countdown), "x"},
        {"[00:01:00.000]x", LineStamp(60, std::nullopt, StampMode::countdown), "x"},
        {"[00:01:00.000]  x", LineStamp(60, std::nullopt, StampMode::countdown), " x"},
        {"[00:01:00.000]", LineStamp(60, std::nullopt, StampMode::countdown), ""},
        {"[00:01:00.000] a ] b", LineStamp(60, std::nullopt, StampMode::countdown), "a ] b"},
        {"[@ tomorrow] x", std::nullopt, "[@ tomorrow] x"},
        {"[soon] x", std::nullopt, "[soon] x"},
        {"[@] x", std::nullopt, "[@] x"},
        {"[--:--:--.---] x", std::nullopt, "[--:--:--.---] x"},
        {"[00:01:00.000 x", std::nullopt, "[00:01:00.000 x"},
        {" [00:01:00.000] x", std::nullopt, " [00:01:00.000] x"},
        {"[@ 2024-02-30T10:15:02.250] x", std::nullopt, "[@ 2024-02-30T10:15:02.250] x"},
        {"[@ 2024-03-05T24:00:00.000] x", std::nullopt, "[@ 2024-03-05T24:00:00.000] x"},
        {"[@ 2024-03-05T10:15:02.25] x", std::nullopt, "[@ 2024-03-05T10:15:02.25] x"},
        {"[@ 9999-03-05T10:15:02.250] x", std::nullopt, "[@ 9999-03-05T10:15:02.250] x"},
        {"[@ 2024-03-05T09:15:02z] x", std::nullopt, "[@ 2024-03-05T09:15:02z] x"},
        {"[media 00:12:34.567] seen", LineStamp::media(754.567, std::nullopt), "seen"},
        {"[media 03:00:00.000 @ 2024-03-05T10:15:02.250] end", LineStamp::media(10800, local),
         "end"},
        {"[media  00:00:01.000 ]x", LineStamp::media(1, std::nullopt), "x"},
        {"[media 00:00:01.000 @ tomorrow] x", std::nullopt, "[media 00:00:01.000 @ tomorrow] x"},
        {"[media 00:00:01.000 @ ] x", std::nullopt, "[media 00:00:01.000 @ ] x"},
        {"[media soon] x", std::nullopt, "[media soon] x"},
        {"[media] x", std::nullopt, "[media] x"},
        {"[media @ 2024-03-05T10:15:02.250] x", std::nullopt,
         "[media @ 2024-03-05T10:15:02.250] x"},
        {"[Media 00:00:01.000] x", std::nullopt, "[Media 00:00:01.000] x"},
        // Stamps of a track other than the first carry its number, from 1 without a leading zero.
        {"[media 2 00:00:01.000] x", LineStamp::media(1, std::nullopt, 1), "x"},
        {"[media 1 00:00:01.000] x", LineStamp::media(1, std::nullopt, 0), "x"},
        {"[media  65536  00:00:01.000 @ 2024-03-05T10:15:02.250] x",
         LineStamp::media(1, local, 65535), "x"},
        {"[media 65537 00:00:01.000] x", std::nullopt, "[media 65537 00:00:01.000] x"},
        {"[media 0 00:00:01.000] x", std::nullopt, "[media 0 00:00:01.000] x"},
        {"[media 02 00:00:01.000] x", std::nullopt, "[media 02 00:00:01.000] x"},
        {"[media -2 00:00:01.000] x", std::nullopt, "[media -2 00:00:01.000] x"},
        {"[media x 00:00:01.000] x", std::nullopt, "[media x 00:00:01.000] x"},
        {"[media 2 soon] x", std::nullopt, "[media 2 soon] x"},
        {"[media 2] x", std::nullopt, "[media 2] x"},
        {"[media 00:00:01.000 2] x", std::nullopt, "[media 00:00:01.000 2] x"},
        {"[media 2 3 00:00:01.000] x", std::nullopt, "[media 2 3 00:00:01.000] x"},
    };
    for (const StampCase &c : cases) {
        const NoteSnapshot note = read(std::string("a\n") + c.piece + "\n");
        // Must stop the test on failure, since the checks below index the second line.
        ASSERT_EQ(note.lines.size(), 2u) << c.piece;
        EXPECT_EQ(note.lines[1].stamp, c.stamp) << c.piece;
        EXPECT_EQ(printable(note.lines[1].text), c.text) << c.piece;
    }
}

TEST(MarkdownNoteReader, JoinsIndentedLinesToTheLineBefore)
{
    // Two spaces or more join a line to the one before; one space or a tab does not. How many are
    // removed depends on the line before: up to 15 after "[00:22:55.000] ", so 17 leave 2 and 4
    // leave none, and up to 2 after a line without a stamp. Without a stamp or a setting of this
    // program in the file, as with "other: 1", the indentation is kept whole.
    const struct {
        const char *file;
        std::vector<std::string> lines;
    } cases[] = {
        {"Title\n    indented\nplain", {"Title\\u2028    indented", "plain"}},
        {"---\ndetail: h:m:s\n---\n\nnotes\n  more\n", {"notes\\u2028more"}},
        {"---\nother: 1\n---\n\nnotes\n  more\n", {"notes\\u2028  more"}},
        {"---\ntimer: 0:0:1\n---\n\n[00:22:55.000] first point\n               second part\n",
         {"first point\\u2028second part"}},
        {"---\ntimer: 0:0:1\n---\n\n[00:22:55.000] a\n                 b\n", {"a\\u2028  b"}},
        {"---\ntimer: 0:0:1\n---\n\n[00:22:55.000] a\n    b\n", {"a\\u2028b"}},
        {"---\ntimer: 0:0:1\n---\n\n[00:22:55.000] a\n\n    b\n", {"a", "\\u2028  b"}},
        {"  first\n  second\n", {"  first\\u2028  second"}},
        {"\n \n\t\n  \n x\n", {" x"}},
        {"a\n \tb\n\tc\n", {"a", " \\u0009b", "\\u0009c"}},
        // A lone carriage return ends a line, as a line feed does.
        {"a\r\n  b\r\nc\rd\r\r\n", {"a\\u2028  b", "c", "d", ""}},
        {"a\n\n", {"a", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(read(c.file)), c.lines) << printable(u16(c.file));
}

// A continuation loses the stamp's width in characters: a surrogate pair in the stamp is one,
// whether it stands among the units looked at eight at a time or among the last few.
TEST(MarkdownNoteReader, IndentsContinuationsByTheStampsWidthInCharacters)
{
    const std::u16string stamp = u"[@ 2024-03-05T09:15:02Z \U0001F600]";
    // The stamp is 26 characters but 27 UTF-16 units. With the space after it, 27 of the 28 spaces
    // go and one is left before "b". Counting units would remove all 28.
    const std::u16string continuation = std::u16string(28, u' ') + u"b\n";
    const struct {
        std::u16string file;
        std::vector<std::string> lines;
    } cases[] = {
        {stamp + u" a line of text\n" + continuation, {"a line of text\\u2028 b"}},
        {stamp + u"\n" + continuation, {"\\u2028 b"}},
    };
    for (const auto &c : cases) {
        const NoteSnapshot note = MarkdownNote::snapshot(c.file);
        EXPECT_EQ(texts(note), c.lines) << printable(c.file);
        // Guards the dereference below. The emoji stands where a time left could be and is not
        // one, so only the wall clock is read.
        ASSERT_TRUE(note.lines[0].stamp) << printable(c.file);
        EXPECT_EQ(note.lines[0].stamp->wallClock, utcInstant(2024, 3, 5, 9, 15, 2));
    }
}

// Each unit that the normal form changes is found wherever it stands: within the first units of a
// long text, which are looked at eight at a time, and among its last few, which are looked at one
// by one.
TEST(MarkdownNoteReader, PutsWhatItReadsIntoTheNormalForm)
{
    // These are 33 units, so with one more the text is four groups of eight and two left over: a
    // unit put in front falls into the first group, and one put at the end into the remainder.
    const std::u16string longLine = u"a line of more than sixteen units";
    // A paragraph separator becomes the soft line break used inside a line, and the two
    // noncharacters become the replacement character. None of them splits the line, so one line is
    // expected each time.
    const struct {
        char16_t unit;
        const char *normal;
    } units[] = {
        {u'\u2029', "\\u2028"},
        {u'\uFDD0', "\\uFFFD"},
        {u'\uFDD1', "\\uFFFD"},
    };
    for (const auto &u : units) {
        const std::u16string unit(1, u.unit);
        const std::string line = printable(longLine);
        EXPECT_EQ(texts(MarkdownNote::snapshot(unit + longLine)),
                  std::vector<std::string>{u.normal + line})
            << u.normal;
        EXPECT_EQ(texts(MarkdownNote::snapshot(longLine + unit)),
                  std::vector<std::string>{line + u.normal})
            << u.normal;
    }
    // A carriage return is checked apart from the others because it splits the text. At the very
    // start it leaves an empty first line, unlike leading line feeds, which are skipped.
    EXPECT_EQ(texts(MarkdownNote::snapshot(u"\r" + longLine)),
              (std::vector<std::string>{"", printable(longLine)}));
    EXPECT_EQ(texts(MarkdownNote::snapshot(longLine + u"\rb")),
              (std::vector<std::string>{printable(longLine), "b"}));
}

// Only a header that says "escapes: \" makes a leading backslash an escape: in any other file
// such a line reads as it always did.
TEST(MarkdownNoteReader, ReadsEscapedLinesOnlyWhenTheHeaderSaysSo)
{
    // Each line needs its escape for a different reason: an empty first line would be skipped, an
    // indented one would join the line before, a bracketed time would become a stamp, and a
    // leading backslash would be taken for an escape itself. One backslash is removed, so two
    // leave one.
    const char *body = "\\\n"
                       "  after an empty first line\n"
                       "\\  - sub item\n"
                       "\\[00:10:00.000] typed\n"
                       "\\\\b\n"
                       "\\\n";
    // The value must be a single backslash, with spaces around it allowed; "escapes: yes" leaves
    // escaping off. Escaping and indentation are separate: the third file has a timer setting and
    // so loses the two spaces before "after", while the last one has no header and keeps them.
    const struct {
        const char *header;
        std::vector<std::string> lines;
    } cases[] = {
        {"---\ntimer: 0:0:1\nescapes: \\\n---\n",
         {"\\u2028after an empty first line", "  - sub item", "[00:10:00.000] typed", "\\b", ""}},
        {"---\nescapes:  \\ \n---\n",
         {"\\u2028after an empty first line", "  - sub item", "[00:10:00.000] typed", "\\b", ""}},
        {"---\ntimer: 0:0:1\nescapes: yes\n---\n",
         {"\\\\u2028after an empty first line", "\\  - sub item", "\\[00:10:00.000] typed", "\\\\b",
          "\\"}},
        {"",
         {"\\\\u2028  after an empty first line", "\\  - sub item", "\\[00:10:00.000] typed",
          "\\\\b", "\\"}},
    };
    for (const auto &c : cases) {
        const NoteSnapshot note = read(std::string(c.header) + body);
        EXPECT_EQ(texts(note), c.lines) << c.header;
        for (const Line &line : note.lines)
            EXPECT_FALSE(line.stamp.has_value()) << c.header;
        // The escapes line is taken as a setting even when its value is not the backslash, so it
        // is not passed on with the other header lines.
        EXPECT_TRUE(note.extraHeaderLines.empty()) << c.header;
    }
}

// Each of these is megabytes long; a reader that is quadratic anywhere would not finish.
TEST(MarkdownNoteReader, ReadsHostileTextsInLinearTime)
{
    const std::size_t size = 10'000'000;
    // Each fill repeats a character that could start or continue something the reader looks for,
    // such as a stamp, a time, a header or an indentation, without ever completing it.
    for (const char16_t fill : {u'[', u':', u'x', u'@', u'-', u' ', u'0'}) {
        const NoteSnapshot note = MarkdownNote::snapshot(std::u16string(size, fill));
        ASSERT_EQ(note.lines.size(), 1u);
        // A text of spaces alone is blank and gives the one empty line; any other fill comes back
        // in full.
        EXPECT_EQ(note.lines[0].text.size(), fill == u' ' ? 0 : size);
    }
    // Ten million digits are far beyond the range of a double, but the form is still that of a
    // time, so the line must have a stamp.
    std::u16string longStamp = testing::joined({u"[00:00:", std::u16string(size, u'1'), u"] x"});
    EXPECT_TRUE(MarkdownNote::snapshot(longStamp).lines[0].stamp);
    // Far too many colons for a time, so the default must remain.
    std::u16string header =
        testing::joined({u"---\ntimer: ", std::u16string(size, u':'), u"\n---\n"});
    EXPECT_EQ(MarkdownNote::snapshot(header).duration, 3600);

    // Each continuation is joined to the same growing line, so copying or rescanning that line for
    // every one of them would take quadratic time.
    std::u16string continued = u"---\ntimer: 0:0:1\n---\n\n[00:00:01.000] start\n";
    for (int i = 0; i < 200'000; ++i)
        continued += u"               more\n";
    const NoteSnapshot note = MarkdownNote::snapshot(continued);
    ASSERT_EQ(note.lines.size(), 1u);
    // "start" is 5 units, and each continuation adds a soft break and the 4 units of "more" once
    // its 15 spaces are gone: 1,000,005 in all.
    EXPECT_EQ(note.lines[0].text.size(), 5u + 200'000u * 5u);

    // Each line opens brackets that nothing closes. A search for the closing one that ran past the
    // end of its line would go through the rest of the text a million times.
    std::u16string brackets;
    for (int i = 0; i < 1'000'000; ++i)
        brackets += u"[[:@\n";
    EXPECT_EQ(MarkdownNote::snapshot(brackets).lines.size(), 1'000'000u);
}

} // namespace
} // namespace tavrinol
