// PlayerBar: play/pause, position and seek slider of the note's recording.
#include "PlayerBar.h"

#include "Icons.h"
#include "RecordingControls.h"
#include "RecordingPlayer.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace tavrinol {

// The bar keeps no playback state of its own: button and slider send requests to the player, and
// the player's signals redraw icon, slider and text. Times are seconds in the player and whole
// milliseconds on the slider, so every crossing multiplies or divides by 1000. The constructor
// ends by drawing the paused face and the current position.
PlayerBar::PlayerBar(RecordingPlayer &player, QWidget *parent)
    : QWidget(parent), player_(player), play_(new QToolButton(this)),
      slider_(new QSlider(Qt::Horizontal, this)), position_(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 8, 2);
    layout->setSpacing(6);
    play_->setAutoRaise(true);
    play_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(play_);
    slider_->setRange(0, 0);
    slider_->setAccessibleName(tr("Position in the recording"));
    layout->addWidget(slider_, 1);
    QFont small = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    position_->setFont(small);
    position_->setAccessibleName(tr("Position and length of the recording"));
    layout->addWidget(position_);

    connect(play_, &QToolButton::clicked, this, [this] { player_.togglePlaying(); });
    connect(&player_, &RecordingPlayer::playingChanged, this, &PlayerBar::showPlaying);
    connect(&player_, &RecordingPlayer::positionChanged, this, &PlayerBar::showPosition);
    // A new length changes both the slider's range and the text, so it takes the same path as a
    // new position.
    connect(&player_, &RecordingPlayer::durationChanged, this, &PlayerBar::showPosition);
    connect(slider_, &QSlider::sliderReleased, this,
            [this] { player_.seek(slider_->value() / 1000.0); });
    // While this signal runs, sliderPosition() already holds the new place but value() is still
    // the old one.
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks on the groove and keys move the slider by steps; a drag waits for the release.
        if (action != QAbstractSlider::SliderMove)
            player_.seek(slider_->sliderPosition() / 1000.0);
    });
    showPlaying(false);
    showPosition();
}

QString PlayerBar::positionText() const
{
    return position_->text();
}

// Moving the slider here emits neither sliderReleased nor actionTriggered, so following the player
// never makes it seek.
void PlayerBar::showPosition()
{
    const double duration = player_.duration();
    const double position = player_.position();
    // The range comes before the value, because a slider clamps its value to the range. A length
    // of 83.5 s gives 0 to 83500.
    slider_->setRange(0, static_cast<int>(std::lround(duration * 1000)));
    slider_->setSingleStep(5000);
    slider_->setPageStep(30000);
    // While the user holds the handle, reports from the player must not pull it away; the text
    // still shows the position played.
    if (!slider_->isSliderDown())
        slider_->setValue(static_cast<int>(std::lround(position * 1000)));
    //: The player bar's position in the recording, then its length: "0:01:23 / 0:45:00".
    position_->setText(tr("%1 / %2").arg(RecordingControls::timeText(position),
                                         RecordingControls::timeText(duration)));
}

void PlayerBar::showPlaying(bool playing)
{
    play_->setIcon(playing ? Icons::pause() : Icons::play());
    play_->setText(playing ? tr("Pause") : tr("Play"));
    play_->setToolTip(playing ? tr("Pause the recording") : tr("Play the recording"));
}

} // namespace tavrinol
