// Records the default input into the file named on the command line until it is killed: the
// media test SIGKILLs it and plays what it left. Prints "recording" once sound reaches the file,
// or the error and exits with 2 when recording cannot start.
#include "AudioRecorder.h"

#include <QCoreApplication>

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
        }
    });
    QObject::connect(&recorder, &tavrinol::AudioRecorder::failed, &app, [](const QString &message) {
        std::printf("%s\n", qPrintable(message));
        QCoreApplication::exit(3);
    });
    return app.exec();
}
