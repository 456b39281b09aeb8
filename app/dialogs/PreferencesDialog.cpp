// PreferencesDialog: the settings' controls, each stored as soon as it changes.
#include "PreferencesDialog.h"

#include "PlaybackSettings.h"
#include "Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tavrinol {

namespace {

// Shows the preferences in one dialog and writes each change to its store at once. The constructor
// builds the controls and connects each to a handler that stores its value, in Preferences or, for
// lead, step and rewind, in PlaybackSettings. load() goes the other way and copies the stored
// values into the controls. As setting a control from code fires the same signals as a user's
// change, load() raises m_loading and the handlers for those signals return while it is set.
QString describe(const QFont &font)
{
    // A QFont has its size in pixels or in points, and pixelSize() is -1 when it was set in
    // points.
    const QString size = font.pixelSize() > 0 ? QObject::tr("%1 px").arg(font.pixelSize())
                                              : QObject::tr("%1 pt").arg(font.pointSizeF());
    return font.family() + QStringLiteral(", ") + size;
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Tavrinol Preferences"));

    auto *textGroup = new QGroupBox(tr("Text"), this);
    m_desktopFont = new QCheckBox(tr("Use the &desktop's font"), textGroup);
    m_fontName = new QLabel(textGroup);
    m_chooseFont = new QPushButton(tr("&Font…"), textGroup);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontName, 1);
    fontRow->addWidget(m_chooseFont);
    auto *textLayout = new QVBoxLayout(textGroup);
    textLayout->addWidget(m_desktopFont);
    textLayout->addLayout(fontRow);

    auto *notesGroup = new QGroupBox(tr("New Notes"), this);
    m_duration = new QTimeEdit(notesGroup);
    m_duration->setDisplayFormat(QStringLiteral("H:mm:ss"));
    // Keeps a timer of zero length from being entered.
    m_duration->setMinimumTime(QTime(0, 0, 1));
    m_stampMode = new QComboBox(notesGroup);
    // The order matters: the handler and load() both treat index 0 as countdown and index 1 as
    // time of day.
    m_stampMode->addItem(tr("Countdown"));
    m_stampMode->addItem(tr("Time of Day"));
    const QString fieldTitles[4] = {tr("&Hours"), tr("&Minutes"), tr("&Seconds"), tr("&Tenths")};
    auto *detailRow = new QHBoxLayout;
    // The index is the field's identity: 0 hours, 1 minutes, 2 seconds, 3 tenths. load() and
    // storeFormat() use the same order.
    for (int field = 0; field < 4; ++field) {
        m_detail[field] = new QCheckBox(fieldTitles[field], notesGroup);
        detailRow->addWidget(m_detail[field]);
    }
    auto *notesLayout = new QFormLayout(notesGroup);
    notesLayout->addRow(tr("Timer d&uration:"), m_duration);
    notesLayout->addRow(tr("St&amps:"), m_stampMode);
    notesLayout->addRow(tr("Stamps show:"), detailRow);

    auto *recordingGroup = new QGroupBox(tr("Recordings"), this);
    m_lead = new QSpinBox(recordingGroup);
    m_lead->setRange(0, static_cast<int>(PlaybackSettings::longestLead));
    m_lead->setSuffix(tr(" s"));
    m_lead->setAccessibleName(tr("Lead before a line, in seconds"));
    m_lead->setToolTip(tr("Play from Here and a click on a stamp start playing this many seconds "
                          "before the line was written: people write a line after it was said."));
    m_lead->setAccessibleDescription(m_lead->toolTip());
    auto *recordingLayout = new QFormLayout(recordingGroup);
    recordingLayout->addRow(tr("&Lead before a line:"), m_lead);

    auto *mediaGroup = new QGroupBox(tr("Transcription"), this);
    m_step = new QSpinBox(mediaGroup);
    m_step->setRange(static_cast<int>(PlaybackSettings::shortestStep),
                     static_cast<int>(PlaybackSettings::longestStep));
    m_step->setSuffix(tr(" s"));
    m_step->setAccessibleName(tr("Step of Back and Forward, in seconds"));
    m_step->setToolTip(tr("How far Media → Back and Forward move the followed player."));
    m_step->setAccessibleDescription(m_step->toolTip());
    m_rewind = new QSpinBox(mediaGroup);
    m_rewind->setRange(0, static_cast<int>(PlaybackSettings::longestRewind));
    m_rewind->setSuffix(tr(" s"));
    // Shown in place of the number at the range's minimum, so 0 reads as "Off".
    m_rewind->setSpecialValueText(tr("Off"));
    m_rewind->setAccessibleName(tr("Rewind on resume, in seconds"));
    m_rewind->setToolTip(tr("How far Play/Pause goes back when it resumes after a pause, so the "
                            "words the pause cut off are heard again."));
    m_rewind->setAccessibleDescription(m_rewind->toolTip());
    auto *mediaLayout = new QFormLayout(mediaGroup);
    mediaLayout->addRow(tr("Ste&p back and forward:"), m_step);
    mediaLayout->addRow(tr("Re&wind on resume:"), m_rewind);

    m_reopen = new QCheckBox(tr("&Reopen the notes that were open when Tavrinol quit"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(textGroup);
    layout->addWidget(notesGroup);
    layout->addWidget(recordingGroup);
    layout->addWidget(mediaGroup);
    layout->addWidget(m_reopen);
    layout->addWidget(buttons);

    // The handlers capture the shared object itself, not this local name, so they can go on using
    // it after the constructor has returned.
    Preferences &preferences = Preferences::shared();
    connect(m_desktopFont, &QCheckBox::toggled, this, [this, &preferences](bool desktop) {
        if (m_loading)
            return;
        // No stored font means following the desktop. Unticking the box stores the font in effect
        // at that moment as the user's own, so the text looks the same until another is chosen.
        preferences.setTextFont(desktop ? std::nullopt
                                        : std::optional(preferences.effectiveTextFont()));
        // Brings the font's name and the Font button in line with the new choice.
        load();
    });
    // Needs no m_loading check, because load() does not click the button. If the font dialog is
    // cancelled, chosen stays false and nothing is stored.
    connect(m_chooseFont, &QPushButton::clicked, this, [this, &preferences] {
        bool chosen = false;
        const QFont font =
            QFontDialog::getFont(&chosen, preferences.effectiveTextFont(), this, tr("Text Font"));
        if (chosen) {
            preferences.setTextFont(font);
            load();
        }
    });
    // The field holds a time of day that stands for a length, stored as seconds since midnight:
    // 0:25:00 becomes 1500. load() converts it back.
    connect(m_duration, &QTimeEdit::timeChanged, this, [this, &preferences](QTime time) {
        if (!m_loading)
            preferences.setDefaultDuration(QTime(0, 0).secsTo(time));
    });
    connect(m_stampMode, &QComboBox::currentIndexChanged, this, [this, &preferences](int index) {
        if (!m_loading)
            preferences.setDefaultStampMode(index == 1 ? StampMode::clock : StampMode::countdown);
    });
    // The four boxes share a handler because they are stored together as one format.
    for (QCheckBox *box : m_detail)
        connect(box, &QCheckBox::toggled, this, &PreferencesDialog::storeFormat);
    // Read again at every click on a stamp, so the open windows play with the new lead at once.
    connect(m_lead, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (!m_loading)
            PlaybackSettings::setLead(seconds);
    });
    // Read again at every transcription key, so the open windows step with the new values.
    connect(m_step, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (!m_loading)
            PlaybackSettings::setStep(seconds);
    });
    connect(m_rewind, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (!m_loading)
            PlaybackSettings::setRewind(seconds);
    });
    connect(m_reopen, &QCheckBox::toggled, this, [this, &preferences](bool reopen) {
        if (!m_loading)
            preferences.setReopensNotes(reopen);
    });
    // Comes after the connections, yet stores nothing, since m_loading is set throughout.
    load();
}

// Reads the values again each time, as they may have changed elsewhere since the dialog was last
// shown.
void PreferencesDialog::present()
{
    load();
    show();
    raise();
    activateWindow();
}

// Copies the stored settings into the controls. A new control with a storing handler needs a line
// here and an m_loading check in its handler.
void PreferencesDialog::load()
{
    const Preferences &preferences = Preferences::shared();
    // Without this flag, the first control to change would store its value while the others still
    // hold old ones. The boxes for the stamps' detail show the danger best: after one of them is
    // set, storeFormat() would write a mix of new and old fields.
    m_loading = true;
    m_desktopFont->setChecked(!preferences.textFont().has_value());
    m_fontName->setText(describe(preferences.effectiveTextFont()));
    // The button works only with a font of the user's own; while the desktop's font is used there
    // is nothing to choose.
    m_chooseFont->setEnabled(preferences.textFont().has_value());
    m_duration->setTime(QTime(0, 0).addSecs(static_cast<int>(preferences.defaultDuration())));
    m_stampMode->setCurrentIndex(preferences.defaultStampMode() == StampMode::clock ? 1 : 0);
    const StampFormat format = preferences.defaultFormat();
    m_detail[0]->setChecked(format.hours);
    m_detail[1]->setChecked(format.minutes);
    m_detail[2]->setChecked(format.seconds);
    m_detail[3]->setChecked(format.subseconds);
    // Tenths need seconds, as in the Timer menu.
    m_detail[3]->setEnabled(format.seconds);
    // The spin boxes take whole seconds, so a stored 2.5 would show as 3. The stored value itself
    // stays 2.5 until the user changes the field.
    m_lead->setValue(static_cast<int>(std::lround(PlaybackSettings::lead())));
    m_step->setValue(static_cast<int>(std::lround(PlaybackSettings::step())));
    m_rewind->setValue(static_cast<int>(std::lround(PlaybackSettings::rewind())));
    m_reopen->setChecked(preferences.reopensNotes());
    // Has to be reached on every path through this method; if the flag stayed set, the user's
    // later changes would be ignored.
    m_loading = false;
}

// Stores all four boxes as one format, whichever of them changed.
void PreferencesDialog::storeFormat()
{
    if (m_loading)
        return;
    Preferences::shared().setDefaultFormat(
        StampFormat(m_detail[0]->isChecked(), m_detail[1]->isChecked(), m_detail[2]->isChecked(),
                    m_detail[3]->isChecked()));
    // Follows the Seconds box at once, without a full load(). The Tenths box is only disabled and
    // keeps its tick, so the tick is there again when seconds are turned back on.
    m_detail[3]->setEnabled(m_detail[2]->isChecked());
}

} // namespace tavrinol
