// Tests of the note read a line at a time from a file's bytes, and of the commands written
// straight from them: each gives what the whole note read from the decoded text gives.
#include "NoteTestSupport.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/NoteExporter.h"
#include "tavrinol/SubRipExporter.h"
#include "tavrinol/TimedExport.h"
#include "tavrinol/Utf8Text.h"

#include <gtest/gtest.h>

namespace tavrinol {
namespace {

using testing::printable;

// Notes that try the reader's rules where bytes and text differ: characters of two to four
// bytes in the stamp, the text and the header; what the normal form changes; continuation lines
// and the lines an escape or a task mark makes; blank lines before the first.
const char *const notes[] = {
    "",
    "\n\n",
    "just text",
    "---\ntimer: 00:45:00\nremaining: 00:31:12.400\ndetail: h:m:s.1\n---\n\n"
    "[00:44:58.100 @ 2026-12-22T09:00:00.039] Gr\xc3\xb6\xc3\x9f"
    "e \xe2\x86\x92 caf\xc3\xa9\n"
    "[00:39:47.200] Search is slow\n"
    "               Maria measured 2 s\n"
    "  \n"
    "               after an empty piece \xf0\x9f\x98\x80\n"
    "plain\n  more\n",
    // Before any line, two spaces continue nothing; blank lines (with U+00A0, U+3000) are
    // skipped.
    "\xc2\xa0\n\xe3\x80\x80 \n  first\n  second\n",
    // A stamp's brackets holding characters of several bytes: its width counts characters.
    "[00:00:01.000 @ 2026-12-22T09:00:00.039\xe2\x80\x83] x\n"
    "[media 00:01:02.500 @ 2026-12-22T09:00:00.039] y\n"
    "                                               z\n"
    "[\xf0\x9f\x98\x80:00:01] not a stamp\n"
    "[00:00:02.000]\xc3\xa9 right after\n",
    // The normal form: a lone carriage return ends the line, U+2029 is a soft break, the frame
    // marks become U+FFFD; a carriage return before the line feed is the line's end.
    "[00:00:03.000] a\rb\r\rc\r\n"
    "d\xe2\x80\xa9"
    "e\xef\xb7\x90\xef\xb7\x91 f\r\n"
    "\r[00:00:04.000] g\n",
    // Task marks with stamps, and their continuations.
    "- [ ] [00:41:05.300] send the minutes\n"
    "                     to everyone\n"
    "- [x] [00:39:10.000] book the room\n"
    "- [X] [garbage] kept\n",
    // Escapes on: a backslash line is text, however it begins; it is continued too.
    "---\nescapes: \\\n---\n\n\\\n  after an empty first line\n"
    "\\[00:10:00.000] typed, not a stamp\n\\\\server\\share\n\\  - sub item\n",
    // A header of another program's front matter, with characters of several bytes.
    "---\ntitle: \xc3\x9c"
    "ber\n\"my key\": 1\ntags:\n  - a\n# comment \xe2\x80\x94\n---\nbody\n",
    // A block that is no header, and an unclosed one.
    "---\nSome paragraph.\n---\n[00:00:01.000] x\n",
    "---\ntimer: 00:10:00\n",
    // Soft breaks already in a line, and a line that needs an escape only once normalized.
    "[00:00:05.000] one\xe2\x80\xa8two\n"
    "x\r[00:00:06.000] reads as a stamp\r  and as a continuation\n",
};

NoteSnapshot wholeNote(std::string_view bytes)
{
    return MarkdownNote::snapshot(*Utf8Text::toUtf16(bytes));
}

// The note that the reader a line at a time gives, its texts decoded.
NoteSnapshot lineByLine(std::string_view bytes)
{
    MarkdownNote::LineReader reader(bytes);
    NoteSnapshot note = reader.header();
    EXPECT_TRUE(note.lines.empty());
    std::optional<LineStamp> stamp;
    std::string_view text;
    while (reader.next(stamp, text)) {
        note.lines.emplace_back(std::u16string(), std::nullopt);
        Utf8Text::appendUtf16(note.lines.back().text, text);
        note.lines.back().stamp = stamp;
    }
    return note;
}

TEST(MarkdownNoteLineReader, ReadsTheBytesAsTheWholeNoteReadsTheText)
{
    for (const char *bytes : notes) {
        const NoteSnapshot expected = wholeNote(bytes);
        const NoteSnapshot read = lineByLine(bytes);
        EXPECT_EQ(read, expected) << printable(*Utf8Text::toUtf16(bytes));
        if (read != expected && read.lines.size() == expected.lines.size()) {
            for (std::size_t i = 0; i < read.lines.size(); ++i)
                EXPECT_EQ(printable(read.lines[i].text), printable(expected.lines[i].text));
        }
    }
}

// A malformed byte reads as U+FFFD, as a decoder that replaces gives it; lines are still cut
// at every line feed.
TEST(MarkdownNoteLineReader, ReadsMalformedBytesAsReplacementCharacters)
{
    const NoteSnapshot note = lineByLine("[0\xff:00:01] a\xc0\n\xe2\x82\nb\xed\xa0\x80");
    ASSERT_EQ(note.lines.size(), 3u);
    EXPECT_FALSE(note.lines[0].stamp);
    EXPECT_EQ(note.lines[0].text, u"[0\uFFFD:00:01] a\uFFFD");
    EXPECT_EQ(note.lines[1].text, u"\uFFFD\uFFFD");
    EXPECT_EQ(note.lines[2].text, u"b\uFFFD\uFFFD\uFFFD");
}

// The commands that go from a file's bytes to their output's: the bytes are those of the whole
// note written and encoded.
TEST(MarkdownNoteLineReader, WritesWhatTheWholeNoteWrites)
{
    for (const char *bytes : notes) {
        const NoteSnapshot note = wholeNote(bytes);
        const std::string shown = printable(*Utf8Text::toUtf16(bytes));

        StringSink file;
        MarkdownNote::normalize(bytes, file);
        EXPECT_EQ(file.written(), Utf8Text::fromUtf16(MarkdownNote::text(note))) << shown;

        for (const std::optional<StampFormat> format :
             {std::optional<StampFormat>(), std::optional(StampFormat(false, true, true, true)),
              std::optional(StampFormat(false, false, false, false))}) {
            StringSink plain;
            NoteExporter::plainTextOfFile(bytes, format, plain);
            EXPECT_EQ(plain.written(), Utf8Text::fromUtf16(NoteExporter::plainText(
                                           note.lines, format.value_or(note.format))))
                << shown;
        }

        for (const double offset : {0.0, -1.5, 7200.0}) {
            StringSink subtitles;
            SubRipExporter::fileOfNote(bytes, offset, subtitles);
            EXPECT_EQ(subtitles.written(), Utf8Text::fromUtf16(TimedExport::text(
                                               TimedExport::Format::subRip, note, offset)))
                << shown << " at " << offset;
        }
    }
}

// Subtitles where the stamps are out of time order, close together, before the timer's start
// and with blank lines: the cues are sorted, joined and ended as the timeline does it.
TEST(MarkdownNoteLineReader, WritesSubtitlesInTheTimelinesOrder)
{
    const char *const bytes = "---\ntimer: 00:10:00\n---\n\n"
                              "leading text\n"
                              "[00:09:00.000] b\n"
                              "[00:09:30.000] a\n"
                              "[00:08:59.500] joins b\xe2\x80\xa8  \xe2\x80\xa8second line\n"
                              "[00:08:00.000] \xc2\xa0\n"
                              "[00:07:00.000] a --> b ---> c\n"
                              "[00:12:00.000] before the start\n"
                              "[@ 2026-12-22T09:00:00.000] without a time left\n";
    StringSink subtitles;
    SubRipExporter::fileOfNote(bytes, 0, subtitles);
    EXPECT_EQ(subtitles.written(), Utf8Text::fromUtf16(TimedExport::text(
                                       TimedExport::Format::subRip, wholeNote(bytes), 0)));
    EXPECT_NE(subtitles.written().find("a -> b -> c\n"), std::string_view::npos);
}

// Each of these is megabytes long; a reader that is quadratic anywhere would not finish.
TEST(MarkdownNoteLineReader, ReadsHostileBytesInLinearTime)
{
    const std::size_t size = 10'000'000;
    for (const char fill : {'[', ':', ' ', '-'}) {
        const NoteSnapshot note = lineByLine(std::string(size, fill));
        ASSERT_EQ(note.lines.size(), 1u);
        EXPECT_EQ(note.lines[0].text.size(), fill == ' ' ? 0 : size);
    }
    EXPECT_TRUE(lineByLine("[00:00:" + std::string(size, '1') + "] x").lines[0].stamp);
    std::string continued = "[00:00:01.000] start\n";
    for (int i = 0; i < 200'000; ++i)
        continued += "               more \xc3\xa9\n";
    const NoteSnapshot note = lineByLine(continued);
    ASSERT_EQ(note.lines.size(), 1u);
    EXPECT_EQ(note.lines[0].text.size(), 5u + 200'000u * 7u);
    // A million lines in one, by carriage returns.
    EXPECT_EQ(lineByLine(std::string(1'000'000, '\r') + "x").lines.size(), 1'000'001u);
}

} // namespace
} // namespace tavrinol
