// MovedFileDriver: a note window in a child process whose file another program moves, deletes
// or rewrites while it is open, for the test that then kills it.
//   MovedFileDriver <note> <expected>  opens <note>, types a line, waits for its recovery copy and
//                                      prints "typed"; on a line on its standard input types
//                                      another line, writes the note as typed to <expected>,
//                                      waits for that copy and prints "ready"; runs until killed.
//                                      Prints "title: …" whenever the window's title changes,
//                                      "notice: …" for each notice, "asked: reload" and
//                                      "asked where: …" for the questions it answers (keep mine,
//                                      cancel), and "save asks where" when Save asked for a name.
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
    if (args.size() != 3) {
        std::fputs("usage: MovedFileDriver <note> <expected>\n", stderr);
        return 2;
    }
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

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, window, [&] {
        input.setEnabled(false);
        char ignored[64];
        [[maybe_unused]] const ssize_t n = ::read(STDIN_FILENO, ignored, sizeof ignored);
        // Let the window see what happened to its file first, as a person would take a moment.
        QTest::qWait(2 * DiskChangeMonitor::settleMilliseconds + 200);
        if (window->isFileGone() && !manager.save(window))
            say(QStringLiteral("save asks where"));
        sayWhenCopied(writer, window, QStringLiteral("ready"));
        typeLine(view, QStringLiteral("typed after it, ünïcödé"));
        QFile out(args[2]);
        if (out.open(QIODevice::WriteOnly))
            out.write(TimedNoteDocument::fileContents(document.snapshot()));
    });
    return QApplication::exec();
}
