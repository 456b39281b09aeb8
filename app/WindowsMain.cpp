// The windows' entry point, in a library of its own that the program loads only when it opens
// windows: offers the notes an unclean exit left behind, then opens the notes named on the
// command line, or one new note.
#include "CommandLine.h"
#include "DialogPrompts.h"
#include "DocumentManager.h"
#include "LegacyMigration.h"
#include "MediaMenu.h"
#include "MessageBoxPrompt.h"
#include "NoteEnvironment.h"
#include "NoteWindow.h"
#include "ProgramTranslations.h"
#include "RecoveryStore.h"
#include "TerminationHandler.h"

#include <QApplication>
#include <QTimer>

// Called by main() once the arguments asked for windows, after its settings of the process.
extern "C" __attribute__((visibility("default"))) int tavrinolRunWindows(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrinol"));
    QApplication::setDesktopFileName(QStringLiteral("tavrinol"));

    // The desktop's language: Qt's own dialogs and buttons, then ours.
    const tavrinol::ProgramTranslations translations(QApplication::applicationDirPath());

    tavrinol::DialogPrompts prompts;
    // Unsaved changes are copied here, so a crash or a kill loses at most the last second.
    tavrinol::DocumentManager documents(prompts, tavrinol::NoteEnvironment::system(),
                                        std::make_shared<tavrinol::RecoveryStore>());
    // Logging out or `kill` ends the program only once what waits to be copied is written.
    tavrinol::TerminationHandler termination(documents);
    documents.start(tavrinol::CommandLine::filesToOpen(QApplication::arguments()));
    // Ended while a recovery question was open.
    if (termination.exitStatus() != 0)
        return termination.exitStatus();
    // When none of the named files opened, there is no window to keep the program running.
    if (documents.windows().isEmpty())
        return 1;
    if (const QString player = tavrinol::CommandLine::playerToFollow(QApplication::arguments());
        !player.isEmpty()) {
        for (tavrinol::NoteWindow *window : documents.windows())
            window->mediaMenu()->followPlayerNamed(player);
    }

    // The note of the old single-note storage is moved into a file once the windows are up.
    tavrinol::MessageBoxPrompt alert;
    tavrinol::LegacyMigration migration(
        alert, [&documents](const QString &path) { documents.openFile(path); });
    QTimer::singleShot(0, &application, [&migration] { migration.migrateLegacyNote(); });

    return QApplication::exec();
}
