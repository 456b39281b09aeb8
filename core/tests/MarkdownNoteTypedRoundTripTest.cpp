// Notes as a person types them, saved and opened again, come back exactly: line for line and stamp
// for stamp. And saving what was read from any text is stable: a second save changes nothing.
#include "NoteTestSupport.h"

#include "tavrinol/FilePrecision.h"
#include "tavrinol/LocalDateTime.h"
#include "tavrinol/MarkdownNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tavrinol {
namespace {

using testing::printable;
using Line = NoteSnapshot::Line;

constexpr char16_t softBreak = u'\u2028';

// A note typed in one sitting: a timer of whole seconds, stamps taken as the program takes them
// (at the file's precision) from a clock that moves on between lines, and texts with what people
// type: indents, list marks, brackets, things that look like stamps, backslashes, soft breaks,
// empty segments. A carriage return appears only inside a segment, where a text holds one today.
class Typist {
public:
    explicit Typist(unsigned seed) : m_random(seed) {}

    NoteSnapshot note()
    {
        const double duration = pick(0, 4) == 0 ? pick(0, 59) : pick(60, 36'000);
        using namespace std::chrono;
        Instant now = Instant(milliseconds(std::uniform_int_distribution<std::int64_t>(
                          946'684'800'000, 2'208'988'800'000)(m_random))) +
                      microseconds(pick(0, 999'999));
        double left = duration - std::uniform_real_distribution(0.0, duration)(m_random);
        NoteSnapshot note(1, duration, std::nullopt,
                          StampFormat(chance(0.8), chance(0.9), chance(0.9), chance(0.5)),
                          chance(0.3) ? StampMode::clock : StampMode::countdown, {});
        if (chance(0.6))
            note.heldRemaining = FilePrecision::time(left - 0.0001 * pick(0, 5));
        for (int i = pick(0, 16); i > 0; --i) {
            const double step = chance(0.1) ? std::uniform_real_distribution(0.0, 0.001)(m_random)
                                            : std::uniform_real_distribution(0.0, 90.0)(m_random);
            now += duration_cast<Instant::duration>(
                duration_cast<nanoseconds>(std::chrono::duration<double>(step)));
            left -= step;
            note.lines.emplace_back(text(), stamp(now, left));
        }
        if (note.lines.empty())
            note.lines.emplace_back(u"", std::nullopt);
        return note;
    }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(m_random); }

    std::optional<LineStamp> stamp(Instant now, double left)
    {
        switch (pick(0, 3)) {
        case 0: // before the timer was started
            return std::nullopt;
        case 1: // time of day, the timer idle or running
            return LineStamp(chance(0.5) ? std::optional(FilePrecision::time(left)) : std::nullopt,
                             FilePrecision::instant(now), StampMode::clock);
        default: // the countdown, in overtime too
            return LineStamp(FilePrecision::time(left), FilePrecision::instant(now),
                             StampMode::countdown);
        }
    }

    std::u16string text()
    {
        static const char16_t *const starts[] = {
            u"",
            u"  ",
            u"    ",
            u"\t",
            u" ",
            u"- ",
            u"  - ",
            u"* ",
            u"1. ",
            u"# ",
            u"> ",
            u"\\",
            u"\\\\",
            u"\\  ",
            u"---",
            u"[ ] ",
            u"[x] ",
            u"[",
            u"[link](url) ",
            u"[00:10:00.000] ",
            u"[10:00:00] ",
            u"[-00:00:01.5]",
            u"[@ 2024-03-05T10:15:02.250] ",
            u"[@ 2024-03-05T09:15:02Z 00:05:00.000]",
            u"[--:--:--.---] ",
        };
        static const char16_t *const words[] = {
            u"note", u"x y", u"]", u"@", u":", u"a\u00a0b", u"\u00e9t\u00e9", u"\t", u"[", u"10:00",
        };
        std::u16string out;
        const int segments = chance(0.3) ? pick(2, 4) : 1;
        for (int s = 0; s < segments; ++s) {
            if (s > 0)
                out += softBreak;
            if (chance(0.15))
                continue; // an empty segment: Shift+Return twice
            out += starts[pick(0, std::size(starts) - 1)];
            for (int w = pick(0, 3); w > 0; --w) {
                if (!out.empty() && out.back() != softBreak && out.back() != u' ')
                    out += u' ';
                out += words[pick(0, std::size(words) - 1)];
            }
        }
        return out;
    }

    std::mt19937 m_random;
};

// What a save may drop: spaces at the end of a line, and blank lines before the first line of text.
NoteSnapshot expectedBack(NoteSnapshot note)
{
    std::vector<Line> lines;
    for (Line &line : note.lines) {
        std::u16string text;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = line.text.find(softBreak, start);
            std::u16string segment = line.text.substr(start, end - start);
            while (!segment.empty() && segment.back() == u' ')
                segment.pop_back();
            text += segment;
            if (end == std::u16string::npos)
                break;
            text += softBreak;
            start = end + 1;
        }
        const bool blank = text.find_first_not_of(u" \t") == std::u16string::npos;
        if (lines.empty() && !line.stamp && blank)
            continue;
        lines.emplace_back(text, line.stamp);
    }
    if (lines.empty())
        lines.emplace_back(u"", std::nullopt);
    note.lines = std::move(lines);
    note.duration = std::round(note.duration);
    note.format.subseconds = note.format.subseconds && note.format.seconds;
    return note;
}

// An instant in an hour that the zone repeats may come back as its twin, an hour away, when no
// stamp before it settles which of the two it was: the file keeps local times without an offset.
bool sameInstant(const std::optional<Instant> &a, const std::optional<Instant> &b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    LocalDateTime dates;
    std::u16string x, y;
    dates.append(*a, x);
    dates.append(*b, y);
    return x == y;
}

::testing::AssertionResult sameNote(const NoteSnapshot &expected, const NoteSnapshot &read)
{
    NoteSnapshot settled = read;
    for (std::size_t i = 0; i < settled.lines.size() && i < expected.lines.size(); ++i) {
        auto &stamp = settled.lines[i].stamp;
        const auto &wanted = expected.lines[i].stamp;
        if (stamp && wanted && sameInstant(stamp->wallClock, wanted->wallClock))
            stamp->wallClock = wanted->wallClock;
    }
    if (settled == expected)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (std::size_t i = 0; i < std::max(expected.lines.size(), read.lines.size()); ++i) {
        const bool same = i < expected.lines.size() && i < read.lines.size() &&
                          expected.lines[i] == settled.lines[i];
        failure << (same ? "  " : "! ") << "line " << i << ": \""
                << (i < read.lines.size() ? printable(read.lines[i].text) : "(none)")
                << "\" instead of \""
                << (i < expected.lines.size() ? printable(expected.lines[i].text) : "(none)")
                << "\"\n";
    }
    return failure << "file:\n" << printable(MarkdownNote::text(expected));
}

TEST(MarkdownNoteTypedRoundTrip, TypedNotesComeBackExactly)
{
    Typist typist(20261222);
    for (int i = 0; i < 5000; ++i) {
        const NoteSnapshot typed = typist.note();
        const std::u16string file = MarkdownNote::text(typed);
        ASSERT_TRUE(sameNote(expectedBack(typed), MarkdownNote::snapshot(file))) << "note " << i;
    }
}

// The stamp taken is the value the file gives back, so a save changes nothing of what the gutter
// shows, to the last bit.
TEST(MarkdownNoteTypedRoundTrip, AStampIsTakenAtTheFilesPrecision)
{
    const double values[] = {0,
                             0.1,
                             59.99951,
                             -0.00049,
                             -0.0,
                             3599.0996,
                             1798.14999,
                             -75.25049,
                             123456.789,
                             1099511627775.9994,
                             1099511627775.9996,
                             1e300,
                             std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        const double taken = FilePrecision::time(value);
        const NoteSnapshot note(1, 60, taken, StampFormat::exact, StampMode::countdown,
                                {Line(u"x", LineStamp(taken, std::nullopt, StampMode::countdown))});
        const NoteSnapshot read = MarkdownNote::snapshot(MarkdownNote::text(note));
        ASSERT_TRUE(read.heldRemaining && read.lines[0].stamp) << value;
        EXPECT_EQ(*read.heldRemaining, taken) << value;
        EXPECT_EQ(std::signbit(*read.heldRemaining), std::signbit(taken)) << value;
        EXPECT_EQ(*read.lines[0].stamp->remaining, taken) << value;
        EXPECT_EQ(FilePrecision::time(taken), taken) << value;
        if (std::isfinite(value))
            EXPECT_LE(std::fabs(taken - value), 0.0005) << value;
        else
            EXPECT_EQ(taken, value);
    }
    EXPECT_TRUE(std::signbit(FilePrecision::time(-0.00049)));
    using namespace std::chrono;
    const Instant at = Instant(milliseconds(1'709'630'102'250)) + microseconds(999);
    EXPECT_EQ(FilePrecision::instant(at), Instant(milliseconds(1'709'630'102'250)));
}

// Saving a note read from any text, then reading and saving it again, gives the same file.
TEST(MarkdownNoteTypedRoundTrip, SavingWhatWasReadIsStable)
{
    const auto stable = [](std::u16string_view text) {
        const std::u16string once = MarkdownNote::text(MarkdownNote::snapshot(text));
        const std::u16string twice = MarkdownNote::text(MarkdownNote::snapshot(once));
        if (once == twice)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << printable(text) << "\nonce:  " << printable(once)
                                             << "\ntwice: " << printable(twice);
    };
    // Times that round up to the limit of the clock form; negative times that round to zero; a
    // first line made only of carriage returns or soft breaks.
    for (const char16_t *text :
         {u"---\nremaining: 0:0:1099511627775.9996\n---\n", u"[0:0:1099511627775.9999] x\n",
          u"[-0:0:1099511627775.9995 @ 2024-03-05T10:15:02Z] x",
          u"---\nremaining: -0:0:0.0004\n---\n[-0:0:0.0001] x\n[@ 2024-03-05T10:15:02Z "
          u"-0:0:0.0002] y",
          u"\r\r\nx\n", u"\r\u2028\r\n  x\n", u"\u2028\u2028\nx\n", u"\u2028\n  x\n", u"\r\n\r",
          u"x\n\r\u2028\r\n"})
        EXPECT_TRUE(stable(text));

    // And random texts made of the file's syntax.
    static const char16_t *const tokens[] = {u"---",
                                             u"\n",
                                             u"\n",
                                             u"\r",
                                             u" ",
                                             u"  ",
                                             u"\t",
                                             u"\\",
                                             u"[",
                                             u"]",
                                             u"@",
                                             u":",
                                             u"0",
                                             u"-",
                                             u"x",
                                             u"\u2028",
                                             u"00:00:01.000",
                                             u"[00:00:01.000]",
                                             u"[@ 2024-03-05T10:15:02.250]",
                                             u"timer: 1:0:0\n",
                                             u"escapes: \\\n",
                                             u"stamps: clock\n",
                                             u"title: a\n"};
    std::mt19937 random(42);
    for (int i = 0; i < 20000; ++i) {
        std::u16string text;
        for (int n = std::uniform_int_distribution(0, 24)(random); n > 0; --n)
            text += tokens[std::uniform_int_distribution<std::size_t>(0, std::size(tokens) -
                                                                             1)(random)];
        ASSERT_TRUE(stable(text)) << "text " << i;
    }
}

} // namespace
} // namespace tavrinol
