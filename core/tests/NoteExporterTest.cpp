// Tests of the plain-text exporter: the worked example, alignment, placeholders, empty formats.
#include "NoteTestSupport.h"

#include "tavrinol/NoteExporter.h"

#include <gtest/gtest.h>

namespace tavrinol {
namespace {

using testing::localInstant;
using testing::printable;
using Line = NoteSnapshot::Line;

// Leaves out the instant, so a countdown stamp without remaining seconds has nothing to show and
// the exporter must print a placeholder.
LineStamp countdown(std::optional<double> remaining)
{
    return LineStamp(remaining, std::nullopt, StampMode::countdown);
}

// The negative stamp comes last on purpose for the layout: it must widen the stamp column of the
// lines before it, so the exporter cannot settle the width line by line as it writes.
const std::vector<Line> example = {
    Line(u"Agenda", countdown(1490.2)),
    Line(u"first point\u2028second part", countdown(1375)),
    Line(u"", std::nullopt),
    Line(u"notes\u2028more", std::nullopt),
    Line(u"overtime", countdown(-65)),
};

TEST(NoteExporter, WritesTheWorkedExampleByteForByte)
{
    // The minus sign makes the column one unit wider, so the other stamps get a space after the
    // bracket. "[ 00:22:55] " is 12 units, and the second part is indented by as many. Lines
    // without a stamp start at the margin, also after a soft break, and no line feed follows the
    // last line.
    EXPECT_EQ(NoteExporter::plainText(example, StampFormat::clock), u"[ 00:24:50] Agenda\n"
                                                                    u"[ 00:22:55] first point\n"
                                                                    u"            second part\n"
                                                                    u"\n"
                                                                    u"notes\n"
                                                                    u"more\n"
                                                                    u"[-00:01:05] overtime");
}

TEST(NoteExporter, FormatsWithoutFieldsGiveTheBareTexts)
{
    // The fourth flag alone must not bring back brackets or an indent. Soft breaks still turn into
    // line feeds.
    for (const StampFormat format :
         {StampFormat(false, false, false, false), StampFormat(false, false, false, true)}) {
        EXPECT_EQ(NoteExporter::plainText(example, format),
                  u"Agenda\nfirst point\nsecond part\n\nnotes\nmore\novertime");
    }
}

TEST(NoteExporter, AlignsEveryKindOfStamp)
{
    // The 380 milliseconds tell cutting from padding or copying: one digit is shown, .3.
    const Instant at = localInstant(2024, 3, 5, 9, 5, 7, 380);
    // Padding depends on the widest stamp in the list. Without a negative one, "[00:00:05]" has no
    // extra space; in minutes, 7500 s gives 125 and 62 s gives 01, so the latter is padded to "[
    // 01]" and its continuation lines, the empty one included, get 6 spaces. A stamp whose mode
    // asks for a value it lacks prints dashes in the same width. -3725.37 s is cut to -01:02:05.3.
    const struct {
        std::vector<Line> lines;
        StampFormat format;
        const char16_t *text;
    } cases[] = {
        {{}, StampFormat::exact, u""},
        {{}, StampFormat(false, false, false, false), u""},
        {{Line(u"a\u2028b", std::nullopt), Line(u" c ", std::nullopt)},
         StampFormat::minutesOnly,
         u"a\nb\n c "},
        {{Line(u"a", countdown(5)), Line(u"b", countdown(7))},
         StampFormat::clock,
         u"[00:00:05] a\n[00:00:07] b"},
        {{Line(u"", countdown(5))}, StampFormat::clock, u"[00:00:05] "},
        {{Line(u"x", LineStamp(std::nullopt, at, StampMode::clock)),
          Line(u"y", LineStamp(5, std::nullopt, StampMode::clock)),
          Line(u"z", countdown(std::nullopt)), Line(u"w", countdown(-3725.37))},
         StampFormat::exact,
         u"[ 09:05:07.3] x\n[ --:--:--.-] y\n[ --:--:--.-] z\n[-01:02:05.3] w"},
        {{Line(u"a\u2028\u2028b", countdown(62)), Line(u"c", countdown(7500))},
         StampFormat::minutesOnly,
         u"[ 01] a\n      \n      b\n[125] c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(printable(NoteExporter::plainText(c.lines, c.format)), printable(c.text));
}

} // namespace
} // namespace tavrinol
