// tavrinol-cli-driver: a stand-in for the program's main() that tests run as a child process. It
// handles the display-free commands exactly as the program does and lists the files it would open.
#include "CommandLine.h"
#include "FileSizeSignal.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    tavrinol::FileSizeSignal::ignore(); // as the program does
    if (const std::optional<int> status = tavrinol::CommandLine::runHeadless(argc, argv))
        return *status;
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    for (const QString &file : tavrinol::CommandLine::filesToOpen(arguments))
        std::printf("open %s\n", file.toLocal8Bit().constData());
    return 0;
}
