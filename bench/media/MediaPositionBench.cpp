// MediaPositionBench [SAMPLES [IDLE_SECONDS]]: follows a headless mpv (its MPRIS plugin, on a
// private session bus) playing a generated tone and compares the position MprisPlayer works out
// with the player's own Position, read at once on either side of it, SAMPLES times (default
// 200) at 1× and again at 1.5×; then measures the CPU time this process spends following the
// playing player for IDLE_SECONDS (default 10) without any key, as a share of one core.
#include "MprisPlayer.h"
#include "SessionBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

using namespace tavrinol;
using namespace tavrinol::testing;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    return values[index];
}

// Samples the error of the worked-out position; the player's own position at the moment is
// taken as the middle of two reads around it, each one call on the bus.
void sample(const QDBusConnection &bus, const MprisPlayer &source, int samples, const char *label)
{
    std::mt19937 random(27);
    std::uniform_int_distribution<int> pause(20, 120);
    std::vector<double> errors;
    std::vector<double> spans;
    for (int i = 0; i < samples; ++i) {
        QTest::qWait(pause(random));
        const double before = playerPosition(bus, MprisTestPlayer::service);
        const double ours = source.position().value_or(NAN);
        const double after = playerPosition(bus, MprisTestPlayer::service);
        if (!std::isfinite(before) || !std::isfinite(after) || !std::isfinite(ours))
            continue;
        errors.push_back(std::abs(ours - (before + after) / 2));
        spans.push_back(after - before);
    }
    if (errors.empty()) {
        std::printf("%s: no samples\n", label);
        return;
    }
    std::printf("%s: %zu samples, |worked out - player| median %.1f ms, 95th %.1f ms, max %.1f "
                "ms; the two reads of the player lay up to %.1f ms apart\n",
                label, errors.size(), quantile(errors, 0.5) * 1e3, quantile(errors, 0.95) * 1e3,
                quantile(errors, 1.0) * 1e3, quantile(spans, 1.0) * 1e3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    SessionBus daemon;
    if (!daemon.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(daemon.error()));
        return 1;
    }
    const QDBusConnection bus = daemon.connect(QStringLiteral("bench"));
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=600"),
                  QStringLiteral("-y"), tone});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the tone\n");
        return 1;
    }
    MprisTestPlayer player({tone});
    if (!waitForService(bus, MprisTestPlayer::service)) {
        std::fprintf(stderr, "mpv did not appear on the bus\n");
        return 1;
    }
    MprisPlayer source(bus, MprisTestPlayer::service);
    QElapsedTimer waited;
    waited.start();
    while (!(source.isAvailable() && source.isPlaying()) && waited.elapsed() < 10000)
        QTest::qWait(10);
    QTest::qWait(1000);

    sample(bus, source, samples, "1x");
    source.setRate(1.5);
    QTest::qWait(1000);
    sample(bus, source, samples, "1.5x");
    source.setRate(1.0);
    QTest::qWait(1000);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(idleSeconds * 1000);
    const double share = (cpuSeconds() - cpuBefore) / (static_cast<double>(idle.elapsed()) / 1e3);
    std::printf("following a playing player without keys: %.3f %% of a core over %d s\n",
                share * 100, idleSeconds);
    return 0;
}
