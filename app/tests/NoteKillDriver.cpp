// NoteKillDriver: a note window in a child process, for the tests that kill it.
//   NoteKillDriver <note> <expected>   opens <note>, types a line, waits for its recovery copy
//                                      and prints "typed"; on a line on its standard input (after
//                                      another program moved, deleted or rewrote the file) types
//                                      another line, writes the note as typed to <expected>,
//                                      waits for that copy and prints "ready"; runs until killed.
//                                      Prints "title: …" whenever the window's title changes,
//                                      "notice: …" for each notice, "asked: reload" and
//                                      "asked where: …" for the questions it answers (keep mine,
//                                      cancel), and "save asks where" when Save asked for a name.
//   NoteKillDriver <note> <expected> shift|paste
//                                      the same up to "typed", writing the note then to
//                                      <expected>.before; on its input shifts every stamp by ten
//                                      seconds (shift) or pastes the whole note with its stamps
//                                      at its end (paste), writes the note to <expected>, prints
//                                      "done" and, once that is copied, "copied".
#include "DocumentManager.h"
#include "DocumentPrompts.h"
#include "FileSizeSignal.h"
#include "NoteKeeper.h"
#include "NoteWindow.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace tavrinol;

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

class PrintedPrompts final : public DocumentPrompts {
public:
    SaveChoice askToSaveChanges(QWidget *, const QString &) override { return SaveChoice::discard; }
    QStringList askForFilesToOpen(QWidget *) override { return {}; }
    std::optional<QString> askForSavePath(QWidget *, const QString &proposed) override
    {
        say("asked where: " + proposed);
        return std::nullopt;
    }
    void showError(QWidget *, const QString &message, const QString &reason) override
    {
        say(QStringLiteral("error: %1 | %2").arg(message, reason));
    }
    RecoveryChoice askToRecover(const QString &, const QDateTime &) override
    {
        return RecoveryChoice::later;
    }
    DiskChoice askToReloadChangedFile(QWidget *, const QString &) override
    {
        say(QStringLiteral("asked: reload"));
        return DiskChoice::keepMine;
    }
    bool askToOverwriteChangedFile(QWidget *, const QString &) override { return false; }
    void showNotice(QWidget *, const QString &message) override { say("notice: " + message); }
};

// Types \a line on a line of its own at the end of the note.
void typeLine(TimedTextView *view, const QString &line)
{
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Return);
    // QTest::keyClicks() takes only Latin-1: each character goes in as the text of a key event,
    // as an input method sends it.
    for (const QChar c : line) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(view, &release);
    }
}

// Prints \a done once the copy of the last change is written.
void sayWhenCopied(RecoveryWriter *writer, QObject *context, const QString &done)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(writer, &RecoveryWriter::written, context,
                                   [writer, done, connection](bool ok) {
                                       if (ok && !writer->isWriteWaiting()) {
                                           QObject::disconnect(*connection);
                                           say(done);
                                       }
                                   });
}

} // namespace

int main(int argc, char *argv[])
{
    FileSizeSignal::ignore();
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString change = args.size() == 4 ? args[3] : QString();
    if (args.size() < 3 || args.size() > 4 ||
        !(change.isEmpty() || change == QLatin1String("shift") ||
          change == QLatin1String("paste"))) {
        std::fputs("usage: NoteKillDriver <note> <expected> [shift|paste]\n", stderr);
        return 2;
    }
    const auto writeNote = [](TimedNoteDocument &document, const QString &path) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(TimedNoteDocument::fileContents(document.snapshot()));
    };
    PrintedPrompts prompts;
    DocumentManager manager(prompts, NoteEnvironment::system(), std::make_shared<RecoveryStore>());
    manager.setRecoveryDelays({std::chrono::milliseconds(50), std::chrono::milliseconds(50),
                               std::chrono::milliseconds(50)});
    NoteWindow *window = manager.openFile(args[1]);
    if (!window)
        return 3;
    QObject::connect(window, &QWidget::windowTitleChanged, window,
                     [](const QString &title) { say("title: " + title); });
    TimedNoteDocument &document = window->document();
    TimedTextView *view = document.session().editor().textView();
    RecoveryWriter *writer = NoteKeeper::of(document)->recovery();
    sayWhenCopied(writer, window, QStringLiteral("typed"));
    typeLine(view, QStringLiteral("typed before the file was touched"));
    if (!change.isEmpty())
        writeNote(document, args[2] + ".before");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, window, [&] {
        input.setEnabled(false);
        char ignored[64];
        [[maybe_unused]] const ssize_t n = ::read(STDIN_FILENO, ignored, sizeof ignored);
        NoteEditorController &editor = document.session().editor();
        if (!change.isEmpty()) {
            sayWhenCopied(writer, window, QStringLiteral("copied"));
            if (change == QLatin1String("shift")) {
                editor.shiftStamps(10);
            } else {
                view->selectAll();
                QGuiApplication::clipboard()->setMimeData(editor.selectionMimeData());
                QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClick(view, Qt::Key_Return);
                editor.pasteWithStamps();
            }
            writeNote(document, args[2]);
            say(QStringLiteral("done"));
            return;
        }
        // Let the window see what happened to its file first, as a person would take a moment.
        QTest::qWait(2 * DiskChangeMonitor::settleMilliseconds + 200);
        if (window->isFileGone() && !manager.save(window))
            say(QStringLiteral("save asks where"));
        sayWhenCopied(writer, window, QStringLiteral("ready"));
        typeLine(view, QStringLiteral("typed after it, ünïcödé"));
        writeNote(document, args[2]);
    });
    return QApplication::exec();
}
