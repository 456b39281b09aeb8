// RecoveryCrashDriver: writes the crash note's recovery copy, says so, and waits to be killed.
// Usage: RecoveryCrashDriver <recovery folder> <original path> [journal]
//   without "journal": one full copy of the crash note
//   with "journal": a full copy of the crash base, then a journal of the crash edits after it
#include "CrashNote.h"
#include "RecoveryJournal.h"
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
    if (args.size() != 3 && !(args.size() == 4 && args[3] == QLatin1String("journal")))
        return 2;
    auto store = std::make_shared<RecoveryStore>(args[1]);
    if (args.size() == 4) {
        RecoveryWriter writer(store, [] { return testing::crashBase(); });
        writer.setOriginalPath(args[2]);
        writer.startJournal({});
        writer.noteChanged();
        bool ok = writer.flushNow();
        for (const auto &change : testing::crashEdits())
            writer.append(std::holds_alternative<NoteEdit>(change)
                              ? RecoveryJournal::edit(std::get<NoteEdit>(change))
                              : RecoveryJournal::header(std::get<NoteSnapshot>(change)));
        writer.noteChanged();
        ok = writer.flushNow() && ok;
        QTextStream(stdout) << (ok ? "written " : "failed ") << writer.id() << Qt::endl;
        return app.exec(); // until the test kills us
    }
    RecoveryWriter writer(store, [] { return testing::crashNote(); });
    writer.setOriginalPath(args[2]);
    QObject::connect(&writer, &RecoveryWriter::written, &app, [&](bool ok) {
        QTextStream(stdout) << (ok ? "written " : "failed ") << writer.id() << Qt::endl;
    });
    writer.noteChanged();
    return app.exec(); // until the test kills us
}
