// Tests of the note file's media-file key: the attached file's path read and written as it
// stands, relative or absolute, and what a header cannot hold.
#include "tavrinol/MarkdownNote.h"
#include "tavrinol/NoteSnapshot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavrinol;

namespace {

NoteSnapshot noteWith(std::optional<std::u16string> mediaFile)
{
    NoteSnapshot note = NoteSnapshot::withDefaults({{u"said at the start", std::nullopt}});
    note.stampMode = StampMode::media;
    note.mediaFile = std::move(mediaFile);
    return note;
}

} // namespace

TEST(MediaFileKey, RoundTripsThePathAsWritten)
{
    for (const char16_t *path : {u"talk.webm", u"videos/lecture 3 (part 2).mkv",
                                 u"../elsewhere/podcast.ogg", u"/home/ann/Vidéos/Vortrag.mp4"}) {
        const NoteSnapshot note = noteWith(path);
        const std::u16string text = MarkdownNote::text(note);
        EXPECT_NE(text.find(u"\nmedia-file: " + std::u16string(path) + u"\n"), std::u16string::npos)
            << std::string(text.begin(), text.end());
        EXPECT_EQ(MarkdownNote::snapshot(text), note);
    }
    // A note without one writes no key.
    EXPECT_EQ(MarkdownNote::text(noteWith(std::nullopt)).find(u"media-file"), std::u16string::npos);
}

TEST(MediaFileKey, ReadsTrimmedAndEmptyNamesNone)
{
    const struct {
        const char16_t *header;
        std::optional<std::u16string> expected;
    } cases[] = {
        {u"media-file:  talk.webm \t", u"talk.webm"},
        {u"media-file:", std::nullopt},
        {u"media-file: first.webm\nmedia-file: second.webm", u"second.webm"},
        // Keys are compared with their case: another program's key stays its own line.
        {u"Media-File: other.webm", std::nullopt},
    };
    for (const auto &c : cases) {
        const NoteSnapshot note =
            MarkdownNote::snapshot(u"---\n" + std::u16string(c.header) + u"\n---\n\nx\n");
        EXPECT_EQ(note.mediaFile, c.expected) << std::string(c.header, c.header + 10);
        EXPECT_EQ(note.lines.size(), 1U);
    }
}

TEST(MediaFileKey, NameThatWouldBreakTheHeaderIsLeftOut)
{
    const NoteSnapshot written =
        MarkdownNote::snapshot(MarkdownNote::text(noteWith(u"a\n---\nb.webm")));
    EXPECT_EQ(written.mediaFile, std::nullopt);
    EXPECT_EQ(written.lines, noteWith(std::nullopt).lines);
    EXPECT_TRUE(written.extraHeaderLines.empty());
}
