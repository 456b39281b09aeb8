// DiskWatchBench [MB [WRITES [RUNS]]]: how long the GUI thread is kept busy by the disk watch of
// an open note of MB megabytes (default 50) while, first, another file in its folder is replaced
// WRITES times (default 20) and then the note itself is replaced by the same bytes as many times
// (a sync tool fetching it again), each write far enough from the last for the watch to look at
// the file again. A zero-interval timer on the GUI thread measures every turn of the event loop;
// the figures are the time spent in turns longer than a frame and the longest turn, per run and
// as medians of RUNS runs (default 5), with how often the watch hashed the note.
#include "DiskChangeMonitor.h"
#include "FileReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace tavrinol;

namespace {

// A turn of the event loop longer than this kept a key or a frame waiting.
constexpr double frameMilliseconds = 16.0;

// The 50 MB note of bench/open-big: short numbered lines of a meeting note.
QByteArray makeNote(qint64 megabytes)
{
    QByteArray note;
    note.reserve(megabytes * 1024 * 1024 + 128);
    for (int n = 0; note.size() < megabytes * 1024 * 1024; ++n)
        note += "- a line of a long meeting note with some words in it, number " +
                QByteArray::number(n) + '\n';
    return note;
}

// As sync tools and builds write: a new file renamed over the old one (a write in place of a
// file that exists changes nothing the folder's watch sees).
void replace(const QString &path, const QByteArray &bytes)
{
    QFile file(path + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    file.close();
    std::rename(QFile::encodeName(file.fileName()).constData(),
                QFile::encodeName(path).constData());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run {
    double blocked = 0; // milliseconds spent in turns longer than a frame
    double longest = 0; // the longest turn, in milliseconds
};

// Runs the event loop while another thread calls \a write \a writes times, then until the watch
// has looked at the file for the last time.
Run measure(DiskChangeMonitor &monitor, const std::function<void(int)> &write, int writes)
{
    Run run;
    QElapsedTimer sinceTurn;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const double elapsed = static_cast<double>(sinceTurn.nsecsElapsed()) / 1e6;
        if (elapsed > frameMilliseconds)
            run.blocked += elapsed;
        run.longest = std::max(run.longest, elapsed);
        sinceTurn.start();
    });
    bool writing = true;
    std::thread writer([&] {
        const auto spacing =
            std::chrono::milliseconds(DiskChangeMonitor::settleMilliseconds * 3 / 2);
        for (int i = 0; i < writes; ++i) {
            std::this_thread::sleep_for(spacing);
            write(i);
        }
        std::this_thread::sleep_for(spacing);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { writing = false; }, Qt::QueuedConnection);
    });
    sinceTurn.start();
    turn.start();
    while (writing || monitor.isCheckPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Whatever the last look at the file still does once it has begun.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    turn.stop();
    writer.join();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 50;
    const int writes = argc > 2 ? std::atoi(argv[2]) : 20;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.md"));
    const QByteArray note = makeNote(megabytes);
    replace(path, note);
    const QString sibling = folder.filePath(QStringLiteral("build.log"));
    struct Scenario {
        const char *name;
        std::function<void(int)> write;
    };
    const Scenario scenarios[] = {
        {"another file in the folder replaced",
         [&](int i) { replace(sibling, "built " + QByteArray::number(i) + '\n'); }},
        {"the note replaced by the same bytes", [&](int) { replace(path, note); }},
    };
    std::printf("%lld MB note, %d writes each, %d runs\n", static_cast<long long>(megabytes),
                writes, runs);
    for (const Scenario &scenario : scenarios) {
        std::printf("%s:\n", scenario.name);
        std::vector<double> blocked, longest;
        for (int i = 0; i < runs; ++i) {
            // Opened afresh each run, as a window opening the note does.
            DiskChangeMonitor monitor;
            FileReader::Bytes read = FileReader::read(path);
            if (!read.contents)
                return 1;
            monitor.watch(path, *read.contents);
            read.contents.reset();
            const Run run = measure(monitor, scenario.write, writes);
            std::printf("  run %d: blocked %.0f ms in turns longer than %.0f ms, longest turn "
                        "%.1f ms, %d hashes\n",
                        i + 1, run.blocked, frameMilliseconds, run.longest, monitor.hashCount());
            blocked.push_back(run.blocked);
            longest.push_back(run.longest);
        }
        std::printf("  median: blocked %.0f ms, longest turn %.1f ms\n", median(blocked),
                    median(longest));
    }
    return 0;
}
