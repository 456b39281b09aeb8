// SaveBench NOTE [RUNS]: saves a copy of the note NOTE (bench/make-note writes the 10 MB one) from
// its window RUNS times (default 9), each after one typed character, as Ctrl+S does (the window's
// save request). For each save it measures the time the GUI thread spent in the request itself,
// the longest turn of the event loop from the request until the save was done (a zero-interval
// timer, as DiskWatchBench does), the time until the file on disk was replaced (another thread
// watches its inode), the time until the window showed the note unmodified, and, over a second
// save with nothing else measuring, the CPU time of the whole process (all threads) until the
// window showed it saved, and the GUI thread's share of it. Prints each run and the medians, then
// the parts of a save timed one by one. Offscreen.
#include "AtomicFileStream.h"
#include "ContentHash.h"
#include "DialogPrompts.h"
#include "DocumentManager.h"
#include "HeapTuning.h"
#include "NoteFileBuilder.h"
#include "NoteWindow.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace tavrinol;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double cpuMilliseconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

ino_t inodeOf(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 ? info.st_ino : 0;
}

// Runs the event loop until \a done, at most \a limitMs.
template <class Done> void runUntil(Done done, int limitMs = 60000)
{
    QElapsedTimer since;
    since.start();
    while (!done() && since.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Run {
    double request = 0;  // ms in the save request itself
    double longest = 0;  // ms, the longest turn of the event loop, the request included
    double replaced = 0; // ms until the file's inode changed
    double shown = 0;    // ms until the window showed the note unmodified
    double cpu = 0;      // ms of CPU, all threads, until then
    double guiCpu = 0;   // ms of it on the GUI thread
};

} // namespace

int main(int argc, char *argv[])
{
    HeapTuning::mapLargeBlocks();
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: SaveBench NOTE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const QString path = home.filePath(QStringLiteral("note.md"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "SaveBench: cannot copy %s\n", argv[1]);
        return 1;
    }
    const QByteArray encoded = QFile::encodeName(path);

    DialogPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system());
    NoteWindow *window = manager.openFile(path);
    if (!window)
        return 1;
    window->document().finishReading();
    NoteEditorController &editor = window->document().session().editor();
    runUntil([&] { return !editor.isLoading(); });
    QApplication::processEvents();
    std::printf("note: %lld bytes, %lld lines\n", static_cast<long long>(QFile(path).size()),
                static_cast<long long>(editor.lineCount()));

    std::vector<Run> results;
    for (int run = 0; run < runs; ++run) {
        editor.appendText(u"x");
        runUntil([&] { return window->isWindowModified(); });
        // Let the typing's own work (the recovery copy aside, which has no store here) settle.
        runUntil([] { return false; }, 300);

        const ino_t before = inodeOf(encoded);
        std::atomic<bool> stop{false};
        std::atomic<qint64> replacedAt{-1};
        QElapsedTimer clock;
        clock.start();
        std::thread watch([&] {
            while (!stop.load()) {
                if (inodeOf(encoded) != before && replacedAt.load() < 0)
                    replacedAt.store(clock.nsecsElapsed());
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        Run result;
        QElapsedTimer sinceTurn;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            result.longest =
                std::max(result.longest, static_cast<double>(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.start();
        });
        clock.restart();
        sinceTurn.start();
        emit window->saveRequested();
        result.request = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        turn.start();
        runUntil([&] { return !window->isWindowModified() && replacedAt.load() >= 0; });
        result.shown = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        turn.stop();
        stop.store(true);
        watch.join();
        result.replaced = static_cast<double>(replacedAt.load()) / 1e6;
        result.longest = std::max(result.longest, result.request);

        // The CPU of a second save, without the turn timer and the watching thread (both cost
        // CPU of their own): the event loop sleeps between checks every millisecond.
        editor.appendText(u"y");
        runUntil([&] { return window->isWindowModified(); });
        runUntil([] { return false; }, 300);
        const double cpuBefore = cpuMilliseconds();
        const double guiBefore = cpuMilliseconds(RUSAGE_THREAD);
        emit window->saveRequested();
        QEventLoop quiet;
        QTimer check;
        check.setInterval(1);
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (!window->isWindowModified())
                quiet.quit();
        });
        check.start();
        if (window->isWindowModified())
            quiet.exec();
        result.cpu = cpuMilliseconds() - cpuBefore;
        result.guiCpu = cpuMilliseconds(RUSAGE_THREAD) - guiBefore;
        results.push_back(result);
        std::printf("run %d: request %.1f ms, longest turn %.1f ms, file replaced %.1f ms, "
                    "shown saved %.1f ms, CPU %.1f ms (GUI thread %.1f ms)\n",
                    run + 1, result.request, result.longest, result.replaced, result.shown,
                    result.cpu, result.guiCpu);
    }
    const auto medianOf = [&](double Run::*field) {
        std::vector<double> values;
        for (const Run &run : results)
            values.push_back(run.*field);
        return median(values);
    };
    std::printf("median: request %.1f ms, longest turn %.1f ms, file replaced %.1f ms, "
                "shown saved %.1f ms, CPU %.1f ms (GUI thread %.1f ms)\n",
                medianOf(&Run::request), medianOf(&Run::longest), medianOf(&Run::replaced),
                medianOf(&Run::shown), medianOf(&Run::cpu), medianOf(&Run::guiCpu));

    // Where a save's time goes, each part timed on its own (median of the runs), wall and CPU
    // (all threads): taking the note, building its bytes (NoteFileBuilder, into memory kept
    // from the run before, as the saver does), writing them (AtomicFileStream, part by part,
    // with its flushes) and fingerprinting them for the disk watch.
    NoteFileBuilder::Buffers buffers;
    std::vector<double> take, build, buildCpu, write, writeCpu, hash;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer part;
        part.start();
        const TimedNoteDocument::SaveSource source = window->document().saveSource();
        take.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        NoteFileBuilder::PartsSink parts;
        bool readsBack = false;
        double cpu = cpuMilliseconds();
        part.restart();
        NoteFileBuilder::build(source, parts, buffers, readsBack);
        build.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        buildCpu.push_back(cpuMilliseconds() - cpu);
        cpu = cpuMilliseconds();
        part.restart();
        {
            AtomicFileStream file(path);
            for (const QByteArrayView bytes : parts.parts)
                file.append(bytes);
            file.commit();
        }
        write.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        writeCpu.push_back(cpuMilliseconds() - cpu);
        part.restart();
        ContentHash hasher;
        for (const QByteArrayView bytes : parts.parts)
            hasher.add(bytes);
        hasher.result();
        hash.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
    }
    std::printf("parts (median): take %.2f ms, build bytes %.1f ms (CPU %.1f ms), write %.1f ms "
                "(CPU %.1f ms), fingerprint %.1f ms\n",
                median(take), median(build), median(buildCpu), median(write), median(writeCpu),
                median(hash));
    window->close();
    return 0;
}
