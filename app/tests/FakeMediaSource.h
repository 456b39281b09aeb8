// FakeMediaSource: a media source of the test's own that notes every command it gets, for the
// window parts that steer a source without needing a player.
#pragma once

#include "MediaSource.h"

#include <QStringList>

namespace tavrinol::testing {

/// Reports what is set on it and records each command as text ("seekBy -5", "seek 8", "play",
/// "pause", "toggle", "setRate 1.25") without acting on it.
class FakeMediaSource final : public MediaSource {
public:
    QString name() const override { return QStringLiteral("Fake"); }
    QString trackTitle() const override { return title; }
    QString trackKey() const override { return QStringLiteral("fake:track"); }
    bool isAvailable() const override { return available; }
    std::optional<double> position() const override
    {
        return available ? at : std::optional<double>();
    }
    std::optional<double> length() const override { return std::nullopt; }
    double rate() const override { return speed; }
    bool isPlaying() const override { return playing; }
    bool canSeek() const override { return seekable; }

    void seek(double seconds) override { calls << QStringLiteral("seek %1").arg(seconds); }
    void seekBy(double seconds) override { calls << QStringLiteral("seekBy %1").arg(seconds); }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void togglePlaying() override { calls << QStringLiteral("toggle"); }
    void setRate(double rate) override { calls << QStringLiteral("setRate %1").arg(rate); }

    QString title = QStringLiteral("Fake track");
    std::optional<double> at = 10.0;
    double speed = 1.0;
    bool available = true;
    bool playing = false;
    bool seekable = true;
    QStringList calls;
};

} // namespace tavrinol::testing
