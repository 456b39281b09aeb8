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
    /// Seconds recorded so far (0 when not recording).
    double recordedSeconds() const;
    /// The recorder, for its level and time signals.
    AudioRecorder &recorder() const { return *recorder_; }

    /// Starts recording into a new file and binds the note to it (replacing an earlier binding;
    /// that file stays on disk). In countdown mode an idle timer starts too, so every line
    /// written now carries its instant. False, with errorString() set, when it cannot start.
    bool start();
    /// Stops recording; the timer is left as it is. False when the file's end could not be
    /// written (errorString() says why).
    bool stop();
    QString errorString() const { return error_; }

    /// The absolute path of the note's recording, empty when there is none or it cannot be found.
    QString boundFile() const;

    /// Called before the note is written to \a notePath: a recording kept in recordingsFolder()
    /// moves beside it (renamed, never replacing a file; left where it is when it cannot move,
    /// for example across file systems while it is still recording), and the binding is made
    /// relative to the note's new folder. False with \a error set when the move failed; the
    /// binding then keeps the file's absolute path, so nothing is lost.
    bool placeFor(const QString &notePath, QString *error);

signals:
    /// Recording started or stopped (also when it stopped on its own).
    void recordingChanged(bool recording);
    /// The recording stopped on its own; \a message says why.
    void failed(const QString &message);
    /// boundFile() may have changed.
    void bindingChanged();

private:
    void updateSegments();

    NoteSession &session_;
    std::function<QString()> notePath_;
    AudioRecorder *recorder_;
    QString error_;
};

} // namespace tavrinol
