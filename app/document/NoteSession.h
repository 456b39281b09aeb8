// NoteSession: the live timer and editor of one open note, and the report of its changes.
#pragma once

#include "NoteEnvironment.h"

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/Signal.h"
#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrinol {

class NoteEditorController;

/// Creates a note's TimerEngine and NoteEditorController, connects them, applies the snapshot
/// read from the note's file, and calls `changed` once for every change of the note: every edit,
/// and every change to a different phase, duration, stamp format, stamp mode or recording. Loading
/// reports nothing, and neither do the timer's ticks. Owned by its document; main thread only.
class NoteSession final : public QObject {
    Q_OBJECT
public:
    /// Called with the session after each reported change.
    using Changed = std::function<void(NoteSession &)>;

    /// A session with an idle timer of 3600 seconds and an empty editor; \a snapshot, when given,
    /// is applied (format, stamp mode, timer restored idle or paused, lines) without a report.
    NoteSession(const std::optional<NoteSnapshot> &snapshot, Changed changed,
                const NoteEnvironment &environment);
    ~NoteSession() override;

    /// The note's countdown timer.
    TimerEngine &timer() const { return *timer_; }
    /// The same timer as a shared pointer, for the editor's weak reference and the toolbar.
    const std::shared_ptr<TimerEngine> &timerPointer() const { return timer_; }
    /// The note's editor.
    NoteEditorController &editor() const { return *editor_; }
    /// The clock the timer reads.
    const std::shared_ptr<const Clock> &clock() const { return clock_; }

    /// Replaces the whole note with \a snapshot (its file was reloaded), without a report.
    void load(const NoteSnapshot &snapshot)
    {
        apply(snapshot, NoteEditorController::prepareLoad(snapshot.lines));
    }
    /// The same with the header of \a header and the lines made ready in \a lines (the lines of
    /// \a header are not looked at).
    void load(const NoteSnapshot &header, NoteEditorController::PreparedLoad &&lines)
    {
        apply(header, std::move(lines));
    }
    /// Replaces the lines alone with \a lines (the note's file, whose header the session already
    /// holds, has been read), without a report: the timer, format, mode and recording stay.
    void loadLines(NoteEditorController::PreparedLoad &&lines);

    /// The audio recorded beside the note, as its file's header names it; nothing without one.
    const std::optional<RecordingTimeline> &recording() const { return recording_; }
    /// Binds the note to \a recording (or to none) and reports the change when it differs.
    void setRecording(std::optional<RecordingTimeline> recording);

    /// The media file the note follows, as its file's header names it (relative to the note's
    /// folder, or absolute); kept while that file is missing.
    const std::optional<std::u16string> &mediaFile() const { return mediaFile_; }
    /// Names \a path (or none) as the note's media file and reports the change when it differs.
    void setMediaFile(std::optional<std::u16string> path);

    /// Raised by one for every reported change that came from the editor (an edit, undo or
    /// redo), the only changes that can alter the lines; timer, format and mode leave it alone.
    std::uint64_t editCount() const { return editCount_; }

private:
    void observe();
    void apply(const NoteSnapshot &header, NoteEditorController::PreparedLoad &&lines);
    void notifyChanged();

    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<TimerEngine> timer_;
    std::unique_ptr<NoteEditorController> editor_;
    Changed changed_;
    std::function<void()> beep_;
    // Released before the timer and the editor, which ends the observations.
    std::vector<Connection> cancellables_;
    bool isApplyingFile_ = false;
    std::uint64_t editCount_ = 0;
    std::optional<RecordingTimeline> recording_;
    std::optional<std::u16string> mediaFile_;
};

} // namespace tavrinol
