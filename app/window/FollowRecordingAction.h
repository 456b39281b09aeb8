// FollowRecordingAction: Media → Follow Recording, the note's own recording as its media source.
#pragma once

#include <QAction>

class QMenu;

namespace tavrinol {

class MediaFollower;
class NoteWindow;

/// Follows the recording of \a window's note (RecordingSource over its player) and turns the
/// note to media-position stamps, so the transcription keys drive the recording. Enabled while
/// the note has a recording to play, checked while it is followed.
class FollowRecordingAction final : public QAction {
    Q_OBJECT
public:
    /// An item of \a menu (checked each time it opens) acting for \a window.
    FollowRecordingAction(NoteWindow &window, MediaFollower &follower, QMenu &menu);

private:
    void showState();
    void follow();

    NoteWindow &window_;
    MediaFollower &follower_;
};

} // namespace tavrinol
