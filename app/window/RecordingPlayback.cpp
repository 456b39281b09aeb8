// RecordingPlayback: from a line's stamp to a position in the recording, and back.
#include "RecordingPlayback.h"

#include "NoteRecording.h"
#include "NoteSession.h"
#include "PlaybackSettings.h"
#include "RecordingPlayer.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <chrono>

namespace tavrinol {

namespace {

// Lines shown above the played line when the view scrolls to it.
constexpr int contextLines = 2;

} // namespace

// playLine() turns a line's wall-clock stamp into a position and starts the player there; follow()
// turns each position the player reports back into a line. Both mark the line through
// setPlayedLine(). following_ says whether the view goes along, and scrolling_ tells this class's
// own scrolling from any other.
RecordingPlayback::RecordingPlayback(NoteSession &session, NoteRecording &recording,
                                     RecordingPlayer &player, QObject *parent)
    : QObject(parent), lead([] { return PlaybackSettings::lead(); }), session_(session),
      recording_(recording), player_(player)
{
    connect(&player_, &RecordingPlayer::positionChanged, this, &RecordingPlayback::follow);
    // Only a stop at the very start clears the mark. A pause at 42 s keeps it, so the reader still
    // sees the place.
    connect(&player_, &RecordingPlayer::playingChanged, this, [this](bool playing) {
        if (!playing && player_.position() <= 0)
            setPlayedLine(std::nullopt);
    });
    if (TimedTextView *view = session_.editor().textView()) {
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (!scrolling_)
                following_ = false;
        });
    }
}

bool RecordingPlayback::hasRecording() const
{
    const QString file = recording_.boundFile();
    return !file.isEmpty() && QFileInfo::exists(file);
}

QString RecordingPlayback::playLine(std::int64_t line)
{
    const std::optional<RecordingTimeline> &timeline = session_.recording();
    if (!timeline)
        return tr("This note has no recording to play.");
    if (!hasRecording())
        return tr("The recording “%1” cannot be found.")
            .arg(QString::fromStdU16String(timeline->file));
    if (recording_.isRecording())
        return tr("The recording can be played once it is stopped.");
    const std::optional<LineStamp> stamp = session_.editor().stamp(line);
    if (!stamp)
        return tr("Line %1 has no moment in the recording: it was written before the timer "
                  "started.")
            .arg(line + 1);
    if (!stamp->wallClock)
        return tr("Line %1 does not say when it was written, so it has no place in the "
                  "recording.")
            .arg(line + 1);
    const std::optional<double> at = timeline->position(*stamp->wallClock);
    if (!at)
        return tr("Line %1 was written before the recording started.").arg(line + 1);
    if (player_.duration() > 0 && *at > player_.duration() + 1)
        return tr("Line %1 was written after the recording ended.").arg(line + 1);

    // The lead is taken on the wall clock, so a pause in the recording just before the line
    // does not push the start back into what was recorded earlier.
    const auto leadTime = std::chrono::duration_cast<Instant::duration>(
        std::chrono::duration<double>(std::max(lead(), 0.0)));
    // Each line plays from the file it was recorded in, and the lead stays within that file.
    const std::u16string file = timeline->place(*stamp->wallClock)->file;
    Instant from = *stamp->wallClock - leadTime;
    const auto inFile = std::find_if(
        timeline->segments.begin(), timeline->segments.end(),
        [&](const RecordingSegment &segment) { return timeline->fileOf(segment) == file; });
    from = std::max(from, inFile->start);
    const RecordingTimeline named{file, {}};
    const QString path = NoteRecording::resolvedPath(named, recording_.notePath());
    if (!QFileInfo::exists(path))
        return tr("The recording “%1” cannot be found.").arg(QString::fromStdU16String(file));
    player_.setFile(path);
    playingFile_ = file;
    following_ = true;
    const std::optional<RecordingPlace> start = timeline->place(from);
    const double seconds = start && start->file == file ? start->seconds : 0;
    player_.playFrom(seconds);
    // During the lead the mark is on the line being heard, not yet on the line asked for.
    follow(seconds);
    if (!playedLine_)
        scrollTo(line);
    return QString();
}

void RecordingPlayback::follow(double seconds)
{
    const std::optional<RecordingTimeline> &timeline = session_.recording();
    const std::optional<Instant> heard =
        timeline ? timeline->instant(playingFile_.empty() ? timeline->file : playingFile_, seconds)
                 : std::nullopt;
    if (!heard)
        return;
    // The line stamped last at or before the instant heard; ties go to the later line. Only
    // lines said during this file count: a line pasted from before the recording began was not
    // said in it, even when it is heard during the lead.
    const std::u16string &file = playingFile_.empty() ? timeline->file : playingFile_;
    const NoteEditorController &editor = session_.editor();
    std::optional<std::int64_t> best;
    Instant bestInstant{};
    for (std::int64_t line = 0; line < editor.lineCount(); ++line) {
        const std::optional<LineStamp> stamp = editor.stamp(line);
        if (!stamp || !stamp->wallClock || *stamp->wallClock > *heard)
            continue;
        const std::optional<RecordingPlace> place = timeline->place(*stamp->wallClock);
        if (!place || place->file != file)
            continue;
        if (!best || *stamp->wallClock >= bestInstant) {
            best = line;
            bestInstant = *stamp->wallClock;
        }
    }
    if (best == playedLine_)
        return;
    setPlayedLine(best);
    if (following_)
        scrollToPlayedLine();
}

// Without a value the mark is removed. The new line is stored before the signal goes out, so a
// receiver that asks playedLine() gets it.
void RecordingPlayback::setPlayedLine(std::optional<std::int64_t> line)
{
    if (line == playedLine_)
        return;
    playedLine_ = line;
    if (StampGutterView *gutter = session_.editor().gutter())
        gutter->setMarkedLine(line);
    emit playedLineChanged(line);
}

void RecordingPlayback::scrollToPlayedLine()
{
    if (playedLine_)
        scrollTo(*playedLine_);
}

void RecordingPlayback::scrollTo(std::int64_t line)
{
    TimedTextView *view = session_.editor().textView();
    if (!view)
        return;
    const QTextBlock block = session_.editor().firstBlockOfLine(line);
    if (!block.isValid())
        return;
    // Only when it is out of sight: a view that already shows the line stays still.
    const QRectF geometry = view->blockGeometry(block);
    if (geometry.isValid() && geometry.top() >= 0 &&
        geometry.bottom() <= view->viewport()->height())
        return;
    QScrollBar *bar = view->verticalScrollBar();
    scrolling_ = true;
    bar->setValue(std::max(block.firstLineNumber() - contextLines, 0));
    scrolling_ = false;
}

} // namespace tavrinol
