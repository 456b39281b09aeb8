// RecordingControls: the record button, the level meter and the recorded time.
#include "RecordingControls.h"

#include "AudioRecorder.h"
#include "CommandShortcuts.h"
#include "Icons.h"
#include "LevelMeter.h"
#include "NoteRecording.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace tavrinol {

// Clicks go through toggle(), while what is shown follows the signals of the recording and its
// recorder. recordingChanged redraws the button and shows or hides meter and time; the recorder
// feeds those two directly in between. Failures of start() and stop() and the recording's own
// failed signal all leave through problem, so a listener needs only that one.
RecordingControls::RecordingControls(NoteRecording &recording, QWidget *parent)
    : QWidget(parent), recording_(recording), button_(new QToolButton(this)),
      meter_(new LevelMeter(this)), time_(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    button_->setAutoRaise(true);
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button_->setIcon(Icons::record());
    layout->addWidget(button_);
    layout->addWidget(meter_, 0, Qt::AlignVCenter);
    time_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    time_->setAccessibleName(tr("Recorded time"));
    layout->addWidget(time_);

    connect(button_, &QToolButton::clicked, this, &RecordingControls::toggle);
    connect(&recording_, &NoteRecording::recordingChanged, this, &RecordingControls::showState);
    connect(&recording_, &NoteRecording::failed, this, &RecordingControls::problem);
    connect(&recording_.recorder(), &AudioRecorder::levelChanged, meter_, &LevelMeter::setLevel);
    connect(&recording_.recorder(), &AudioRecorder::recordedChanged, time_,
            [this](double seconds) { time_->setText(timeText(seconds)); });
    showState();
}

// The order of the conditions matters: confirmStart is asked first, and when it declines, start()
// is not run and no problem is reported. Stopping asks nothing.
void RecordingControls::toggle()
{
    if (recording_.isRecording()) {
        if (!recording_.stop())
            emit problem(recording_.errorString());
    } else if ((!confirmStart || confirmStart()) && !recording_.start()) {
        emit problem(recording_.errorString());
    }
}

QString RecordingControls::timeText() const
{
    return time_->text();
}

// Cuts fractions off, so a second counts only once it is complete, and shows negative input as
// zero. 65.9 becomes 65: 0 hours, 65 / 60 % 60 = 1 minute, 65 % 60 = 5 seconds, "0:01:05". Hours
// are neither padded nor wrapped.
QString RecordingControls::timeText(double seconds)
{
    const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void RecordingControls::showState()
{
    const bool recording = recording_.isRecording();
    button_->setChecked(recording);
    button_->setText(recording ? tr("Stop Recording") : tr("Record"));
    button_->setToolTip(CommandShortcuts::withShortcut(
        recording ? tr("Stop recording") : tr("Record the sound of the meeting beside the note"),
        CommandShortcuts::toggleRecording()));
    meter_->setVisible(recording);
    time_->setVisible(recording);
    // Fresh values replace what the last recording left in the meter and the label, without
    // waiting for the recorder's next signals.
    if (recording) {
        meter_->setLevel(0);
        time_->setText(timeText(recording_.recordedSeconds()));
    }
}

} // namespace tavrinol
