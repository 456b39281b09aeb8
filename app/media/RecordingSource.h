// RecordingSource: the note's own recording, played in its player bar, as a source to follow.
#pragma once

#include "PlayerMediaSource.h"

namespace tavrinol {

/// The recording's player (owned by the note's window, which may delete it first) as a
/// MediaSource, so the transcription keys and media-position stamps work on the recording as
/// on any other source. Available while the player holds a file (not while recording anew).
class RecordingSource final : public PlayerMediaSource {
    Q_OBJECT
public:
    explicit RecordingSource(RecordingPlayer &player, QObject *parent = nullptr);

    bool isAvailable() const override;
};

} // namespace tavrinol
