// NoteRecordingDriver: records a new note in a real window until it is killed, for the test
// that checks what a crash during a recording leaves behind. Opens the note named on the command
// line (a new one without), presses Record, writes a line once
// a second of sound is in, and when the recovery copy of that line is written prints
// "ready SECONDS PATH" (the seconds recorded then, the recording's file); then runs on.
#include "AudioRecorder.h"
#include "DocumentManager.h"
#include "DocumentPrompts.h"
#include "NoteKeeper.h"
#include "NoteRecording.h"
#include "NoteWindow.h"
#include "RecordingControls.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QApplication>
#include <QTextStream>

using namespace tavrinol;

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

class SilentPrompts final : public DocumentPrompts {
public:
    SaveChoice askToSaveChanges(QWidget *, const QString &) override { return SaveChoice::discard; }
    QStringList askForFilesToOpen(QWidget *) override { return {}; }
    std::optional<QString> askForSavePath(QWidget *, const QString &) override
    {
        return std::nullopt;
    }
    void showError(QWidget *, const QString &message, const QString &) override
    {
        say("error: " + message);
    }
    RecoveryChoice askToRecover(const QString &, const QDateTime &) override
    {
        return RecoveryChoice::later;
    }
    DiskChoice askToReloadChangedFile(QWidget *, const QString &) override
    {
        return DiskChoice::keepMine;
    }
    bool askToOverwriteChangedFile(QWidget *, const QString &) override { return false; }
    void showNotice(QWidget *, const QString &message) override { say("notice: " + message); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SilentPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system(), std::make_shared<RecoveryStore>());
    // The note named on the command line, else a new one.
    NoteWindow *window =
        argc > 1 ? manager.openFile(QString::fromLocal8Bit(argv[1])) : manager.newDocument();
    if (!window)
        return 3;
    NoteEditorController &editor = window->document().session().editor();
    window->recordingControls()->toggle();
    NoteRecording &recording = *window->recording();
    if (!recording.isRecording()) {
        say("error: " + recording.errorString());
        return 2;
    }
    bool written = false;
    QObject::connect(&recording.recorder(), &AudioRecorder::recordedChanged, window,
                     [&](double seconds) {
                         if (written || seconds < 1.0)
                             return;
                         written = true;
                         editor.appendText(u"said a second in");
                     });
    RecoveryWriter *writer = NoteKeeper::of(window->document())->recovery();
    QObject::connect(writer, &RecoveryWriter::written, writer, [&](bool ok) {
        if (ok && written && !writer->isWriteWaiting())
            say(QStringLiteral("ready %1 %2")
                    .arg(recording.recordedSeconds())
                    .arg(recording.boundFile()));
    });
    return QApplication::exec();
}
