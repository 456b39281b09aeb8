// RecoveryCrashDriver: writes the crash note's recovery copy, says so, and waits to be killed.
// Usage: RecoveryCrashDriver <recovery folder> <original path>
#include "CrashNote.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

using namespace tavrinol;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    auto store = std::make_shared<RecoveryStore>(args[1]);
    RecoveryWriter writer(store, [] { return testing::crashNote(); });
    writer.setOriginalPath(args[2]);
    QObject::connect(&writer, &RecoveryWriter::written, &app, [&](bool ok) {
        QTextStream(stdout) << (ok ? "written " : "failed ") << writer.id() << Qt::endl;
    });
    writer.noteChanged();
    return app.exec(); // until the test kills us
}
