// Tests of NormalText: the one form of a note's text, and the file reader that applies it.
#include "tavrinol/NormalText.h"

#include "tavrinol/MarkdownNote.h"

#include "BookkeepingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrinol {
namespace {

using Line = NoteSnapshot::Line;
using Lines = std::vector<Line>;

// The remaining seconds differ, 5 against 6, so a stamp that lands on the wrong line fails the
// comparison. The name none gets the optional type from the shared declaration and can stand in a
// Line's braces like the other two.
const std::optional<LineStamp> S0 = LineStamp(5, std::nullopt, std::nullopt),
                               S1 = LineStamp(6, std::nullopt, std::nullopt), none = std::nullopt;

TEST(NormalTextTest, text)
{
    // CR LF is taken as a pair before a lone CR is looked at: in "a\r\r\nb\n\r" the first CR gives
    // one line feed, the pair gives one, then LF and CR give one each, so "a\n\nb\n\n". U+FDD0 and
    // U+FDD1 become U+FFFD, while the neighbours U+FDCF and U+FDD2 pin the edges of that range.
    const struct {
        std::u16string text;
        std::u16string normal;
    } cases[] = {
        {u"", u""},
        {u"plain\ttext \u00a0\u2028 \U0001F600 e\u0301",
         u"plain\ttext \u00a0\u2028 \U0001F600 e\u0301"},
        {u"a\rb", u"a\nb"},
        {u"a\r\nb", u"a\nb"},
        {u"a\r\r\nb\n\r", u"a\n\nb\n\n"},
        {u"\r", u"\n"},
        {u"e\u2029f", u"e\u2028f"},
        {u"\ufdd0x\ufdd1", u"\ufffdx\ufffd"},
        {u"\ufdcf\ufdd2\ufdef", u"\ufdcf\ufdd2\ufdef"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NormalText::of(c.text), c.normal) << utf8Ish(c.text);
        // The expected answer comes from comparing the two columns, so a row whose columns are
        // equal also tests that normal text is reported as normal.
        EXPECT_EQ(NormalText::isNormal(c.text), c.text == c.normal) << utf8Ish(c.text);
    }
}

TEST(NormalTextTest, lines)
{
    // A stamp passes to the pieces of its split line by their text: "\ra\r" with S0 gives "", "a"
    // and "", where the first keeps S0 although it is empty, "a" gets S0 too, and the last empty
    // piece gets none.
    const struct {
        const char *what;
        Lines lines;
        Lines normal;
    } cases[] = {
        {"normal lines stay", {{u"a\u2028b", S0}, {u"", none}}, {{u"a\u2028b", S0}, {u"", none}}},
        {"a lone CR splits the line, both keep the stamp",
         {{u"a\rb", S0}, {u"c", S1}},
         {{u"a", S0}, {u"b", S0}, {u"c", S1}}},
        {"CR LF and LF split once each",
         {{u"a\r\nb\nc", S0}},
         {{u"a", S0}, {u"b", S0}, {u"c", S0}}},
        {"an empty piece gets no stamp, the first always keeps it",
         {{u"\ra\r", S0}},
         {{u"", S0}, {u"a", S0}, {u"", none}}},
        {"an unstamped line stays unstamped", {{u"a\rb", none}}, {{u"a", none}, {u"b", none}}},
        {"separators and frame marks are replaced in place",
         {{u"e\u2029f\ufdd0", S0}, {u"x", S1}},
         {{u"e\u2028f\ufffd", S0}, {u"x", S1}}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NormalText::lines(c.lines), c.normal) << c.what;
        EXPECT_EQ(NormalText::areNormal(c.lines), c.lines == c.normal) << c.what;
    }
}

// The reader gives the lines the editor will hold: written again, they read back the same.
TEST(NormalTextTest, theReaderGivesNormalLines)
{
    // The two kinds of break act differently here. CR LF ends a line of the file, so y has no
    // stamp of its own, while the lone CR splits an already stamped line and b takes the 7 seconds
    // of a.
    const std::u16string file = u"---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n"
                                u"[00:00:05.000] e\u2029f\n[00:00:06.000] x\r\ny\n"
                                u"[00:00:07.000] a\rb\ufdd1\n";
    const NoteSnapshot read = MarkdownNote::snapshot(file);
    const auto stamp = [](double remaining) {
        return std::optional<LineStamp>(LineStamp(remaining, std::nullopt, StampMode::countdown));
    };
    EXPECT_EQ(read.lines, (Lines{{u"e\u2028f", stamp(5)},
                                 {u"x", stamp(6)},
                                 {u"y", none},
                                 {u"a", stamp(7)},
                                 {u"b\ufffd", stamp(7)}}));
    EXPECT_EQ(MarkdownNote::snapshot(MarkdownNote::text(read)), read);
}

} // namespace
} // namespace tavrinol
