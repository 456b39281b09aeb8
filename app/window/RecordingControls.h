// RecordingControls: the toolbar's record and pause buttons, with the input's name, the level
// meter and the recorded time.
#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace tavrinol {

class LevelMeter;
class NoteRecording;

/// "Record" starts the note's recording (continuing its file when it has one) and shows a stop
/// symbol while it records; "Stop Recording" ends it. Beside it while recording: "Pause
/// Recording" / "Resume Recording", the input's name, a level meter and the recorded time
/// ("0:01:05", "starting…" until the first sound). The record button's menu picks the input,
/// remembered per machine; "Record Anew…" starts a new file once `confirmAnew` agrees. A
/// recording that cannot start, pauses because its input went away or stops on its own is
/// reported through `problem`.
class RecordingControls final : public QWidget {
    Q_OBJECT
public:
    /// Controls for \a recording, which must outlive them.
    explicit RecordingControls(NoteRecording &recording, QWidget *parent = nullptr);

    /// Starts the recording when it is off, stops it otherwise.
    void toggle();
    /// Pauses the recording, or resumes it.
    void togglePause();
    /// Starts a new file, forgetting the earlier recording, once `confirmAnew` agrees.
    void recordAnew();
    /// Asked before recordAnew() replaces a recording; it goes on only when this returns true.
    std::function<bool()> confirmAnew;
    /// Asked, with the whole reason, when the recording cannot go beside the note: true records
    /// into the recordings folder instead. A question box unless set.
    std::function<bool(const QString &reason)> offerRecordingsFolder;

    QToolButton *button() const { return button_; }
    QToolButton *pauseButton() const { return pauseButton_; }
    /// Pause Recording / Resume Recording, and Record Anew…, for the Timer menu.
    QAction *pauseAction() const { return pauseAction_; }
    QAction *anewAction() const { return anewAction_; }
    LevelMeter *meter() const { return meter_; }
    /// The recorded time as shown, e.g. "0:01:05".
    QString timeText() const;
    /// The name of the input shown beside the meter.
    QString inputText() const;

    /// The text of "recorded time" for \a seconds: H:MM:SS.
    static QString timeText(double seconds);
    /// The input chosen on this machine (an id), empty for the sound server's default.
    static QString savedInput();
    static void saveInput(const QString &id);

signals:
    /// A recording could not start, paused on its own or stopped on its own: \a message says why.
    void problem(const QString &message);

private:
    void showState();
    void fillInputMenu();
    bool askForRecordingsFolder(const QString &reason);

    NoteRecording &recording_;
    QToolButton *button_;
    QToolButton *pauseButton_;
    QLabel *input_;
    LevelMeter *meter_;
    QLabel *time_;
    QMenu *inputMenu_;
    QAction *pauseAction_;
    QAction *anewAction_;
};

} // namespace tavrinol
