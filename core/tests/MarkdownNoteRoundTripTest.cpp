// Round trips through the note file: random snapshots written and read back must come back the
// same except for the file's documented losses; and local times around daylight-saving changes.
#include "NoteTestSupport.h"

#include "tavrinol/LocalDateTime.h"
#include "tavrinol/MarkdownNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tavrinol {
namespace {

using testing::printable;
using testing::ScopedTimeZone;
using testing::utcInstant;
using Line = NoteSnapshot::Line;

// Separates the physical lines within one line of a note; in the file the parts after it are
// indented continuations.
constexpr char16_t softBreak = u'\u2028';

// ---- What a round trip may change -------------------------------------------------------------
// Spaces (and carriage returns) at the end of a physical line are not written, blank lines before
// the first line of text are not read, and a stamp without the value its kind needs is written as
// a placeholder that reads back as text. Nothing else changes.
std::u16string withoutTrailingSpaces(std::u16string text)
{
    // A tab ends the loop: "a\t " becomes "a\t", because tabs at the end of a line are written and
    // read back.
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\r'))
        text.pop_back();
    return text;
}

std::vector<std::u16string> segments(const std::u16string &text)
{
    // Starts with one empty segment, so even an empty text gives one and callers may use parts[0]
    // unchecked. A text with two soft breaks gives three.
    std::vector<std::u16string> out(1);
    for (const char16_t c : text) {
        if (c == softBreak)
            out.emplace_back();
        else
            out.back() += c;
    }
    // Each segment is a physical line in the file, so trailing spaces are lost before a soft break
    // too, not just at the end of the text.
    for (auto &segment : out)
        segment = withoutTrailingSpaces(segment);
    return out;
}

bool hasItsValue(const LineStamp &stamp)
{
    switch (stamp.kind) {
    case StampMode::countdown:
        return stamp.remaining.has_value();
    case StampMode::media:
        return stamp.mediaPosition.has_value();
    case StampMode::clock:
        break;
    }
    return stamp.wallClock.has_value();
}

// In these tests' texts the only white space is spaces and tabs.
bool isBlank(const std::u16string &text)
{
    return text.find_first_not_of(u" \t") == std::u16string::npos;
}

std::vector<Line> expectedLines(const std::vector<Line> &lines)
{
    std::vector<Line> out;
    for (const Line &line : lines) {
        const std::vector<std::u16string> parts = segments(line.text);
        // Stops applying once a line has been kept: "", "  ", "a", "" gives "a", "". A stamp or a
        // soft break also makes a line count as text, even with nothing else in it.
        if (out.empty() && !line.stamp && parts.size() == 1 && isBlank(parts[0]))
            continue;
        std::u16string text;
        // Without text the placeholder has no space after it, since that space would stand at the
        // end of the line and not be written.
        if (line.stamp && !hasItsValue(*line.stamp))
            text = parts[0].empty() ? u"[--:--:--.---]" : u"[--:--:--.---] " + parts[0];
        else
            text = parts[0];
        for (std::size_t i = 1; i < parts.size(); ++i)
            text += softBreak + parts[i];
        const bool keepsStamp = line.stamp && hasItsValue(*line.stamp);
        out.emplace_back(text, keepsStamp ? line.stamp : std::nullopt);
    }
    // The reader gives one empty line for a file without text, so a snapshot with no lines comes
    // back with one.
    if (out.empty())
        out.emplace_back(u"", std::nullopt);
    return out;
}

// A track's location and title are header values: a line break becomes a space, and the spaces
// at either end are not kept.
std::u16string headerValue(std::u16string text)
{
    for (char16_t &c : text)
        c = c == u'\n' || c == u'\r' ? u' ' : c;
    const std::size_t begin = text.find_first_not_of(u" \t");
    if (begin == std::u16string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(u" \t") + 1 - begin);
}

std::vector<MediaTrack> expectedTracks(const std::vector<MediaTrack> &tracks)
{
    std::vector<MediaTrack> out;
    for (const MediaTrack &track : tracks)
        out.push_back(MediaTrack{headerValue(track.location), headerValue(track.title)});
    return out;
}

// ---- Comparing values to the file's precision -----------------------------------------------
constexpr double exactLimit = 1099511627776.0; // 2^40 s: beyond it times are written exactly

bool sameTime(double written, double read)
{
    if (std::isnan(written) || std::isnan(read))
        return std::isnan(written) && std::isnan(read);
    // NaN is dealt with above, so this catches infinities and large values. It also keeps the
    // products below within the range of llround: 2^40 * 1000 is about 1.1e15.
    if (!(std::fabs(written) < exactLimit))
        return written == read;
    // A small negative time keeps its minus sign in the file: -0.0002 is read as -0.0, which is
    // not less than zero, so the sign of the read value has to come from signbit. The amounts are
    // compared as whole milliseconds: 1.2344 and 1.234 both give 1234.
    return (written < 0) == std::signbit(read) &&
           std::llround(std::fabs(written) * 1000) == std::llround(std::fabs(read) * 1000);
}

bool sameTime(std::optional<double> written, std::optional<double> read)
{
    return written.has_value() == read.has_value() && (!written || sameTime(*written, *read));
}

// To the millisecond; an instant in an hour that the zone repeats may come back as its twin, the
// instant an hour (or the size of the change) away that shows the same local time.
bool sameInstant(std::optional<Instant> written, std::optional<Instant> read)
{
    using namespace std::chrono;
    if (written.has_value() != read.has_value())
        return false;
    // floor goes down before 1970 as well, where a plain cast would round towards zero and give
    // the next millisecond.
    if (!written || floor<milliseconds>(*written) == floor<milliseconds>(*read))
        return true;
    // The file holds local time without an offset, so two instants that are written alike cannot
    // be told apart; comparing their written forms accepts the twin and nothing else.
    LocalDateTime dates;
    std::u16string a, b;
    dates.append(*written, a);
    dates.append(*read, b);
    return a == b;
}

::testing::AssertionResult sameAsRead(const NoteSnapshot &written, const NoteSnapshot &read)
{
    auto fail = [&](const std::string &what) {
        return ::testing::AssertionFailure() << what << "\nfile:\n"
                                             << printable(MarkdownNote::text(written));
    };
    if (read.version != 1)
        return fail("version");
    const double duration = std::fabs(written.duration);
    if (std::isnan(duration)                        ? !std::isnan(read.duration)
        : std::round(duration) < 9007199254740992.0 ? std::round(duration) != read.duration
                                                    : duration != read.duration)
        return fail("duration");
    if (!sameTime(written.heldRemaining, read.heldRemaining))
        return fail("held time");
    StampFormat format = written.format;
    format.subseconds = format.subseconds && format.seconds;
    if (read.format != format || read.stampMode != written.stampMode)
        return fail("format or mode");
    if (read.extraHeaderLines != written.extraHeaderLines)
        return fail("other header lines");
    if (read.mediaTracks != expectedTracks(written.mediaTracks) ||
        read.followedTrack != written.followedTrack)
        return fail("media tracks");
    const std::vector<Line> expected = expectedLines(written.lines);
    if (expected.size() != read.lines.size())
        return fail("line count " + std::to_string(read.lines.size()) + " instead of " +
                    std::to_string(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Line &e = expected[i];
        const Line &r = read.lines[i];
        if (e.text != r.text)
            return fail("line " + std::to_string(i) + " text \"" + printable(r.text) +
                        "\" instead of \"" + printable(e.text) + "\"");
        if (e.stamp.has_value() != r.stamp.has_value() ||
            (e.stamp &&
             (e.stamp->kind != r.stamp->kind || !sameTime(e.stamp->remaining, r.stamp->remaining) ||
              !sameTime(e.stamp->mediaPosition, r.stamp->mediaPosition) ||
              e.stamp->mediaTrack != r.stamp->mediaTrack ||
              !sameInstant(e.stamp->wallClock, r.stamp->wallClock))))
            return fail("line " + std::to_string(i) + " stamp");
    }
    return ::testing::AssertionSuccess();
}

// ---- Random snapshots ---------------------------------------------------------------------------
class Generator {
public:
    // A fixed seed repeats the same snapshots within one build. Distributions and the order in
    // which arguments are evaluated are up to the implementation, so a failing index may mean
    // another snapshot elsewhere.
    explicit Generator(unsigned seed) : m_random(seed) {}

    NoteSnapshot snapshot()
    {
        std::vector<Line> lines;
        const int count = pick(0, 12);
        for (int i = 0; i < count; ++i)
            lines.emplace_back(text(),
                               chance(0.6) ? std::optional<LineStamp>(stamp()) : std::nullopt);
        const StampFormat format(chance(0.5), chance(0.5), chance(0.5), chance(0.5));
        NoteSnapshot note(pick(1, 3), seconds(),
                          chance(0.5) ? std::optional(seconds()) : std::nullopt, format,
                          allStampModes[static_cast<std::size_t>(pick(0, 2))], std::move(lines));
        // Another program's front matter, as the reader keeps it.
        static const char16_t *const header[] = {
            u"title: a: b",    u"",           u"  - x ",          u"# c", u"Timer: 1",
            u"og:image: ----", u"'--- x': y", u"  nested: [a, b]"};
        for (int i = chance(0.3) ? pick(1, 3) : 0; i > 0; --i)
            note.extraHeaderLines.emplace_back(header[pick(0, std::size(header) - 1)]);
        // Media tracks, with values a header line cannot hold as they are.
        static const char16_t *const values[] = {u"file:///home/a/talk.webm",
                                                 u"",
                                                 u" two  words ",
                                                 u"a\nb\r",
                                                 u"---",
                                                 u"# not a comment",
                                                 u"media-track: x",
                                                 u"[media 2 00:00:01.000]"};
        for (int i = chance(0.4) ? pick(1, 3) : 0; i > 0; --i)
            note.mediaTracks.push_back(MediaTrack{values[pick(0, std::size(values) - 1)],
                                                  values[pick(0, std::size(values) - 1)]});
        if (chance(0.3))
            note.followedTrack = static_cast<std::uint16_t>(pick(0, 3));
        return note;
    }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(m_random); }

    double seconds()
    {
        // Half the draws are edge cases: infinities, NaN, sizes on both sides of exactLimit, times
        // that round to zero or one millisecond with either sign, and halves of a second, where
        // rounding the timer meets a tie. The ordinary range reaches 111 hours, so hours can need
        // three digits.
        switch (pick(0, 9)) {
        case 0:
            return std::numeric_limits<double>::infinity() * (chance(0.5) ? 1 : -1);
        case 1:
            return std::numeric_limits<double>::quiet_NaN();
        case 2:
            return std::ldexp(std::uniform_real_distribution(-1.0, 1.0)(m_random), pick(40, 1000));
        case 3:
            return std::uniform_real_distribution(-0.001, 0.001)(m_random);
        case 4:
            return pick(-100, 100) * 0.5;
        default:
            return std::uniform_real_distribution(-400000.0, 400000.0)(m_random);
        }
    }

    Instant instant()
    {
        // 1900 to 2100, on the millisecond or not.
        const auto ms = std::uniform_int_distribution<std::int64_t>(-2'208'988'800'000,
                                                                    4'102'444'800'000)(m_random);
        // At most 999 microseconds are added, so rounding down to the millisecond gives back ms,
        // before 1970 too.
        return Instant(std::chrono::milliseconds(ms)) +
               std::chrono::microseconds(chance(0.5) ? pick(0, 999) : 0);
    }

    LineStamp stamp()
    {
        const std::optional<double> remaining =
            chance(0.7) ? std::optional(seconds()) : std::nullopt;
        const std::optional<Instant> wallClock =
            chance(0.6) ? std::optional(instant()) : std::nullopt;
        // A media stamp holds its position and when it was taken, never a time left.
        if (chance(0.25))
            return chance(0.9) ? LineStamp::media(
                                     seconds(), wallClock,
                                     static_cast<std::uint16_t>(chance(0.5) ? 0 : pick(1, 65535)))
                               : LineStamp(std::nullopt, wallClock, StampMode::media);
        return LineStamp(remaining, wallClock,
                         chance(0.5) ? StampMode::clock : StampMode::countdown);
    }

    std::u16string text()
    {
        static const char16_t *const words[] = {u"a",
                                                u"\\",
                                                u"a\u00a0b",
                                                u"note",
                                                u"x y",
                                                u"[",
                                                u"]",
                                                u"[x]",
                                                u"@",
                                                u":",
                                                u"[@ tomorrow]",
                                                u"00:01:00.000",
                                                u"\u00e9t\u00e9",
                                                u"\t",
                                                u"[00:00:01.000]",
                                                u"[media 00:00:02.000]",
                                                u"[media 2 00:00:02.000]",
                                                u"media",
                                                u"--:--"};
        std::u16string out;
        const int segments = chance(0.3) ? pick(2, 4) : 1;
        for (int s = 0; s < segments; ++s) {
            if (s > 0)
                out += softBreak;
            out.append(static_cast<std::size_t>(pick(0, 2) == 0 ? pick(0, 3) : 0), u' ');
            const int count = pick(0, 3);
            for (int w = 0; w < count; ++w) {
                if (w > 0)
                    out += u' ';
                out += words[pick(0, std::size(words) - 1)];
            }
            out.append(static_cast<std::size_t>(chance(0.3) ? pick(1, 2) : 0), u' ');
        }
        return out;
    }

    std::mt19937 m_random;
};

TEST(MarkdownNoteRoundTrip, RandomSnapshotsComeBackAsWritten)
{
    Generator generator(20240305);
    for (int i = 0; i < 3000; ++i) {
        const NoteSnapshot written = generator.snapshot();
        const NoteSnapshot read = MarkdownNote::snapshot(MarkdownNote::text(written));
        ASSERT_TRUE(sameAsRead(written, read)) << "snapshot " << i;
        // Read once, a note is stable: saving it again gives the same file.
        EXPECT_EQ(MarkdownNote::text(MarkdownNote::snapshot(MarkdownNote::text(read))),
                  MarkdownNote::text(read));
    }
}

// ---- Other people's Markdown -------------------------------------------------------------------
// Opened and saved, a file someone else wrote keeps every line, in order; a second save changes
// nothing more.
TEST(MarkdownNoteRoundTrip, KeepsEveryLineOfOtherMarkdown)
{
    // Missing settings are written with their defaults, before the foreign header lines, so "#
    // heading" moves below the timer. In the second case the unclosed mark is text and ends up
    // under a new header. In the last, the first two marks are an empty header and the third is
    // text.
    const struct {
        const char *file;
        const char *saved;
    } cases[] = {
        {"---\ntitle: Plan\nauthor: Ann\n---\n# Plan\n",
         "---\ntimer: 01:00:00\ndetail: h:m:s\ntitle: Plan\nauthor: Ann\n---\n\n# Plan\n"},
        {"---\n# Project plan\nWe ship in March.\n- item one\n",
         "---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n---\n# Project plan\nWe ship in "
         "March.\n- item one\n"},
        {"---\n# heading\ntimer: 00:10:00\n---\ntext\n---\nmore\n",
         "---\ntimer: 00:10:00\ndetail: h:m:s\n# heading\n---\n\ntext\n---\nmore\n"},
        {"---\n---\n---\n", "---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n---\n"},
    };
    for (const auto &c : cases) {
        const std::u16string saved =
            MarkdownNote::text(MarkdownNote::snapshot(testing::u16(c.file)));
        EXPECT_EQ(saved, testing::u16(c.saved)) << c.file;
        EXPECT_EQ(MarkdownNote::text(MarkdownNote::snapshot(saved)), saved) << c.file;
    }
}

// ---- Media tracks -----------------------------------------------------------------------------
// A note taken against two tracks: the table in the header, the first track's stamps as they
// were written before tracks were told apart, the others' with their number.
TEST(MarkdownNoteRoundTrip, MediaStampsKeepTheirTracks)
{
    NoteSnapshot note(1, 3600, std::nullopt, StampFormat::clock, StampMode::media,
                      {Line(u"sets", LineStamp::media(62, std::nullopt)),
                       Line(u"recap", LineStamp::media(15.5, std::nullopt, 1)),
                       Line(u"lost track", LineStamp::media(1, std::nullopt, 4))});
    note.mediaTracks = {{u"file:///home/ann/week1.webm", u"Week 1: Sets"},
                        {u"https://example.org/week2.webm", u""}};
    note.followedTrack = 1;
    const std::u16string file = MarkdownNote::text(note);
    EXPECT_EQ(file, u"---\ntimer: 01:00:00\ndetail: h:m:s\nstamps: media\n"
                    u"media-track: file:///home/ann/week1.webm\nmedia-title: Week 1: Sets\n"
                    u"media-track: https://example.org/week2.webm\nmedia-followed: 2\n---\n\n"
                    u"[media 00:01:02.000] sets\n[media 2 00:00:15.500] recap\n"
                    u"[media 5 00:00:01.000] lost track\n");
    EXPECT_EQ(MarkdownNote::snapshot(file), note);
}

// What the reader makes of the table's lines, and that a second save writes what the first did.
TEST(MarkdownNoteRoundTrip, ReadsTheTableOfMediaTracks)
{
    const struct {
        const char *header;
        std::vector<MediaTrack> tracks;
        std::optional<std::uint16_t> followed;
        std::vector<std::u16string> otherLines;
    } cases[] = {
        // A note written before tracks: none, and its stamps are the first (unnamed) track's.
        {"stamps: media", {}, {}, {}},
        {"media-track:\nmedia-track:  b  \nmedia-title:  B 2 ",
         {{u"", u""}, {u"b", u"B 2"}},
         {},
         {}},
        {"media-title: stray\nmedia-track: a", {{u"a", u""}}, {}, {}},
        {"media-track: a\nmedia-title: 1\nmedia-title: 2", {{u"a", u"2"}}, {}, {}},
        {"media-followed: 3", {}, 2, {}},
        {"media-followed: 3\nmedia-followed: 1", {}, 0, {}},
        {"media-followed: 0\nmedia-followed: soon",
         {},
         {},
         {u"media-followed: 0", u"media-followed: soon"}},
        {"Media-Track: a", {}, {}, {u"Media-Track: a"}},
    };
    for (const auto &c : cases) {
        const NoteSnapshot read = MarkdownNote::snapshot(
            testing::u16(std::string("---\n") + c.header + "\n---\n\n[media 00:00:01.000] x\n"));
        EXPECT_EQ(read.mediaTracks, c.tracks) << c.header;
        EXPECT_EQ(read.followedTrack, c.followed) << c.header;
        EXPECT_EQ(read.extraHeaderLines, c.otherLines) << c.header;
        ASSERT_EQ(read.lines.size(), 1u) << c.header;
        EXPECT_EQ(read.lines[0].stamp, LineStamp::media(1, std::nullopt)) << c.header;
        const std::u16string saved = MarkdownNote::text(read);
        EXPECT_EQ(MarkdownNote::text(MarkdownNote::snapshot(saved)), saved) << c.header;
    }
}

// ---- Daylight-saving changes (Europe/Berlin, 2024) ----------------------------------------------
std::vector<std::optional<Instant>> instantsRead(std::u16string_view body)
{
    // One entry per line, empty where there is no stamp or it has no wall clock, so positions
    // match the lines of the body.
    std::vector<std::optional<Instant>> out;
    for (const Line &line : MarkdownNote::snapshot(body).lines)
        out.push_back(line.stamp ? line.stamp->wallClock : std::nullopt);
    return out;
}

TEST(MarkdownNoteRoundTrip, TheRepeatedHourFollowsTheStampBefore)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // 27 October: 02:00 to 03:00 local time happens first in summer time (00:00Z to 01:00Z), then
    // again in winter time (01:00Z to 02:00Z).
    const Instant summer0250 = utcInstant(2024, 10, 27, 0, 50, 0);
    const Instant winter0210 = utcInstant(2024, 10, 27, 1, 10, 0);
    const Instant summer0205 = utcInstant(2024, 10, 27, 0, 5, 0);
    const Instant winter0230 = utcInstant(2024, 10, 27, 1, 30, 0);
    const NoteSnapshot note(1, 3600, std::nullopt, StampFormat::clock, StampMode::clock,
                            {Line(u"a", LineStamp(std::nullopt, summer0250, StampMode::clock)),
                             Line(u"b", LineStamp(5, winter0210, StampMode::countdown)),
                             Line(u"c", LineStamp(std::nullopt, winter0230, StampMode::clock))});
    const std::u16string file = MarkdownNote::text(note);
    EXPECT_NE(file.find(u"[@ 2024-10-27T02:50:00.000] a\n[00:00:05.000 @ 2024-10-27T02:10:00.000] "
                        u"b\n[@ 2024-10-27T02:30:00.000] c\n"),
              std::u16string::npos)
        << printable(file);
    EXPECT_EQ(instantsRead(file),
              (std::vector<std::optional<Instant>>{summer0250, winter0210, winter0230}));

    // Without a stamp before it, the earlier (summer-time) instant is taken: a lone winter-time
    // stamp in the repeated hour comes back an hour early.
    EXPECT_EQ(instantsRead(u"[@ 2024-10-27T02:30:00.000] x"),
              (std::vector<std::optional<Instant>>{utcInstant(2024, 10, 27, 0, 30, 0)}));
    EXPECT_EQ(instantsRead(u"[@ 2024-10-27T02:50:00.000] a\n[@ 2024-10-27T02:05:00.000] b"),
              (std::vector<std::optional<Instant>>{summer0250, utcInstant(2024, 10, 27, 1, 5, 0)}));
    // Lines go forward in time: 02:10 after a summer-time 02:30 is the winter-time one, 40
    // minutes later, although the summer-time reading lies nearer, 20 minutes back.
    EXPECT_EQ(instantsRead(u"[@ 2024-10-27T02:30:00.000] a\n[@ 2024-10-27T02:10:00.000] b"),
              (std::vector<std::optional<Instant>>{utcInstant(2024, 10, 27, 0, 30, 0),
                                                   utcInstant(2024, 10, 27, 1, 10, 0)}));
    EXPECT_EQ(instantsRead(u"[@ 2024-10-27T02:04:00.000] a\n[@ 2024-10-27T02:05:00.000] b"),
              (std::vector<std::optional<Instant>>{utcInstant(2024, 10, 27, 0, 4, 0), summer0205}));
}

TEST(MarkdownNoteRoundTrip, TheSkippedHourIsReadWithTheOffsetBeforeIt)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // 31 March: local time jumps from 02:00 to 03:00; 02:30 never happens and reads as 01:30Z,
    // which is 03:30 summer time.
    const NoteSnapshot note = MarkdownNote::snapshot(u"[@ 2024-03-31T02:30:00.000] x\n"
                                                     u"[@ 2024-03-31T01:59:59.999] y\n"
                                                     u"[@ 2024-03-31T03:00:00.000] z\n");
    ASSERT_EQ(note.lines.size(), 3u);
    EXPECT_EQ(note.lines[0].stamp->wallClock, utcInstant(2024, 3, 31, 1, 30, 0));
    // The last millisecond before the jump, 01:59:59.999 at +01:00. It lies before the stamp above
    // it, but this local time happens once, so the order changes nothing.
    EXPECT_EQ(note.lines[1].stamp->wallClock, utcInstant(2024, 3, 31, 0, 59, 59, 999));
    EXPECT_EQ(note.lines[2].stamp->wallClock, utcInstant(2024, 3, 31, 1, 0, 0));
    const std::u16string file = MarkdownNote::text(note);
    // The skipped time is not kept: saving writes the local time that the instant really had.
    EXPECT_NE(file.find(u"[@ 2024-03-31T03:30:00.000] x\n"), std::u16string::npos)
        << printable(file);
}

} // namespace
} // namespace tavrinol
