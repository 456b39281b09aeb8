// NoteRecording: the audio recording of one note: where its file goes, its binding in the note's
// header, and the timer it starts.
#pragma once

#include "tavrinol/RecordingTimeline.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tavrinol {

class AudioRecorder;
class NoteSession;

/// Records a note's audio and keeps the session's recording binding current: the file it names
/// and every segment as it begins, so a save or a recovery copy taken at any moment maps each
/// stamp to the file. A note with a file records beside it ("meeting.md" to "meeting.opus"); a
/// note without one records into recordingsFolder(), and its recording moves beside the note when
/// it is first saved. An existing file is never replaced: "meeting 2.opus" and so on. Main thread
/// only; the session must outlive this object.
class NoteRecording final : public QObject {
    Q_OBJECT
public:
    /// \a notePath gives the note's file at the moment it is called (empty for a new note).
    NoteRecording(NoteSession &session, std::function<QString()> notePath,
                  QObject *parent = nullptr);
    ~NoteRecording() override;

    /// $XDG_DATA_HOME/tavrinol/recordings (~/.local/share when unset or not absolute).
    static QString recordingsFolder();
    /// The first of "NAME.opus", "NAME 2.opus", "NAME 3.opus"… in \a folder that does not exist.
    static QString freePath(const QString &folder, const QString &name);
    /// The absolute path of \a recording's file for a note at \a notePath; empty when it is
    /// relative and the note has no file.
    static QString resolvedPath(const RecordingTimeline &recording, const QString &notePath);

    bool isRecording() const;
    /// Recording, but paused (by the user, or because the input went away).
    bool isPaused() const;
    /// Seconds recorded so far (0 when not recording).
    double recordedSeconds() const;
    /// The recorder, for its level and time signals.
    AudioRecorder &recorder() const { return *recorder_; }

    /// Starts recording. A note with a recording continues its file as a new segment; when that
    /// file cannot be continued (it is gone, or not one of ours), a new file begins and the
    /// earlier segments keep naming the earlier file. A note without one records into a new
    /// file. In countdown mode an idle timer starts with the first sound, so every line written
    /// from then on carries its instant. False, with errorString() set, when it cannot start.
    bool start();
    /// Records into a new file and forgets the earlier recording's segments, so lines written
    /// during it no longer play (the file stays on disk).
    bool startAnew();
    /// The last start() failed because the file beside the note could not be made (a read-only
    /// folder, say): startInRecordingsFolder() may work.
    bool besideNoteRefused() const { return besideNoteRefused_; }
    /// Records into a new file in recordingsFolder(), as for a note without a file.
    bool startInRecordingsFolder();
    /// Leaves the time until resume() out of the recording.
    void pause();
    /// Goes on recording after a pause; false with errorString() set when no input opens.
    bool resume();
    /// Stops recording; the timer is left as it is. False when the file's end could not be
    /// written (errorString() says why).
    bool stop();
    /// The id of the input to record from; empty for the sound server's default.
    QString inputId;
    QString errorString() const { return error_; }

    /// The note's file at this moment (empty for a new note).
    QString notePath() const { return notePath_(); }
    /// The absolute path of the note's recording, empty when there is none or it cannot be found.
    QString boundFile() const;

    /// Called before the note is written to \a notePath: a recording kept in recordingsFolder()
    /// moves beside it (renamed, never replacing a file; left where it is when it cannot move,
    /// for example across file systems while it is still recording), and the binding is made
    /// relative to the note's new folder. False with \a error set when the move failed; the
    /// binding then keeps the file's absolute path, so nothing is lost.
    bool placeFor(const QString &notePath, QString *error);

signals:
    /// Recording started, paused, resumed or stopped (also when it stopped on its own).
    void recordingChanged(bool recording);
    /// The input went away; the recording paused. \a message says so.
    void interrupted(const QString &message);
    /// The recording stopped on its own; \a message says why.
    void failed(const QString &message);
    /// boundFile() may have changed.
    void bindingChanged();

private:
    bool startInto(const QString &path, bool append, bool inRecordingsFolder = false);
    void updateSegments();

    NoteSession &session_;
    std::function<QString()> notePath_;
    AudioRecorder *recorder_;
    QString error_;
    // The segments the note had before this recording began, and whether the timer waits for
    // the first sound.
    std::vector<RecordingSegment> earlier_;
    bool timerWaits_ = false;
    bool besideNoteRefused_ = false;
};

} // namespace tavrinol
