// PlayerBar: the slim bar that plays the note's recording: play/pause, position and a seek slider.
#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace tavrinol {

class RecordingPlayer;

/// Shows and drives \a player: the button plays and pauses, the label reads "0:01:23 / 0:45:00",
/// the slider seeks (while dragged, to where it is let go). The window shows the bar while the
/// note has a recording.
class PlayerBar final : public QWidget {
    Q_OBJECT
public:
    /// A bar for \a player, which must outlive it.
    explicit PlayerBar(RecordingPlayer &player, QWidget *parent = nullptr);

    QToolButton *playButton() const { return play_; }
    QSlider *slider() const { return slider_; }
    /// The position text, e.g. "0:01:23 / 0:45:00".
    QString positionText() const;

private:
    void showPosition();
    void showPlaying(bool playing);

    RecordingPlayer &player_;
    QToolButton *play_;
    QSlider *slider_;
    QLabel *position_;
};

} // namespace tavrinol
