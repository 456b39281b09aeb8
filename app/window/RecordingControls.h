// RecordingControls: the toolbar's record button, with the level meter and the recorded time.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace tavrinol {

class LevelMeter;
class NoteRecording;

/// "Record" starts the note's recording, "Stop Recording" ends it; while it records, a level
/// meter and the recorded time ("0:01:05") show beside the button. A recording that cannot start
/// or stops on its own is reported through `problem`.
class RecordingControls final : public QWidget {
    Q_OBJECT
public:
    /// Controls for \a recording, which must outlive them.
    explicit RecordingControls(NoteRecording &recording, QWidget *parent = nullptr);

    /// Starts the recording when it is off (once `confirmStart` agrees), stops it otherwise.
    void toggle();
    /// Asked before a recording starts; it starts only when this returns true (or is unset).
    std::function<bool()> confirmStart;

    QToolButton *button() const { return button_; }
    LevelMeter *meter() const { return meter_; }
    /// The recorded time as shown, e.g. "0:01:05".
    QString timeText() const;

    /// The text of "recorded time" for \a seconds: H:MM:SS.
    static QString timeText(double seconds);

signals:
    /// A recording could not start or stopped on its own: \a message says why.
    void problem(const QString &message);

private:
    void showState();

    NoteRecording &recording_;
    QToolButton *button_;
    LevelMeter *meter_;
    QLabel *time_;
};

} // namespace tavrinol
