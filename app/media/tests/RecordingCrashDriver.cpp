// Records the default input into the file named on the command line until it is killed: the
// media test SIGKILLs it and plays what it left. Prints "recording" once sound reaches the file,
// and four seconds later, when the segment's start is dated, "started MS" (its instant in
// milliseconds since the epoch); or the error and exits with 2 when recording cannot start.
#include "AudioRecorder.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: RecordingCrashDriver FILE\n");
        return 1;
    }
    tavrinol::AudioRecorder recorder;
    if (!recorder.start(QString::fromLocal8Bit(argv[1]))) {
        std::printf("%s\n", qPrintable(recorder.errorString()));
        return 2;
    }
    bool told = false;
    QObject::connect(&recorder, &tavrinol::AudioRecorder::recordedChanged, &app, [&](double) {
        if (!told) {
            told = true;
            std::printf("recording\n");
            std::fflush(stdout);
            QTimer::singleShot(4000, &recorder, [&recorder] {
                const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
                    recorder.segments().front().start.time_since_epoch());
                std::printf("started %lld\n", static_cast<long long>(start.count()));
                std::fflush(stdout);
            });
        }
    });
    QObject::connect(&recorder, &tavrinol::AudioRecorder::failed, &app, [](const QString &message) {
        std::printf("%s\n", qPrintable(message));
        QCoreApplication::exit(3);
    });
    return app.exec();
}
