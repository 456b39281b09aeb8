// MediaFollower: the media source one note follows, bound to its editor's media-position stamps.
#include "MediaFollower.h"

#include "MediaSource.h"
#include "PlaybackSettings.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tavrinol {

MediaFollower::MediaFollower(NoteEditorController &editor, QObject *parent)
    : QObject(parent), editor_(&editor)
{}

MediaFollower::~MediaFollower()
{
    if (editor_)
        editor_->setMediaPosition({});
}

void MediaFollower::follow(std::unique_ptr<MediaSource> source)
{
    if (source_ && !source)
        emit notice(tr("Stopped following %1: new lines get no media stamp.").arg(source_->name()));
    source_ = std::move(source);
    if (MediaSource *followed = source_.get()) {
        auto seen = std::make_shared<bool>(false);
        connect(followed, &MediaSource::availabilityChanged, this,
                [this, followed, seen](bool available) {
                    bindEditor();
                    if (available && !*seen)
                        emit notice(tr("Following %1: new lines are stamped with its position.")
                                        .arg(followed->name()));
                    else if (available)
                        emit notice(tr("%1 is back: new lines are stamped with its position.")
                                        .arg(followed->name()));
                    else
                        emit notice(tr("%1 is gone: new lines get no media stamp until it "
                                       "returns.")
                                        .arg(followed->name()));
                    *seen = *seen || available;
                });
        connect(followed, &MediaSource::commandFailed, this,
                [this](const QString &message) { emit notice(message); });
        connect(followed, &MediaSource::changed, this, &MediaFollower::noteTrack);
    } else if (editor_) {
        editor_->followMediaTrack(std::nullopt);
    }
    followedKey_.reset();
    noteTrack();
    bindEditor();
    emit sourceChanged();
}

void MediaFollower::noteTrack()
{
    // Stamps taken from now on belong to the track the source plays; the note's header names
    // it. Until the source has reported what it plays, nothing is known to name.
    if (!editor_ || !source_ || !source_->isAvailable())
        return;
    const QString key = source_->trackKey();
    const QString title = source_->trackTitle();
    if (followedKey_ && *followedKey_ == key && followedTitle_ == title)
        return;
    followedKey_ = key;
    followedTitle_ = title;
    editor_->followMediaTrack(MediaTrack{key.toStdU16String(), title.toStdU16String()});
}

void MediaFollower::bindEditor()
{
    // The position is read straight from the source at each stamp: it works it out without
    // asking the player, so a key never waits. A source let go gives none.
    if (!editor_)
        return;
    QPointer<MediaSource> source = source_.get();
    if (!source) {
        editor_->setMediaPosition({});
        return;
    }
    editor_->setMediaPosition([source]() -> std::optional<double> {
        if (!source || !source->isAvailable())
            return std::nullopt;
        return source->position();
    });
}

bool MediaFollower::playLine(std::int64_t line, double lead)
{
    if (!editor_)
        return false;
    const std::optional<LineStamp> stamp = editor_->stamp(line);
    if (!source_ || !stamp || stamp->kind != StampMode::media || !stamp->mediaPosition)
        return false;
    const double target = std::max(0.0, *stamp->mediaPosition - lead);
    // A line stamped against another track than the source plays: that track is opened first.
    // A track nobody named (the note's stamps from before tracks were told apart) is taken to
    // be the one playing.
    const std::vector<MediaTrack> &tracks = editor_->mediaTracks();
    if (stamp->mediaTrack < tracks.size() && !tracks[stamp->mediaTrack].location.empty()) {
        const MediaTrack &track = tracks[stamp->mediaTrack];
        const QString key = QString::fromStdU16String(track.location);
        if (key != source_->trackKey()) {
            QString why;
            if (source_->openTrack(key, target, why))
                emit notice(
                    tr("Opening \u201c%1\u201d in %2\u2026")
                        .arg(track.title.empty() ? key : QString::fromStdU16String(track.title),
                             source_->name()));
            else
                emit notice(why);
            return true;
        }
    }
    if (!source_->canSeek()) {
        emit notice(tr("%1 cannot seek in what it plays.").arg(source_->name()));
        return true;
    }
    source_->seek(target);
    source_->play();
    return true;
}

void MediaFollower::togglePlaying()
{
    if (!source_)
        return;
    if (source_->isPlaying() || !source_->isAvailable()) {
        source_->togglePlaying();
        return;
    }
    // Resuming a transcription: the words cut off by the pause are heard again.
    const double rewind = PlaybackSettings::rewind();
    if (const auto position = source_->position(); rewind > 0 && position && source_->canSeek())
        source_->seek(std::max(0.0, *position - rewind));
    source_->play();
}

void MediaFollower::step(int direction)
{
    if (source_ && direction != 0)
        source_->seekBy(direction < 0 ? -PlaybackSettings::step() : PlaybackSettings::step());
}

void MediaFollower::changeRate(int quarters)
{
    if (!source_)
        return;
    // On the quarter grid, so that Slower and Faster retrace each other's steps.
    const double now = std::round(source_->rate() * 4) / 4;
    const double asked = now + quarters * 0.25;
    const double rate = std::clamp(asked, slowest, fastest);
    if (rate != source_->rate())
        source_->setRate(rate);
    else if (asked < slowest)
        emit notice(tr("Already at the slowest speed, %1\u00d7.").arg(slowest));
    else if (asked > fastest)
        emit notice(tr("Already at the fastest speed, %1\u00d7.").arg(fastest));
}

} // namespace tavrinol
