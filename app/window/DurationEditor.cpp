// DurationEditor: the panel that sets the timer's duration from presets or three steppers.
#include "DurationEditor.h"

#include "SecondaryText.h"

#include "tavrinol/TimerEngine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace tavrinol {

namespace {

// Shows a timer's duration as presets and three steppers and writes each change straight to the
// timer. A preset sets the timer first and then copies the result into the steppers through
// syncFromTimer(); a stepper goes the other way, through applyDuration(). While syncFromTimer()
// fills the steppers their signals are blocked, so the two directions do not call each other in
// turn. The note about the running timer follows the timer's phase.
struct Preset {
    const char *label;
    int seconds;
};

// The labels are translated where they are shown; the English one names the button's object.
constexpr Preset presets[] = {{QT_TRANSLATE_NOOP("tavrinol::DurationEditor", "15m"), 900},
                              {QT_TRANSLATE_NOOP("tavrinol::DurationEditor", "25m"), 1500},
                              {QT_TRANSLATE_NOOP("tavrinol::DurationEditor", "45m"), 2700},
                              {QT_TRANSLATE_NOOP("tavrinol::DurationEditor", "1h"), 3600},
                              {QT_TRANSLATE_NOOP("tavrinol::DurationEditor", "1h30"), 5400},
                              {QT_TRANSLATE_NOOP("tavrinol::DurationEditor", "2h"), 7200}};

QSpinBox *makeStepper(const QString &prefix, int maximum, QWidget *parent)
{
    auto *stepper = new QSpinBox(parent);
    stepper->setPrefix(prefix);
    stepper->setRange(0, maximum);
    stepper->setSingleStep(1);
    return stepper;
}

} // namespace

DurationEditor::DurationEditor(TimerEngine &timer, QWidget *parent)
    : QWidget(parent), timer_(timer), hours_(makeStepper(tr("Hours: "), 23, this)),
      minutes_(makeStepper(tr("Minutes: "), 59, this)),
      seconds_(makeStepper(tr("Seconds: "), 59, this)),
      shiftNote_(new QLabel(tr("The running timer shifts by the difference."), this))
{
    setFixedWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *title = new QLabel(tr("Timer duration"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);

    auto *presetRow = new QHBoxLayout();
    presetRow->setSpacing(6);
    for (const Preset &preset : presets) {
        const QString label = tr(preset.label);
        auto *button = new QPushButton(label, this);
        button->setObjectName(QString::fromLatin1(preset.label));
        button->setAccessibleDescription(tr("Set the timer to %1").arg(label));
        const int seconds = preset.seconds;
        // The steppers are filled from the timer, not from the preset: "1h30" sends 5400, which
        // comes back as 1, 30 and 0.
        connect(button, &QPushButton::clicked, this, [this, seconds] {
            timer_.setDuration(seconds);
            syncFromTimer();
        });
        presetRow->addWidget(button);
    }
    presetRow->addStretch(1);
    layout->addLayout(presetRow);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto *stepperRow = new QHBoxLayout();
    stepperRow->setSpacing(14);
    // Set before valueChanged is connected below, so building the panel leaves the timer's
    // duration alone.
    hours_->setValue(1);
    hours_->setAccessibleName(tr("Hours"));
    minutes_->setAccessibleName(tr("Minutes"));
    seconds_->setAccessibleName(tr("Seconds"));
    for (QSpinBox *stepper : {hours_, minutes_, seconds_}) {
        stepperRow->addWidget(stepper);
        // One slot for all three: it ignores which stepper changed and reads them together.
        connect(stepper, &QSpinBox::valueChanged, this, [this] { applyDuration(); });
    }
    stepperRow->addStretch(1);
    layout->addLayout(stepperRow);

    QFont caption = shiftNote_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    shiftNote_->setFont(caption);
    SecondaryText::apply(shiftNote_);
    layout->addWidget(shiftNote_);

    phaseConnection_ = timer_.phaseChanged.connect([this](TimerEngine::Phase) { showPhase(); });
    // The connection reports later changes only, so the present phase is shown once by hand.
    showPhase();
}

QPushButton *DurationEditor::presetButton(const QString &label) const
{
    // Searches by object name, which is the untranslated label: "1h30" finds its button in any
    // language. An unknown label gives null.
    return findChild<QPushButton *>(label);
}

void DurationEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The duration may have changed elsewhere while the panel was hidden, so it is read again at
    // each showing.
    syncFromTimer();
}

void DurationEditor::syncFromTimer()
{
    // Rounded first and split afterwards, so the parts always carry correctly: 3599.6 becomes 3600
    // and shows as 1, 0, 0 rather than 59 minutes and 60 seconds.
    const long long total = std::llround(timer_.duration());
    const int hours = static_cast<int>(total / 3600);
    const int minutes = static_cast<int>(total % 3600 / 60);
    const int seconds = static_cast<int>(total % 60);
    // The three values go in together: applying after each one would set passing durations
    // (1 h 0 min, then 0 h 0 min = 1 s, ...) and could run a started timer into overtime.
    bool changed = false;
    for (auto [stepper, value] :
         {std::pair{hours_, hours}, std::pair{minutes_, minutes}, std::pair{seconds_, seconds}}) {
        // Holds back valueChanged, and with it applyDuration(), for this stepper until the end of
        // the pass.
        const QSignalBlocker blocker(stepper);
        // A note may carry more than 23 hours; the range widens so the value is not cut.
        if (stepper == hours_)
            stepper->setMaximum(std::max(23, value));
        // Compared before setValue(), after which the two would be equal.
        changed = changed || stepper->value() != value;
        stepper->setValue(value);
    }
    // If the steppers already showed the rounded value, the timer is not touched: a duration of
    // 1500.4 s stays as it is while they read 0, 25, 0.
    if (changed)
        applyDuration();
}

void DurationEditor::applyDuration()
{
    // Sums in seconds, as double: 1, 30 and 0 give 3600 + 1800 + 0 = 5400.
    timer_.setDuration(hours_->value() * 3600.0 + minutes_->value() * 60.0 + seconds_->value());
}

void DurationEditor::showPhase()
{
    shiftNote_->setVisible(TimerEngine::isActive(timer_.phase()));
}

} // namespace tavrinol
