// Tests of the recording timeline: instants to file positions and back across pauses, the header
// text of a segment, and the recording keys of the note file.
#include "NoteTestSupport.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/RecordingTimeline.h"
#include "tavrinol/StampTimeline.h"

#include <gtest/gtest.h>

namespace tavrinol {
namespace {

using namespace std::chrono_literals;
using testing::u16;
using testing::utcInstant;

const Instant t0 = utcInstant(2026, 12, 22, 9, 30, 0);

// Recorded 10 s from t0, paused 20 s, then recorded from t0 + 30 s on.
const RecordingTimeline paused{u"meeting.opus", {{t0, 0}, {t0 + 30s, 10}}};

TEST(RecordingTimeline, MapsInstantsToPositions)
{
    const struct {
        std::chrono::milliseconds sinceStart;
        std::optional<double> position;
    } cases[] = {
        {-1ms, std::nullopt}, // before the recording
        {0ms, 0.0},           {2500ms, 2.5},
        {10000ms, 10.0},      {15000ms, 10.0}, // in the pause: where it paused
        {30000ms, 10.0},      {31250ms, 11.25},
        {3600000ms, 3580.0}, // past the last start, unbounded
    };
    for (const auto &c : cases) {
        const auto position = paused.position(t0 + c.sinceStart);
        ASSERT_EQ(position.has_value(), c.position.has_value()) << c.sinceStart.count();
        if (position) {
            EXPECT_NEAR(*position, *c.position, 1e-9) << c.sinceStart.count();
        }
    }
    EXPECT_EQ(RecordingTimeline{}.position(t0), std::nullopt);
}

TEST(RecordingTimeline, MapsPositionsToInstants)
{
    const struct {
        double position;
        std::optional<Instant> instant;
    } cases[] = {
        {-0.5, std::nullopt}, {0, t0}, {4.5, t0 + 4500ms}, {10, t0 + 30s}, {12, t0 + 32s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paused.instant(c.position), c.instant) << c.position;
    EXPECT_EQ(RecordingTimeline{}.instant(0), std::nullopt);

    // Every position round-trips through its instant.
    for (double position : {0.0, 3.25, 9.999, 10.0, 10.5, 500.0})
        EXPECT_NEAR(*paused.position(*paused.instant(position)), position, 1e-6) << position;
}

// Recorded 10 s into first.opus from t0; from t0 + 60 s on into second.opus, which that file
// could not be continued.
const RecordingTimeline twoFiles{u"second.opus", {{t0, 0, u"first.opus"}, {t0 + 60s, 0}}};

TEST(RecordingTimeline, LinesKeepTheFileTheyWereRecordedIn)
{
    const struct {
        std::chrono::milliseconds sinceStart;
        std::optional<RecordingPlace> place;
    } cases[] = {
        {-1ms, std::nullopt},
        {0ms, RecordingPlace{u"first.opus", 0}},
        {9500ms, RecordingPlace{u"first.opus", 9.5}},
        // Nothing says where the first file ends: its position runs on up to the next file.
        {30s, RecordingPlace{u"first.opus", 30}},
        {60s, RecordingPlace{u"second.opus", 0}},
        {65s, RecordingPlace{u"second.opus", 5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(twoFiles.place(t0 + c.sinceStart), c.place) << c.sinceStart.count();

    // Back from a position, each file by its own segments.
    EXPECT_EQ(twoFiles.instant(u"first.opus", 2.0), t0 + 2s);
    EXPECT_EQ(twoFiles.instant(u"second.opus", 2.0), t0 + 62s);
    EXPECT_EQ(twoFiles.instant(2.0), t0 + 62s); // the recording's own file
    EXPECT_EQ(twoFiles.instant(u"other.opus", 2.0), std::nullopt);

    // The recording time base is the last file: the first file's lines have no place in it.
    const StampTimeBase base = StampTimeline::recordingTimeBase(twoFiles);
    EXPECT_EQ(base(LineStamp(std::nullopt, t0 + 5s, StampMode::clock)), std::nullopt);
    EXPECT_EQ(base(LineStamp(std::nullopt, t0 + 65s, StampMode::clock)), 5.0);
}

TEST(RecordingTimeline, WritesAndReadsSegmentTexts)
{
    const RecordingSegment segment{utcInstant(2026, 12, 22, 9, 30, 0, 250), 252.5};
    EXPECT_EQ(segment.text(), u"2026-12-22T09:30:00.250Z 00:04:12.500");
    EXPECT_EQ(RecordingSegment::parse(segment.text()), segment);
    const RecordingSegment inOtherFile{t0, 1.5, u"meeting 2.opus"};
    EXPECT_EQ(inOtherFile.text(), u"2026-12-22T09:30:00.000Z 00:00:01.500 meeting 2.opus");
    EXPECT_EQ(RecordingSegment::parse(inOtherFile.text()), inOtherFile);
    const RecordingSegment long_{t0, 100 * 3600.0};
    EXPECT_EQ(long_.text(), u"2026-12-22T09:30:00.000Z 100:00:00.000");

    const struct {
        const char *text;
        std::optional<double> offset;
    } cases[] = {
        {"2026-12-22T09:30:00Z 1:02:03", 3723},
        {"2026-12-22T10:30:00+01:00   00:00:01.5", 1.5},
        {"2026-12-22T09:30:00Z 00:00:00.0001", 0.0001},
        {"2026-12-22T09:30:00Z", std::nullopt},
        {"2026-12-22T09:30:00 00:00:01", std::nullopt}, // a zone is required
        {"2026-12-22T09:30:00Z -00:00:01", std::nullopt},
        {"2026-12-22T09:30:00Z 00:60:00", std::nullopt},
        {"2026-12-22T09:30:00Z 00:00:60", std::nullopt},
        {"2026-12-22T09:30:00Z 00:0:01", std::nullopt},
        {"2026-12-22T09:30:00Z 1.5:00:00", std::nullopt},
        {"2026-12-22T09:30:00Z 00:00:01x", std::nullopt},
        {"2026-12-22T09:30:00Z 00:00:.5", std::nullopt},
        {"soon 00:00:01", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto parsed = RecordingSegment::parse(u16(c.text));
        ASSERT_EQ(parsed.has_value(), c.offset.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->start, t0) << c.text;
            EXPECT_DOUBLE_EQ(parsed->offset, *c.offset) << c.text;
        }
    }
}

TEST(RecordingTimeline, TravelsInTheNoteHeader)
{
    NoteSnapshot note(1, 1800, std::nullopt, StampFormat::clock, StampMode::countdown,
                      {{u"hello", std::nullopt}});
    note.recording = paused;
    const std::u16string text = MarkdownNote::text(note);
    EXPECT_NE(text.find(u"recording: meeting.opus\n"
                        u"recording-segment: 2026-12-22T09:30:00.000Z 00:00:00.000\n"
                        u"recording-segment: 2026-12-22T09:30:30.000Z 00:00:10.000\n---\n"),
              std::u16string::npos);
    EXPECT_EQ(MarkdownNote::snapshot(text), note);
    note.recording = twoFiles;
    EXPECT_EQ(MarkdownNote::snapshot(MarkdownNote::text(note)), note);
    note.recording = paused;

    // An absolute path while the note has no folder of its own.
    note.recording->file = u"/home/ann/.local/share/tavrinol/recordings/Untitled 2.opus";
    EXPECT_EQ(MarkdownNote::snapshot(MarkdownNote::text(note)), note);

    // A name that would break the header line is left out, and the header stays intact.
    note.recording->file = u"a\n---\nb.opus";
    const NoteSnapshot written = MarkdownNote::snapshot(MarkdownNote::text(note));
    EXPECT_EQ(written.recording, std::nullopt);
    EXPECT_EQ(written.lines, note.lines);
}

TEST(RecordingTimeline, ReaderKeepsWhatParses)
{
    const NoteSnapshot note =
        MarkdownNote::snapshot(u"---\nrecording-segment: 2026-12-22T09:30:00Z 00:00:00\n"
                               u"recording:  talk.opus \n"
                               u"recording-segment: yesterday 00:00:10\n"
                               u"recording-segment: 2026-12-22T09:31:00Z 00:00:30\n---\n\nx\n");
    ASSERT_TRUE(note.recording);
    EXPECT_EQ(note.recording->file, u"talk.opus");
    const std::vector<RecordingSegment> expected{{t0, 0}, {t0 + 60s, 30}};
    EXPECT_EQ(note.recording->segments, expected);
    // The segment that does not read is kept as written, like any line not ours.
    EXPECT_EQ(note.extraHeaderLines,
              std::vector<std::u16string>{u"recording-segment: yesterday 00:00:10"});

    // Segments with no file, or an empty name, bind nothing.
    for (const char16_t *header : {u"recording-segment: 2026-12-22T09:30:00Z 00:00:00",
                                   u"recording:\nrecording-segment: 2026-12-22T09:30:00Z 0:00:00"})
        EXPECT_EQ(
            MarkdownNote::snapshot(u"---\n" + std::u16string(header) + u"\n---\n\nx\n").recording,
            std::nullopt);
}

} // namespace
} // namespace tavrinol
