// Tests of the time-coded exports: the time base, how lines group under their stamps, subtitle
// cues, and each format's text for one meeting note with quotes, commas, "-->", markup, non-ASCII
// text, soft breaks, overtime and unstamped lines.
#include "NoteTestSupport.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/StampTimeline.h"
#include "tavrinol/TimedExport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

namespace tavrinol {
namespace {

using testing::localInstant;
using testing::printable;
using Format = TimedExport::Format;
using Line = NoteSnapshot::Line;

// The kind is passed explicitly because a stamp without time left would otherwise come out as
// clock, and the cases below need countdown stamps that have no value yet.
LineStamp countdown(std::optional<double> remaining, std::optional<Instant> at = std::nullopt)
{
    return LineStamp(remaining, at, StampMode::countdown);
}

// Takes the instant first, the reverse of countdown() and of LineStamp's constructor. The explicit
// kind keeps a stamp that also carries its time left from turning into a countdown stamp.
LineStamp clock(std::optional<Instant> at, std::optional<double> remaining = std::nullopt)
{
    return LineStamp(remaining, at, StampMode::clock);
}

// With the default 1800 s, the elapsed time of a countdown stamp is 1800 minus its time left, so
// countdown(1790) sits at 10 s. Many expected values below follow from this.
NoteSnapshot note(std::vector<Line> lines, double duration = 1800)
{
    return NoteSnapshot(1, duration, std::nullopt, StampFormat::clock, StampMode::countdown,
                        std::move(lines));
}

// A 30-minute meeting. The title was written before the timer started; the last stamped line
// was written 65 s into overtime; one stamp never got its value.
NoteSnapshot meeting()
{
    // Elapsed times that later expectations rely on: 1800 - 1795.25 = 4.75 s, 1800 - 1790 = 10 s
    // and 1800 + 65 = 1865 s. U+2028 is a soft break inside one line, so the text after it shares
    // that line's stamp.
    return note({
        Line(u"Weekly \"sync\", room 4", std::nullopt),
        Line(u"Intro <b>bold</b> & co",
             countdown(1795.25, localInstant(2024, 3, 5, 10, 0, 4, 750))),
        Line(u"a --> b\u2028second part", countdown(1790)),
        Line(u"", std::nullopt),
        Line(u"   ", std::nullopt),
        Line(u"caf\u00E9, \u65E5\u672C", std::nullopt),
        Line(u"overtime", countdown(-65)),
        Line(u"pending", countdown(std::nullopt)),
    });
}

std::optional<double> momentOf(const std::vector<Line> &lines, double duration,
                               const LineStamp &stamp)
{
    // noteTimeBase takes the note's lines and duration and returns a callable; calling that with a
    // stamp gives its second, or nullopt when the stamp has no place on the note's time base.
    return StampTimeline::noteTimeBase(lines, duration)(stamp);
}

TEST(StampTimeline, PlacesStampsOnTheNotesTimeBase)
{
    const Instant nine = localInstant(2024, 3, 5, 9, 0, 0);
    using std::chrono::seconds;
    // A time-of-day note counts from its earliest stamp. A countdown note counts from the timer's
    // start: 10 s in at 9:00:10, 600 s in at 9:10:00 (the timer was paused in between).
    const std::vector<Line> clockNote = {Line(u"late", clock(nine + seconds(90))),
                                         Line(u"early", clock(nine))};
    // Both lines put the timer's start at 9:00:00 (9:00:10 less 10 s, 9:10:00 less 600 s), which
    // is what lets a stamp with only a time of day be placed on the countdown scale.
    const std::vector<Line> countdownNote = {Line(u"a", countdown(1790, nine + seconds(10))),
                                             Line(u"b", countdown(1200, nine + seconds(600)))};
    struct Case {
        const char *name;
        // Held by reference, so the two line vectors above have to outlive the table.
        const std::vector<Line> &lines;
        LineStamp stamp;
        std::optional<double> seconds;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Results may be negative: 1900 s left of 1800 gives -100, and 8:59:30 gives -30. A time of
    // day is measured from the stamp nearest to it: 9:09:00 is 60 s before the line at 600 s, so
    // 540. An infinite or NaN value, or one whose elapsed time passes momentLimit (here 1800 +
    // momentLimit), has no place.
    const Case cases[] = {
        {"time left", countdownNote, countdown(1500.5), 299.5},
        {"overtime", countdownNote, countdown(-65), 1865},
        {"more left than the timer holds", countdownNote, countdown(1900), -100},
        {"countdown stamp uses its time left, not its moment", countdownNote, countdown(1200, nine),
         600},
        {"time of day that carries its time left sits at its elapsed time", countdownNote,
         clock(nine + seconds(40), 1760), 40},
        {"time of day alone, from the stamp nearest in time", countdownNote,
         clock(nine + seconds(120)), 120},
        {"time of day alone, nearer the later stamp", countdownNote, clock(nine + seconds(540)),
         540},
        {"time of day before the timer started", countdownNote, clock(nine - seconds(30)), -30},
        {"neither time", countdownNote, clock(std::nullopt), std::nullopt},
        {"time of day, from the earliest", clockNote,
         clock(nine + std::chrono::milliseconds(90500)), 90.5},
        {"time of day before the earliest is impossible here", clockNote, clock(nine), 0},
        {"in a time-of-day note its moment, not its time left", clockNote, clock(nine, 5), 0},
        {"countdown without time left", clockNote, countdown(std::nullopt), std::nullopt},
        {"clock without moment", clockNote, clock(std::nullopt, 5), std::nullopt},
        {"infinite time left", countdownNote, countdown(-inf), std::nullopt},
        {"not a number", countdownNote, countdown(std::nan("")), std::nullopt},
        {"past the limit", countdownNote, countdown(-StampTimeline::momentLimit), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(momentOf(c.lines, 1800, c.stamp), c.seconds) << c.name;

    // Instants centuries apart: their difference does not fit the clock's ticks, only seconds.
    const Instant earliest = Instant::min() + std::chrono::hours(24);
    // With 64-bit nanosecond ticks each end lies about 9.22e9 s from the epoch, so subtracting the
    // two instants directly would overflow. Turning each into seconds first gives about 1.84e10 s.
    const Instant latest = Instant::max() - std::chrono::hours(24);
    const std::optional<double> span = momentOf({Line(u"a", clock(earliest))}, 1800, clock(latest));
    // An assertion that ends the test, because the checks after it dereference the optional.
    ASSERT_TRUE(span.has_value());
    EXPECT_NEAR(*span,
                std::chrono::duration<double>(latest.time_since_epoch()).count() -
                    std::chrono::duration<double>(earliest.time_since_epoch()).count(),
                1);
    EXPECT_GT(*span, 1.8e10);

    // Without any stamp that has an instant there is nothing to count a time of day from.
    EXPECT_EQ(momentOf({Line(u"x", countdown(5))}, 1800, clock(nine)), std::nullopt);
}

TEST(StampTimeline, AttachesUnstampedLinesToTheStampedLineBefore)
{
    const NoteSnapshot meetingNote = meeting();
    // The last argument is an offset added to the placed seconds; it is also the moment at which
    // text ahead of the first stamp is put.
    const StampTimeline timeline(meetingNote.lines,
                                 StampTimeline::noteTimeBase(meetingNote.lines, 1800), 12);
    using Entry = StampTimeline::Entry;
    // With the offset of 12 the entries fall at 12 + 4.75, 12 + 10 and 12 + 1865. The flag is
    // false where no stamp placed the entry, as for the title. "pending" has a stamp without a
    // value, so it joins the line above just as an unstamped line does.
    const std::vector<Entry> expected = {
        Entry{12, {u"Weekly \"sync\", room 4"}, false},
        Entry{16.75, {u"Intro <b>bold</b> & co"}, true},
        Entry{22, {u"a --> b\u2028second part", u"", u"   ", u"caf\u00E9, \u65E5\u672C"}, true},
        Entry{1877, {u"overtime", u"pending"}, true},
    };
    EXPECT_EQ(timeline.entries(), expected);
    // One value per input line, blank ones included, with the offset already added. The title
    // stays nullopt although its entry shows at 12, because no stamp stands before it.
    const std::vector<std::optional<double>> lineSeconds = {std::nullopt, 16.75, 22,   22,
                                                            22,           22,    1877, 1877};
    EXPECT_EQ(timeline.lineSeconds(), lineSeconds);

    // Leading lines without text make no entry; nor does an empty note.
    const std::vector<Line> blankStart = {Line(u"", std::nullopt), Line(u"a", countdown(1790))};
    // Only "a" makes an entry; the blank line ahead of it has no stamped line to join.
    EXPECT_EQ(StampTimeline(blankStart, StampTimeline::noteTimeBase(blankStart, 1800), 0)
                  .entries()
                  .size(),
              1u);
    EXPECT_TRUE(StampTimeline({}, StampTimeline::noteTimeBase({}, 1800), 0).entries().empty());
}

TEST(StampTimeline, PlacesStampsOnTheRecordingsTimeline)
{
    // Recorded 10:00:00 to 10:01:00 (file 0–60 s), paused, resumed 10:05:00 (file from 60 s).
    const Instant ten = localInstant(2024, 3, 5, 10, 0, 0);
    using std::chrono::seconds;
    // Each segment pairs the instant it began with its second in the file. The sound is continuous
    // in the file, so the first segment must be 60 s long for the second to begin at 60.
    RecordingTimeline recording{u"rec.ogg", {{ten, 0}, {ten + seconds(300), 60}}};
    const std::vector<Line> lines = {
        Line(u"before the recording", clock(ten - seconds(5))),
        Line(u"first", countdown(1790, ten + seconds(10))),
        Line(u"in the pause", clock(ten + seconds(120))),
        Line(u"no instant", countdown(1700)),
        Line(u"at the resume", clock(ten + seconds(300))),
        Line(u"after", clock(ten + std::chrono::milliseconds(330'500))),
        Line(u"long after", clock(ten + std::chrono::hours(2))),
    };
    const StampTimeline timeline(lines, StampTimeline::recordingTimeBase(recording), 2);
    using Entry = StampTimeline::Entry;
    // Places are the segment's file second plus the time since it began, plus the offset 2: the
    // line at 10:05:30.5 gives 60 + 30.5 + 2 = 92.5. The last segment has no known end, so two
    // hours on gives 60 + 6900 + 2 = 6962. Time left does not count on this base: "no instant"
    // joins the entry before it, as does the line written in the pause.
    const std::vector<Entry> expected = {
        Entry{2, {u"before the recording"}, false},
        Entry{12, {u"first", u"in the pause", u"no instant"}, true},
        Entry{62, {u"at the resume"}, true},
        Entry{92.5, {u"after"}, true},
        Entry{6962, {u"long after"}, true},
    };
    EXPECT_EQ(timeline.entries(), expected);

    // The pause starts where the first segment's sound ends in the file.
    const StampTimeBase base = StampTimeline::recordingTimeBase(recording);
    EXPECT_EQ(base(clock(ten + std::chrono::milliseconds(59'999))), 59.999);
    // The end of a segment is exclusive: 59.999 s in is still sound, while exactly 60 s in already
    // belongs to the pause and has no place.
    EXPECT_EQ(base(clock(ten + seconds(60))), std::nullopt);
    // A note bound to a recording that has no segment yet places nothing.
    recording.segments.clear();
    // The time base is built again here, after the segments were cleared, so the result does not
    // depend on whether a base built earlier kept its own copy.
    EXPECT_EQ(StampTimeline::recordingTimeBase(recording)(clock(ten)), std::nullopt);
}

TEST(StampTimeline, CuesRunInTimeOrderUntilTheNextStamp)
{
    using Cue = StampTimeline::Cue;
    struct Case {
        const char *name;
        std::vector<Line> lines;
        double offset;
        std::vector<Cue> cues;
    };
    // Cues are sorted by time, not by note order. The minimum gap is measured from the start of
    // the cue, not from the last line that joined it: with lines at 10, 10.4, 11 and 11.5 s, the
    // second joins the first, the third is 1 s after the cue's start and opens a new one, and the
    // fourth joins that. With offset -7 the lines at 0, 5 and 10 s move to -7, -2 and 3, so the
    // first cue is over by 0 and the second is cut to 0-3.
    const Case cases[] = {
        {"each until the next, the last for a few seconds",
         {Line(u"a", countdown(1790)), Line(u"b", countdown(1780))},
         0,
         {Cue{10, 20, {u"a"}}, Cue{20, 20 + StampTimeline::lastCueLength, {u"b"}}}},
        {"out of order in the note",
         {Line(u"later", countdown(1700)), Line(u"sooner", countdown(1790))},
         0,
         {Cue{10, 100, {u"sooner"}}, Cue{100, 105, {u"later"}}}},
        {"equal moments share one cue, never one of no length",
         {Line(u"a", countdown(1790)), Line(u"b", countdown(1790)), Line(u"c", countdown(1780))},
         0,
         {Cue{10, 20, {u"a", u"b"}}, Cue{20, 25, {u"c"}}}},
        {"closer than the minimum to a cue's start joins it; the next cue ends it",
         {Line(u"a", countdown(1790)), Line(u"b", countdown(1789.6)), Line(u"c", countdown(1789.0)),
          Line(u"d", countdown(1788.5))},
         0,
         {Cue{10, 11, {u"a", u"b"}}, Cue{11, 16, {u"c", u"d"}}}},
        {"an empty line closer than the minimum does not cut the cue short",
         {Line(u"a", countdown(1790)), Line(u"", countdown(1789.9)), Line(u"b", countdown(1780))},
         0,
         {Cue{10, 20, {u"a"}}, Cue{20, 25, {u"b"}}}},
        {"blank lines never inside a cue",
         {Line(u"\u2028a\u2028 \u2028b\u2029c", countdown(1790)), Line(u"", std::nullopt),
          Line(u"d", std::nullopt)},
         0,
         {Cue{10, 15, {u"a", u"b", u"c", u"d"}}}},
        {"an empty stamped line ends the cue before and shows nothing",
         {Line(u"a", countdown(1790)), Line(u"", countdown(1780)), Line(u"b", countdown(1770))},
         0,
         {Cue{10, 20, {u"a"}}, Cue{30, 35, {u"b"}}}},
        {"before the start: left out, or cut to start at 0",
         {Line(u"gone", countdown(1800)), Line(u"cut", countdown(1795)),
          Line(u"kept", countdown(1790))},
         -7,
         {Cue{0, 3, {u"cut"}}, Cue{3, 8, {u"kept"}}}},
    };
    for (const Case &c : cases) {
        // The timeline is built afresh for each case, from the same lines that feed its time base.
        const StampTimeline timeline(c.lines, StampTimeline::noteTimeBase(c.lines, 1800), c.offset);
        EXPECT_EQ(timeline.cues(), c.cues) << c.name;
    }
}

std::u16string exported(Format format, double offset = 0)
{
    // Goes through TimedExport::text, which returns the whole document as one string, so the
    // format tests on the meeting differ just in format and offset.
    return TimedExport::text(format, meeting(), offset);
}

TEST(TimedExport, WritesSubRip)
{
    // Blank lines are dropped from the third cue because a blank line is what ends a cue in
    // SubRip. The title runs from the offset, 12 s, to the first stamp at 16.75 s, and the last
    // cue gets the fixed five seconds. Markup passes through unchanged, while the arrow is
    // shortened.
    EXPECT_EQ(printable(exported(Format::subRip, 12)), printable(u"1\n"
                                                                 u"00:00:12,000 --> 00:00:16,750\n"
                                                                 u"Weekly \"sync\", room 4\n"
                                                                 u"\n"
                                                                 u"2\n"
                                                                 u"00:00:16,750 --> 00:00:22,000\n"
                                                                 u"Intro <b>bold</b> & co\n"
                                                                 u"\n"
                                                                 u"3\n"
                                                                 u"00:00:22,000 --> 00:31:17,000\n"
                                                                 u"a -> b\n"
                                                                 u"second part\n"
                                                                 u"caf\u00E9, \u65E5\u672C\n"
                                                                 u"\n"
                                                                 u"4\n"
                                                                 u"00:31:17,000 --> 00:31:22,000\n"
                                                                 u"overtime\n"
                                                                 u"pending\n"));
}

TEST(TimedExport, WritesNoArrowInsideSubRipText)
{
    struct Case {
        const char16_t *text;
        const char16_t *written;
    };
    // A run of two or more dashes right before ">" shrinks to a single dash, so "---->>" becomes
    // "->>". Dashes without a ">" directly after them are kept, which is why "--", "- >" and "<--
    // back" come out as they went in.
    const Case cases[] = {
        {u"a --> b", u"a -> b"}, {u"--->", u"->"}, {u"a ---->> b", u"a ->> b"},
        {u"--", u"--"},          {u"- >", u"- >"}, {u"<-- back", u"<-- back"},
    };
    for (const Case &c : cases) {
        // A stamp with the full 1800 s left sits at 0, which gives each case the same 0 to 5 s
        // cue, and just the text differs.
        const NoteSnapshot one = note({Line(c.text, countdown(1800))});
        EXPECT_EQ(
            printable(TimedExport::text(Format::subRip, one, 0)),
            printable(testing::joined({u"1\n00:00:00,000 --> 00:00:05,000\n", c.written, u"\n"})))
            << printable(c.text);
    }
}

TEST(TimedExport, WritesWebVtt)
{
    // Here "&", "<" and ">" are written as entities, which also takes the arrow out of the text,
    // so it needs no shortening as in SubRip. Cues carry no numbers, and the milliseconds follow a
    // dot instead of a comma.
    EXPECT_EQ(printable(exported(Format::webVtt)),
              printable(u"WEBVTT\n"
                        u"\n"
                        u"00:00:00.000 --> 00:00:04.750\n"
                        u"Weekly \"sync\", room 4\n"
                        u"\n"
                        u"00:00:04.750 --> 00:00:10.000\n"
                        u"Intro &lt;b&gt;bold&lt;/b&gt; &amp; co\n"
                        u"\n"
                        u"00:00:10.000 --> 00:31:05.000\n"
                        u"a --&gt; b\n"
                        u"second part\n"
                        u"caf\u00E9, \u65E5\u672C\n"
                        u"\n"
                        u"00:31:05.000 --> 00:31:10.000\n"
                        u"overtime\n"
                        u"pending\n"));
}

TEST(TimedExport, WritesSubtitleTimesPastAnHourAndRoundedToMilliseconds)
{
    // A duration of 0 makes the elapsed time the negated time left. x lies at 359999.9994 s and y
    // at 359998 s, so y comes first although it is written second. x shows as 99:59:59,999, and
    // its end five seconds later needs a third digit for the hours.
    const NoteSnapshot longNote = note(
        {Line(u"x", countdown(-3600 * 100 + 0.0006)), Line(u"y", countdown(-3600 * 100 + 2))}, 0);
    EXPECT_EQ(TimedExport::text(Format::subRip, longNote, 0),
              u"1\n99:59:58,000 --> 99:59:59,999\ny\n\n"
              u"2\n99:59:59,999 --> 100:00:04,999\nx\n");
}

TEST(TimedExport, WritesChapters)
{
    struct Case {
        const char *name;
        std::vector<Line> lines;
        double offset;
        std::u16string chapters;
    };
    // The spacing rule compares whole seconds as written with the last chapter kept. In the second
    // case a is written as 0:00 although it lies at 4 s; b at 9.5 s is written 0:09 and is
    // dropped; c at 0:11 is kept; d at 0:20 is 9 s later and dropped; e at 0:29 is kept. Seconds
    // are cut, not rounded: 3659.9 s gives 1:00:59. With offset -20 the chapter at -10 s is the
    // one running at the start, so it takes 0:00.
    const Case cases[] = {
        {"the meeting: a chapter 4 s after the first is part of it", meeting().lines, 0,
         u"0:00 Weekly \"sync\", room 4\n0:10 a --> b\n31:05 overtime\n"},
        {"at least 10 s after the chapter written before, measured on the times written",
         {Line(u"a", countdown(1796)), Line(u"b", countdown(1790.5)), Line(u"c", countdown(1789)),
          Line(u"d", countdown(1780)), Line(u"e", countdown(1771)), Line(u"f", countdown(1770))},
         0,
         u"0:00 a\n0:11 c\n0:29 e\n"},
        {"equal times make one chapter",
         {Line(u"x", countdown(1800)), Line(u"a", countdown(1700)), Line(u"b", countdown(1700)),
          Line(u"c", countdown(1700))},
         0,
         u"0:00 x\n1:40 a\n"},
        {"first chapter at 0:00, hours once past an hour, seconds cut",
         {Line(u"  one  ", countdown(1795)), Line(u"two", countdown(-1800 - 59.9)),
          Line(u"three", countdown(-36000 - 1800 + 1))},
         0,
         u"0:00 one\n1:00:59 two\n10:59:59 three\n"},
        {"untitled entries are left out",
         {Line(u" \u2028 ", countdown(1790)), Line(u"", std::nullopt), Line(u"x", countdown(1700))},
         0,
         u"0:00 x\n"},
        {"the first line that is not blank is the title",
         {Line(u" \u2028 first\u2028second", countdown(1790)), Line(u"third", std::nullopt)},
         0,
         u"0:00 first\n"},
        {"before the start only the chapter running at 0:00",
         {Line(u"gone", countdown(1800)), Line(u"running", countdown(1790)),
          Line(u"next", countdown(1700))},
         -20,
         u"0:00 running\n1:20 next\n"},
        {"nothing stamped", {Line(u"", std::nullopt)}, 0, u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printable(TimedExport::text(Format::chapters, note(c.lines), c.offset)),
                  printable(c.chapters))
            << c.name;
}

// The ISO 8601 text of a local time with its offset, by the C library, for expectations.
std::u16string isoLocal(Instant instant, int millisecond)
{
    // The conversion to time_t works in whole seconds, which is why the caller hands over the
    // milliseconds separately.
    const std::time_t t = std::chrono::system_clock::to_time_t(instant);
    std::tm tm{};
    // Applies the zone rules in force at this very instant, so a winter and a summer date can get
    // different offsets.
    localtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    const long offset = tm.tm_gmtoff;
    char zone[64];
    // The sign is written by hand and both parts use the absolute value, since a negative offset
    // would otherwise put a minus on the minutes too. For -12600 s this gives 12600 / 3600 = 3 and
    // 12600 / 60 % 60 = 30, so "-03:30".
    std::snprintf(zone, sizeof zone, ".%03d%c%02ld:%02ld", millisecond, offset < 0 ? '-' : '+',
                  std::labs(offset) / 3600, std::labs(offset) / 60 % 60);
    return testing::u16(std::string(buffer) + zone);
}

TEST(TimedExport, WritesCsv)
{
    const Instant stamped = localInstant(2024, 3, 5, 10, 0, 4, 750);
    // Each line of the note gets a row, blank ones included. An unstamped line repeats the elapsed
    // time of the stamped line above and leaves the other stamp columns empty; the title has none
    // to repeat. Fields are quoted when they hold a comma, quote or break, with inner quotes
    // doubled. Rows end in CRLF, while a soft break inside a field becomes a bare line feed.
    EXPECT_EQ(printable(exported(Format::csv)),
              printable(testing::joined({
                  u"\uFEFFElapsed (s),Time Left (s),Time of Day,Kind,Text\r\n",
                  u",,,,\"Weekly \"\"sync\"\", room 4\"\r\n",
                  u"4.750,1795.250,",
                  isoLocal(stamped, 750),
                  u",countdown,Intro <b>bold</b> & co\r\n",
                  u"10.000,1790.000,,countdown,\"a --> b\nsecond part\"\r\n",
                  u"10.000,,,,\r\n",
                  u"10.000,,,,   \r\n",
                  u"10.000,,,,\"caf\u00E9, \u65E5\u672C\"\r\n",
                  u"1865.000,-65.000,,countdown,overtime\r\n",
                  u"1865.000,,,countdown,pending\r\n",
              })));
}

TEST(TimedExport, KeepsTheByteOrderMarkInUtf8)
{
    const NoteSnapshot one = note({Line(u"caf\u00E9", countdown(1800))});
    // The byte order mark stands in a literal of its own because a hex escape takes in as many hex
    // digits as follow: joined to the header, "\xBF" would swallow the "E" of "Elapsed".
    EXPECT_EQ(TimedExport::utf8(Format::csv, one, 0),
              "\xEF\xBB\xBF"
              "Elapsed (s),Time Left (s),Time of "
              "Day,Kind,Text\r\n0.000,1800.000,,countdown,caf\xC3\xA9\r\n");
    // Label files carry no byte order mark; the bytes begin straight with the first time.
    EXPECT_EQ(TimedExport::utf8(Format::audacityLabels, one, 0),
              "0.000000\t0.000000\tcaf\xC3\xA9\n");
}

TEST(TimedExport, WritesTimeOfDayWithTheZoneOffsetOfEachDate)
{
    // Berlin changes its offset between these dates; other zones keep theirs. Either way each
    // date-time carries the offset in force on its own date.
    const Instant winter = localInstant(2024, 1, 15, 12, 0, 0);
    const Instant summer = localInstant(2024, 7, 15, 12, 0, 0, 5);
    // Neither line is a countdown stamp, so the note counts from its earliest instant. The time
    // left on the summer line fills its own column, as -1.000, without moving the line.
    const NoteSnapshot dates =
        note({Line(u"w", clock(winter)), Line(u"s", clock(summer, -1.0005))});
    const std::u16string csv = TimedExport::text(Format::csv, dates, 0);
    EXPECT_NE(csv.find(testing::joined({u"\r\n0.000,,", isoLocal(winter, 0), u",clock,w\r\n"})),
              std::u16string::npos)
        << printable(csv);
    // Elapsed time is real time: a zone that changes its offset in between counts an hour less.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(summer - winter).count();
    EXPECT_NE(csv.find(testing::joined({u"\r\n", testing::u16(std::to_string(elapsed)),
                                        u".005,-1.000,", isoLocal(summer, 5), u",clock,s\r\n"})),
              std::u16string::npos)
        << printable(csv);
}

TEST(TimedExport, WritesAudacityLabels)
{
    // The offset moves the title to -10 s and the intro to -5.25 s, and both are left out; the
    // line at 10 s lands exactly on 0 and stays. Each entry gives one label with equal start and
    // end, its lines joined by " / " and blank ones skipped.
    EXPECT_EQ(printable(exported(Format::audacityLabels, -10)),
              printable(u"0.000000\t0.000000\ta --> b / second part / caf\u00E9, \u65E5\u672C\n"
                        u"1855.000000\t1855.000000\tovertime / pending\n"));
    // One microsecond into the note, the finest step that six decimals can show. The tab in the
    // text becomes a space because tabs separate the columns.
    const NoteSnapshot tabs = note({Line(u"a\tb", countdown(1799.999999))});
    EXPECT_EQ(TimedExport::text(Format::audacityLabels, tabs, 0), u"0.000001\t0.000001\ta b\n");
}

TEST(TimedExport, NamesFormats)
{
    // Goes over the whole list, so a format added there has to be known to both name() and
    // fromName() to pass.
    for (const Format format : TimedExport::allFormats)
        EXPECT_EQ(TimedExport::fromName(TimedExport::name(format)), format);
    // Lookup is by exact name: other capitals or an empty string give nullopt, not a default
    // format.
    EXPECT_EQ(TimedExport::fromName("SRT"), std::nullopt);
    EXPECT_EQ(TimedExport::fromName(""), std::nullopt);
    EXPECT_EQ(TimedExport::fileSuffix(Format::webVtt), "vtt");
}

TEST(TimedExport, KeepsHugeOffsetsWithinTheClock)
{
    const double inf = std::numeric_limits<double>::infinity();
    const NoteSnapshot one = note({Line(u"x", countdown(1800))});
    // An infinite offset is not a usable number and counts as none, so the line stays at 0.
    EXPECT_EQ(TimedExport::text(Format::audacityLabels, one, inf), u"0.000000\t0.000000\tx\n");
    // A finite offset that is too large is held at a limit instead. The limit leaves room for the
    // cue to end five seconds after its start.
    EXPECT_EQ(TimedExport::text(Format::subRip, one, 1e300),
              u"1\n305419896:36:16,000 --> 305419896:36:21,000\nx\n");
}

// A line switched to the time of day 40 s into the meeting carries the time left as well: every
// format places it there, between the countdown lines around it, never at the start.
TEST(TimedExport, PlacesTimeOfDayLinesOfACountdownNoteAtTheirElapsedTime)
{
    const Instant started = localInstant(2024, 3, 5, 10, 0, 0);
    const Instant switched = started + std::chrono::seconds(40);
    // The middle line has both values, and 1800 - 1760 = 40 agrees with its instant, 40 s after
    // the start. The last line has no instant at all, so it can be placed by its time left alone.
    const NoteSnapshot mixed =
        note({Line(u"a", countdown(1790, started + std::chrono::seconds(10))),
              Line(u"b", clock(switched, 1760)), Line(u"c", countdown(1700))});
    struct Case {
        Format format;
        std::u16string text;
    };
    // The same three moments, 10, 40 and 100 s, appear in each format. The first chapter is the
    // exception, since a chapter list has to begin at 0:00.
    const Case cases[] = {
        {Format::subRip, u"1\n00:00:10,000 --> 00:00:40,000\na\n\n"
                         u"2\n00:00:40,000 --> 00:01:40,000\nb\n\n"
                         u"3\n00:01:40,000 --> 00:01:45,000\nc\n"},
        {Format::chapters, u"0:00 a\n0:40 b\n1:40 c\n"},
        {Format::audacityLabels, u"10.000000\t10.000000\ta\n40.000000\t40.000000\tb\n"
                                 u"100.000000\t100.000000\tc\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printable(TimedExport::text(c.format, mixed, 0)), printable(c.text))
            << TimedExport::name(c.format);
    // The CSV's elapsed time is the timer's duration minus the time left beside it.
    const std::u16string csv = TimedExport::text(Format::csv, mixed, 0);
    EXPECT_NE(csv.find(testing::joined(
                  {u"\r\n40.000,1760.000,", isoLocal(switched, 0), u",clock,b\r\n"})),
              std::u16string::npos)
        << printable(csv);
}

// On the recording's time base the lines written before the recording began (the unstamped ones
// typed before the timer started with it, and those stamped earlier) have no place: they are left
// out and counted, not piled into one cue at the start.
TEST(TimedExport, LeavesOutLinesWrittenBeforeTheRecording)
{
    const Instant ten = localInstant(2024, 3, 5, 10, 0, 0);
    using std::chrono::seconds;
    NoteSnapshot recorded = note({
        Line(u"Weekly sync", std::nullopt),
        Line(u"", std::nullopt),
        Line(u"agenda", clock(ten - seconds(60))),
        Line(u"under the agenda", std::nullopt),
        Line(u"welcome", countdown(1790, ten + seconds(10))),
        Line(u"pasted from before", clock(ten - seconds(30))),
        Line(u"then", countdown(1780, ten + seconds(20))),
    });
    // A single segment begins at ten with file second 0, so a line's place is simply its instant
    // minus ten.
    recorded.recording = RecordingTimeline{u"rec.opus", {{ten, 0}}};

    const TimedExport::File srt =
        TimedExport::file(Format::subRip, recorded, 0, TimedExport::TimeBase::recording);
    EXPECT_EQ(srt.bytes, "1\n00:00:10,000 --> 00:00:20,000\nwelcome\n\n"
                         "2\n00:00:20,000 --> 00:00:25,000\nthen\n");
    // Five lines have no place on the recording, but the blank one is not counted: the four are
    // the title, the agenda, the line under it and the one pasted later. That last one follows a
    // placed line, yet it does not join its cue.
    EXPECT_EQ(srt.leftOutLines, 4u);
    EXPECT_EQ(
        TimedExport::file(Format::audacityLabels, recorded, 0, TimedExport::TimeBase::recording)
            .bytes,
        "10.000000\t10.000000\twelcome\n20.000000\t20.000000\tthen\n");
    // The CSV keeps every line; those the recording does not hold have no elapsed time.
    const TimedExport::File csv =
        TimedExport::file(Format::csv, recorded, 0, TimedExport::TimeBase::recording);
    EXPECT_EQ(csv.leftOutLines, 0u);
    // Finds a row by the text that ends it, then goes back to the CRLF before it and skips those
    // two characters. What comes back is the part of the row ahead of the text, or an empty string
    // when the text does not occur.
    const auto row = [&csv](std::string_view text) {
        const std::size_t end = csv.bytes.find(text);
        const std::size_t start = csv.bytes.rfind("\r\n", end) + 2;
        return end == std::string::npos ? std::string() : csv.bytes.substr(start, end - start);
    };
    // Three commas before the searched text, which brings the fourth, mean that all four stamp
    // columns are empty.
    EXPECT_EQ(row(",under the agenda\r\n"), ",,,");
    // Two leading commas show that both the elapsed time and the time left are empty, though the
    // row keeps its kind.
    EXPECT_EQ(row(",clock,pasted from before\r\n").substr(0, 2), ",,");
    EXPECT_EQ(row(",countdown,welcome\r\n").substr(0, 16), "10.000,1790.000,");
    // On the timer's time base nothing is left out.
    EXPECT_EQ(
        TimedExport::file(Format::subRip, recorded, 0, TimedExport::TimeBase::timer).leftOutLines,
        0u);
}

TEST(TimedExport, WritesNoCsvFieldEndingInALineBreak)
{
    const NoteSnapshot breaks =
        note({Line(u"a\u2028", countdown(1790)), Line(u"b\u2028c\u2029\u2028", std::nullopt),
              Line(u"\u2028", std::nullopt)});
    // Breaks at the end of a line are removed before the field is quoted, so "a" needs no quotes
    // at all. The break between b and c stays and forces them, and a line made of breaks alone
    // becomes an empty field.
    EXPECT_EQ(printable(TimedExport::text(Format::csv, breaks, 0)),
              printable(u"\uFEFFElapsed (s),Time Left (s),Time of Day,Kind,Text\r\n"
                        u"10.000,1790.000,,countdown,a\r\n"
                        u"10.000,,,,\"b\nc\"\r\n"
                        u"10.000,,,,\r\n"));
}

// The night the clocks go back in Berlin, 02:30 and then 02:10: the second line is the later
// 02:10, 40 minutes after the first, not 20 minutes before it.
TEST(TimedExport, PlacesTheRepeatedHourForwardInTime)
{
    // Must be in place before the note is read and stay until the CSV is written: the times in the
    // text carry no offset, so the local zone decides which instants they mean.
    const testing::ScopedTimeZone berlin("Europe/Berlin");
    // 02:30 is read with the summer offset, which is 00:30 UTC. 02:10 in that offset would lie
    // before the line above, so it is read with the winter one, 01:10 UTC, and the gap is 40
    // minutes or 2400 s.
    const NoteSnapshot night = MarkdownNote::snapshot(u"---\nstamps: clock\n---\n\n"
                                                      u"[@ 2024-10-27T02:30:00.000] first\n"
                                                      u"[@ 2024-10-27T02:10:00.000] second\n");
    EXPECT_EQ(TimedExport::text(Format::audacityLabels, night, 0),
              u"0.000000\t0.000000\tfirst\n2400.000000\t2400.000000\tsecond\n");
    const std::u16string csv = TimedExport::text(Format::csv, night, 0);
    EXPECT_NE(csv.find(u"2400.000,,2024-10-27T02:10:00.000+01:00,clock,second"),
              std::u16string::npos)
        << printable(csv);
}

// On the media time base the lines sit at their media positions in the track the note followed
// (else its first); lines stamped against another track, or with another kind of stamp, are left
// out and counted, with the unstamped lines under them.
TEST(TimedExport, PlacesLinesAtTheFollowedTracksPositions)
{
    // Track 0 is the default, so the lines below name a track just where it is 1. The return type
    // is an optional to fit what Line takes.
    const auto media = [](double position, std::uint16_t track = 0) {
        return std::optional<LineStamp>(LineStamp::media(position, std::nullopt, track));
    };
    const std::vector<Line> lines{
        Line(u"before any", std::nullopt),
        Line(u"Intro", media(0)),
        Line(u"under the intro", std::nullopt),
        Line(u"Episode two", media(30, 1)),
        Line(u"under episode two", std::nullopt),
        Line(u"Sets", media(62.5)),
        Line(u"a countdown line", countdown(1790)),
        Line(u"waiting", LineStamp(std::nullopt, std::nullopt, StampMode::media)),
        Line(u"Recap", media(5, 1)),
    };
    // Of nine lines, track 0 holds three: the intro, the line under it and "Sets", so six are left
    // out. Track 1 holds "Episode two", the line under it and "Recap", which comes first by
    // position and takes 0:00 although it sits at 5 s. No line is on track 2, so the text is empty
    // and all nine are counted.
    const struct {
        std::optional<std::uint16_t> followed;
        const char *chapters;
        std::size_t leftOut;
    } cases[] = {
        {std::nullopt, "0:00 Intro\n1:02 Sets\n", 6},
        {0, "0:00 Intro\n1:02 Sets\n", 6},
        {1, "0:00 Recap\n0:30 Episode two\n", 6},
        {2, "", 9},
    };
    for (const auto &c : cases) {
        NoteSnapshot followed = note(lines);
        // Set on the snapshot after it is built; when it is nullopt the export falls back to track
        // 0, as the first case shows.
        followed.followedTrack = c.followed;
        const TimedExport::File file =
            TimedExport::file(Format::chapters, followed, 0, TimedExport::TimeBase::media);
        // The 99 stands for "no track" in the failure message alone and does not reach the export.
        EXPECT_EQ(file.bytes, c.chapters) << c.followed.value_or(99);
        EXPECT_EQ(file.leftOutLines, c.leftOut) << c.followed.value_or(99);
    }
    EXPECT_EQ(TimedExport::timeBaseFromName("media"), TimedExport::TimeBase::media);
    EXPECT_EQ(TimedExport::name(TimedExport::TimeBase::media), "media");
}

} // namespace
} // namespace tavrinol
