// NoteSession: the live timer and editor of one open note, and the report of its changes.
#include "NoteSession.h"

#include "tavrinol/editor/NoteEditorController.h"

namespace tavrinol {

// Joins one note's timer and editor and funnels their changes into the single callback changed_.
// The constructor gives the editor its timer, hooks up the edit callback, lets observe() subscribe
// to the other signals, and applies a snapshot only after that. Every report passes through
// notifyChanged(), which stays silent while apply() or loadLines() holds isApplyingFile_ set.
NoteSession::NoteSession(const std::optional<NoteSnapshot> &snapshot, Changed changed,
                         const NoteEnvironment &environment)
    : clock_(environment.clock),
      timer_(TimerEngine::create(NoteSnapshot::defaultDuration, environment.clock,
                                 environment.scheduler)),
      editor_(std::make_unique<NoteEditorController>()), changed_(std::move(changed)),
      beep_(environment.beep)
{
    editor_->setTimer(timer_);
    editor_->refreshGutter(true);
    editor_->setOnChange([this] {
        // Counted before the report, so a callback that compares editCount() with an earlier value
        // already sees this edit.
        ++editCount_;
        notifyChanged();
    });
    observe();
    if (snapshot)
        apply(*snapshot, NoteEditorController::prepareLoad(snapshot->lines));
}

NoteSession::~NoteSession()
{
    // The editor outlives this body by a moment; nothing it sends may reach the session now.
    cancellables_.clear();
    editor_->setOnChange({});
    QObject::disconnect(editor_.get(), nullptr, this, nullptr);
}

void NoteSession::observe()
{
    // Each reaction runs once per change to a different value: the timer sends its properties on
    // every assignment, so the last delivered value is kept and repeats are dropped.
    auto lastPhase = std::make_shared<TimerEngine::Phase>(timer_->phase());
    // The last value sits behind a shared pointer, so the handler can update it without being
    // mutable and copies of the handler share it. It starts at the current phase, so a first
    // delivery of that same phase is dropped.
    cancellables_.push_back(
        timer_->phaseChanged.connect([this, lastPhase](TimerEngine::Phase phase) {
            if (phase == *lastPhase)
                return;
            *lastPhase = phase;
            // Repeats were dropped above, so this beeps on entering overtime and not again while
            // the phase stays there.
            if (phase == TimerEngine::Phase::overtime && beep_)
                beep_();
            editor_->refreshGutter(false);
            notifyChanged();
        }));
    auto lastDuration = std::make_shared<double>(timer_->duration());
    // Going from 3600 to 1800 gives one gutter refresh and one report; a second 1800 gives
    // neither.
    cancellables_.push_back(timer_->durationChanged.connect([this, lastDuration](double duration) {
        if (duration == *lastDuration)
            return;
        *lastDuration = duration;
        editor_->refreshGutter(true);
        notifyChanged();
    }));

    auto lastFormat = std::make_shared<StampFormat>(editor_->format());
    connect(editor_.get(), &NoteEditorController::formatChanged, this, [this, lastFormat] {
        const StampFormat format = editor_->format();
        if (format == *lastFormat)
            return;
        *lastFormat = format;
        notifyChanged();
    });
    // No last value is kept here, so even a signal with unchanged tracks is reported.
    connect(editor_.get(), &NoteEditorController::mediaTracksChanged, this,
            [this] { notifyChanged(); });
    auto lastMode = std::make_shared<StampMode>(editor_->stampMode());
    connect(editor_.get(), &NoteEditorController::stampModeChanged, this, [this, lastMode] {
        const StampMode mode = editor_->stampMode();
        if (mode == *lastMode)
            return;
        *lastMode = mode;
        editor_->refreshGutter(true);
        notifyChanged();
    });
}

void NoteSession::apply(const NoteSnapshot &header, NoteEditorController::PreparedLoad &&lines)
{
    // The flag holds back reports only: handlers that run meanwhile still refresh the gutter and
    // update their last values.
    isApplyingFile_ = true;
    editor_->setFormat(header.format);
    editor_->setStampMode(header.stampMode);
    timer_->restore(header.duration, header.heldRemaining);
    editor_->loadPrepared(std::move(lines));
    editor_->setMediaTracks(header.mediaTracks, header.followedTrack);
    // Assigned directly, as the fields' setters are for changes to be reported.
    recording_ = header.recording;
    mediaFile_ = header.mediaFile;
    isApplyingFile_ = false;
}

void NoteSession::loadLines(NoteEditorController::PreparedLoad &&lines)
{
    isApplyingFile_ = true;
    editor_->loadPrepared(std::move(lines));
    isApplyingFile_ = false;
}

void NoteSession::setRecording(std::optional<RecordingTimeline> recording)
{
    // Two empty values compare equal too, so clearing an absent recording reports nothing.
    if (recording == recording_)
        return;
    recording_ = std::move(recording);
    notifyChanged();
}

void NoteSession::setMediaFile(std::optional<std::u16string> path)
{
    if (path == mediaFile_)
        return;
    mediaFile_ = std::move(path);
    notifyChanged();
}

void NoteSession::notifyChanged()
{
    if (!isApplyingFile_ && changed_)
        changed_(*this);
}

} // namespace tavrinol
