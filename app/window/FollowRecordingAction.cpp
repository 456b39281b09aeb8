// FollowRecordingAction: Media → Follow Recording, the note's own recording as its media source.
#include "FollowRecordingAction.h"

#include "MediaFollower.h"
#include "NoteWindow.h"
#include "RecordingPlayback.h"
#include "RecordingPlayer.h"
#include "RecordingSource.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QMenu>

#include <memory>

namespace tavrinol {

// Switches the follower between a RecordingSource over the window's player and no source at all. A
// click runs follow(), while showState() reads the check mark and enabled state from the
// follower's current source, here, whenever the menu opens and on each source change.
FollowRecordingAction::FollowRecordingAction(NoteWindow &window, MediaFollower &follower,
                                             QMenu &menu)
    : QAction(tr("Follow &Recording"), &menu), window_(window), follower_(follower)
{
    setCheckable(true);
    setToolTip(tr("Stamp new lines with the position of the note's recording"));
    // Uses triggered, not toggled: setChecked() in showState() emits only the latter, so
    // refreshing the check mark never starts or stops following.
    connect(this, &QAction::triggered, this, [this] { follow(); });
    connect(&menu, &QMenu::aboutToShow, this, [this] { showState(); });
    connect(&follower_, &MediaFollower::sourceChanged, this, [this] { showState(); });
    showState();
}

void FollowRecordingAction::showState()
{
    const bool following = qobject_cast<RecordingSource *>(follower_.source()) != nullptr;
    setChecked(following);
    // Stays enabled while following, so the item can still be chosen to let go. playback() is
    // tested before it is used.
    setEnabled(following || (window_.playback() && window_.playback()->hasRecording() &&
                             !window_.player()->file().isEmpty()));
}

void FollowRecordingAction::follow()
{
    if (qobject_cast<RecordingSource *>(follower_.source())) {
        // Chosen again: let go, as Stop Following does.
        follower_.follow(nullptr);
        return;
    }
    follower_.follow(std::make_unique<RecordingSource>(*window_.player()));
    window_.document().session().editor().setStampMode(StampMode::media);
    emit follower_.notice(tr("Following the recording: new lines are stamped with its position."));
}

} // namespace tavrinol
