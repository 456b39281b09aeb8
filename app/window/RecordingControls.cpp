// RecordingControls: the record and pause buttons, the input, the level meter and the time.
#include "RecordingControls.h"

#include "AudioRecorder.h"
#include "CommandShortcuts.h"
#include "Icons.h"
#include "LevelMeter.h"
#include "NoteRecording.h"

#include <QAction>
#include <QActionGroup>
#include <QAudioDevice>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSysInfo>
#include <QToolButton>

#include <cmath>

namespace tavrinol {

namespace {

// Inputs differ between machines that share a home folder: the choice is kept per host.
QString inputKey()
{
    return QStringLiteral("recording/input-") + QSysInfo::machineHostName();
}

} // namespace

// Both actions are children of this widget and not of the input menu, so they outlive each refill
// of that menu. Everything that depends on the recording's state is left to showState(), which
// runs once at the end and again on later signals.
RecordingControls::RecordingControls(NoteRecording &recording, QWidget *parent)
    : QWidget(parent), recording_(recording), button_(new QToolButton(this)),
      pauseButton_(new QToolButton(this)), input_(new QLabel(this)), meter_(new LevelMeter(this)),
      time_(new QLabel(this)), inputMenu_(new QMenu(this)),
      pauseAction_(new QAction(tr("Pause Recordi&ng"), this)),
      anewAction_(new QAction(tr("Record Ane&w…"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    button_->setAutoRaise(true);
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button_->setIcon(Icons::record());
    button_->setMenu(inputMenu_);
    // In this mode only the arrow part opens the input menu; a press on the button itself still
    // emits clicked and reaches toggle().
    button_->setPopupMode(QToolButton::MenuButtonPopup);
    layout->addWidget(button_);
    pauseButton_->setAutoRaise(true);
    pauseButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(pauseButton_);
    input_->setAccessibleName(tr("Sound input"));
    layout->addWidget(input_);
    layout->addWidget(meter_, 0, Qt::AlignVCenter);
    time_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    time_->setAccessibleName(tr("Recorded time"));
    layout->addWidget(time_);

    pauseAction_->setShortcut(CommandShortcuts::pauseRecording());
    // Must come before the menu is first filled, because the check mark there is set by comparing
    // against inputId.
    recording_.inputId = savedInput();

    connect(button_, &QToolButton::clicked, this, &RecordingControls::toggle);
    connect(pauseButton_, &QToolButton::clicked, this, &RecordingControls::togglePause);
    connect(pauseAction_, &QAction::triggered, this, &RecordingControls::togglePause);
    connect(anewAction_, &QAction::triggered, this, &RecordingControls::recordAnew);
    // Refilled on each opening, so inputs plugged in or removed since the last time are reflected.
    connect(inputMenu_, &QMenu::aboutToShow, this, &RecordingControls::fillInputMenu);
    connect(&recording_, &NoteRecording::recordingChanged, this, &RecordingControls::showState);
    connect(&recording_, &NoteRecording::failed, this, &RecordingControls::problem);
    connect(&recording_, &NoteRecording::interrupted, this, &RecordingControls::problem);
    connect(&recording_.recorder(), &AudioRecorder::stateChanged, this,
            &RecordingControls::showState);
    connect(&recording_.recorder(), &AudioRecorder::levelChanged, meter_, &LevelMeter::setLevel);
    connect(&recording_.recorder(), &AudioRecorder::recordedChanged, time_,
            [this](double seconds) { time_->setText(timeText(seconds)); });
    // The signals connected above report changes only, so the initial icons, texts and hidden
    // widgets have to be set here.
    showState();
}

void RecordingControls::toggle()
{
    if (recording_.isRecording()) {
        if (!recording_.stop())
            emit problem(recording_.errorString());
    } else if (!recording_.start()) {
        // A note in a folder that cannot be written to can still be recorded, elsewhere.
        if (recording_.besideNoteRefused() && askForRecordingsFolder(recording_.errorString())) {
            // The first failure has already been shown as the reason in the question, so after a
            // yes only a failure of this second attempt is reported. When the user declines,
            // control falls through to the emit below, which reports the original problem.
            if (!recording_.startInRecordingsFolder())
                emit problem(recording_.errorString());
            return;
        }
        emit problem(recording_.errorString());
    }
}

bool RecordingControls::askForRecordingsFolder(const QString &reason)
{
    // When set, this callback answers in place of the message box, so no modal dialog opens.
    if (offerRecordingsFolder)
        return offerRecordingsFolder(reason);
    QMessageBox box(QMessageBox::Warning, tr("Tavrinol"), reason, QMessageBox::NoButton, window());
    box.setInformativeText(tr("Record into the recordings folder “%1” instead? The note names "
                              "the recording there.")
                               .arg(QDir::toNativeSeparators(NoteRecording::recordingsFolder())));
    QPushButton *record =
        box.addButton(tr("Record into the Recordings Folder"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(record);
    box.exec();
    // Escape counts as Cancel, so only a press of the record button, which Enter also triggers as
    // the default, yields true.
    return box.clickedButton() == record;
}

void RecordingControls::togglePause()
{
    // Without a recording there is nothing to pause or resume, so the call does nothing and
    // reports no problem.
    if (!recording_.isRecording())
        return;
    if (!recording_.isPaused())
        recording_.pause();
    else if (!recording_.resume())
        emit problem(recording_.errorString());
}

void RecordingControls::recordAnew()
{
    // With no confirmAnew set, the new recording starts without a question.
    if (confirmAnew && !confirmAnew())
        return;
    if (!recording_.startAnew())
        emit problem(recording_.errorString());
}

QString RecordingControls::timeText() const
{
    return time_->text();
}

QString RecordingControls::inputText() const
{
    return input_->text();
}

QString RecordingControls::timeText(double seconds)
{
    // Negative input counts as zero and fractions are dropped: 3725.9 becomes 3725, which gives 1
    // hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1:02:05". Hours are neither padded nor
    // wrapped.
    const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString RecordingControls::savedInput()
{
    // With nothing stored this is an empty string, the same id that the default input's menu entry
    // carries.
    return QSettings().value(inputKey()).toString();
}

void RecordingControls::saveInput(const QString &id)
{
    QSettings settings;
    // The default input is stored as the absence of the key, which savedInput() reads back as an
    // empty id.
    if (id.isEmpty())
        settings.remove(inputKey());
    else
        settings.setValue(inputKey(), id);
}

void RecordingControls::fillInputMenu()
{
    // Deletes the entries the menu owns from the last opening; anewAction_ belongs to this widget,
    // so it is only taken out and is added again at the end.
    inputMenu_->clear();
    auto *group = new QActionGroup(inputMenu_);
    const auto add = [&](const QString &text, const QString &id) {
        QAction *action = inputMenu_->addAction(text);
        action->setCheckable(true);
        // If the chosen device is not connected now, no entry matches and none is checked; the
        // stored choice stays until the user picks another.
        action->setChecked(recording_.inputId == id);
        group->addAction(action);
        // The id is captured by value because the loop's device no longer exists when the entry is
        // triggered.
        connect(action, &QAction::triggered, this, [this, id] {
            recording_.inputId = id;
            saveInput(id);
        });
    };
    add(tr("The Sound Server’s Default Input"), QString());
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        add(device.description(), QString::fromUtf8(device.id()));
    inputMenu_->addSeparator();
    inputMenu_->addAction(anewAction_);
}

// Reads the whole state afresh from the recording instead of taking it from a signal, so it can
// run repeatedly and from several signals in any order.
void RecordingControls::showState()
{
    const bool recording = recording_.isRecording();
    const bool paused = recording && recording_.isPaused();
    // The button shows what a click does: a stop symbol while it records.
    button_->setIcon(recording ? Icons::stop() : Icons::record());
    // The button draws its icon only; the text serves as its accessible name.
    button_->setText(recording ? tr("Stop Recording") : tr("Record"));
    button_->setAccessibleName(button_->text());
    button_->setToolTip(CommandShortcuts::withShortcut(
        recording ? tr("Stop recording") : tr("Record the sound of the meeting beside the note"),
        CommandShortcuts::toggleRecording()));
    const QString pauseText = paused ? tr("Resume Recording") : tr("Pause Recording");
    pauseButton_->setIcon(paused ? Icons::record() : Icons::pause());
    pauseButton_->setText(pauseText);
    pauseButton_->setAccessibleName(pauseText);
    pauseButton_->setToolTip(
        CommandShortcuts::withShortcut(pauseText, CommandShortcuts::pauseRecording()));
    pauseAction_->setText(paused ? tr("Resume Recordi&ng") : tr("Pause Recordi&ng"));
    pauseAction_->setEnabled(recording);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget *widget : {static_cast<QWidget *>(pauseButton_), static_cast<QWidget *>(input_),
                            static_cast<QWidget *>(meter_), static_cast<QWidget *>(time_)})
        widget->setVisible(recording);
    if (recording) {
        const QAudioDevice device = recording_.recorder().input();
        input_->setText(device.description());
        // Drops the meter to zero so that the last level before the pause does not stay on
        // display.
        if (paused)
            meter_->setLevel(0);
        // Until sound arrives a word stands in place of the time; the recorder's recordedChanged
        // signal later replaces it with the running time.
        time_->setText(recording_.recorder().isWaitingForSound()
                           ? tr("starting…")
                           : timeText(recording_.recordedSeconds()));
    }
}

} // namespace tavrinol
