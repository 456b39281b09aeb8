// MediaTypingBench NOTE [KEYS [ROUNDS [IDLE_SECONDS]]]: what following a playing player costs the
// note window. Starts its own session bus and a headless mpv (its MPRIS plugin) playing a
// generated tone, opens NOTE (bench/make-note makes the 200,000-line one) in a note window
// (offscreen), and types KEYS keys (default 2000) into its middle in ROUNDS rounds (default 10)
// that take turns between following mpv (media-position stamps) and following nothing (countdown
// stamps, the timer stopped), so that a slow spell of a shared machine falls on both. Before each
// round the window is left alone for as long as a newly followed player is read again. Prints
// the median time per key of each and the median of the rounds' ratios. Then, with no key, it
// measures the CPU of the whole process (all threads) over IDLE_SECONDS (default 10) following
// the playing player, and as long following nothing, in turns, as a share of one core.
#include "DialogPrompts.h"
#include "DocumentManager.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "MediaSource.h"
#include "MprisPlayer.h"
#include "NoteWindow.h"
#include "SessionBus.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tavrinol;
using namespace tavrinol::testing;

namespace {

// The CPU time of the whole process (every thread, those ended since included), in seconds,
// to the nanosecond.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Round {
    double medianMicroseconds;
    double cpuMicroseconds;
};

// Types \a count keys at the caret, a Return every 50 so that new lines are stamped, as
// SafetyDriver's typing benchmark does.
Round type(TimedTextView *view, int count)
{
    std::vector<double> times;
    const double cpuBefore = cpuSeconds();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (i % 50 == 49)
            QTest::keyClick(view, Qt::Key_Return);
        else
            QTest::keyClick(view, char('a' + i % 26));
        QApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    return {median(times), (cpuSeconds() - cpuBefore) * 1e6 / count};
}

bool makeTone(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1800"),
                  QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-y"), path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SessionBus daemon; // before the application, whose session bus is then the daemon's
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MediaTypingBench NOTE [KEYS [ROUNDS [IDLE_SECONDS]]]\n");
        return 2;
    }
    const QString note = QString::fromLocal8Bit(argv[1]);
    const int keys = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    const int idleSeconds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    if (!daemon.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(daemon.error()));
        return 1;
    }
    const QString tone = home.filePath(QStringLiteral("tone.opus"));
    if (!makeTone(tone)) {
        std::fprintf(stderr, "ffmpeg could not make the tone\n");
        return 1;
    }
    MprisTestPlayer mpv({tone});
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!waitForService(bus, MprisTestPlayer::service)) {
        std::fprintf(stderr, "mpv did not appear on the bus\n");
        return 1;
    }

    DialogPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system());
    NoteWindow *window = manager.openFile(note);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 3;
    NoteEditorController &editor = window->document().session().editor();
    if (!QTest::qWaitFor([&] { return !window->document().isReading() && !editor.isLoading(); },
                         600000))
        return 3;
    TimedTextView *view = editor.textView();
    // An empty line of its own in the middle, so that the typed lines stay short.
    QTextCursor cursor(view->document()->findBlockByNumber(view->document()->blockCount() / 2));
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::PreviousBlock);
    view->setTextCursor(cursor);
    view->centerCursor();
    view->setFocus();
    MediaMenu &media = *window->mediaMenu();
    // As long as a newly followed player is read again after it is found.
    const int settle = MprisPlayer::firstSettleMs + MprisPlayer::secondSettleMs + 500;
    const auto following = [&](bool follow) {
        if (follow) {
            media.followPlayer(bus, MprisTestPlayer::service);
            if (!QTest::qWaitFor(
                    [&] {
                        const MediaSource *source = media.follower().source();
                        return source && source->isAvailable() && source->isPlaying();
                    },
                    10000))
                std::fprintf(stderr, "mpv was not followed within 10 s\n");
        } else {
            media.follower().follow(nullptr);
            editor.setStampMode(StampMode::countdown);
        }
        QTest::qWait(settle);
    };

    std::vector<double> with, without, ratios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        Round times[2];
        // Which goes first alternates too.
        for (int turn = 0; turn < 2; ++turn) {
            const bool follow = (round + turn) % 2 == 0;
            following(follow);
            times[follow ? 1 : 0] = type(view, keys / rounds);
        }
        without.push_back(times[0].medianMicroseconds);
        with.push_back(times[1].medianMicroseconds);
        ratios.push_back(times[1].medianMicroseconds / times[0].medianMicroseconds);
        cpuRatios.push_back(times[1].cpuMicroseconds / times[0].cpuMicroseconds);
    }
    std::printf("%d lines, %d keys in %d alternating rounds, median per key: following mpv %.1f "
                "us, following nothing %.1f us, ratio %.3f [%.3f-%.3f]; CPU ratio %.3f\n",
                view->document()->blockCount(), keys, rounds, median(with), median(without),
                median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), median(cpuRatios));

    // Idle: no key, the window shown, in turns.
    std::vector<double> idleWith, idleWithout;
    for (int turn = 0; turn < 4; ++turn) {
        const bool follow = turn % 2 == 0;
        following(follow);
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(idleSeconds * 1000);
        const double share = 100 * (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
        (follow ? idleWith : idleWithout).push_back(share);
    }
    std::printf("idle, %d s each, twice in turns, CPU of the process: following playing mpv %.3f "
                "%% and %.3f %% of a core, following nothing %.3f %% and %.3f %%; following "
                "costs %.3f %% of a core\n",
                idleSeconds, idleWith[0], idleWith[1], idleWithout[0], idleWithout[1],
                (idleWith[0] + idleWith[1] - idleWithout[0] - idleWithout[1]) / 2);
    return 0;
}
