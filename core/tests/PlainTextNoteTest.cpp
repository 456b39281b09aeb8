// Tests of reading a plain text file as a note: every line of it text, none of it note syntax.
#include "NoteTestSupport.h"

#include "tavrinol/PlainTextNote.h"

#include <gtest/gtest.h>

namespace tavrinol {
namespace {

using testing::printable;
using testing::u16;

TEST(PlainTextNote, ReadsEveryLineAsUnstampedText)
{
    const struct {
        const char *file;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"\n", {""}},
        {"milk\nbread", {"milk", "bread"}},
        {"a\n\n", {"a", ""}},
        {"\n\n  x  \n", {"", "", "  x  "}},
        {"---\ntimer: 00:10:00\n---\n\nbody\n", {"---", "timer: 00:10:00", "---", "", "body"}},
        {"[10:00:00] standup\n[00:01:00.000] x\n  - sub\n",
         {"[10:00:00] standup", "[00:01:00.000] x", "  - sub"}},
        // A lone carriage return ends a line, as in the note reader.
        {"a\r\nb\rc\r\r\n", {"a", "b", "c", ""}},
    };
    for (const auto &c : cases) {
        const NoteSnapshot note = PlainTextNote::snapshot(u16(c.file));
        std::vector<std::string> lines;
        for (const NoteSnapshot::Line &line : note.lines) {
            lines.push_back(printable(line.text));
            EXPECT_FALSE(line.stamp.has_value()) << c.file;
        }
        EXPECT_EQ(lines, c.lines) << c.file;
        EXPECT_EQ(note.duration, 3600);
        EXPECT_EQ(note.heldRemaining, std::nullopt);
        EXPECT_EQ(note.format, StampFormat::clock);
        EXPECT_EQ(note.stampMode, StampMode::countdown);
        EXPECT_TRUE(note.extraHeaderLines.empty());
    }
}

} // namespace
} // namespace tavrinol
