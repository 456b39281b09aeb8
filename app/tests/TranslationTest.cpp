// Tests that the program's words go through Qt's translation: with the pseudo-translation the
// build makes (every string between ⟦ and ⟧) loaded, no menu item, label, button, tooltip or
// screen-reader text of a window, no message of the command line and no reason the file layer
// gives may still show plain English.
#include "AppTesting.h"
#include "AtomicFileWriter.h"
#include "CommandLine.h"
#include "FileReader.h"
#include "HeadlessCommands.h"
#include "NoteWindow.h"
#include "ResetButton.h"
#include "StampClock.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"
#include "TimerClock.h"
#include "TimerMenu.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

namespace {

// Checks built on one installed pseudo-translator: initTestCase loads and installs it before any
// test or data function runs, and cleanupTestCase removes it after the last. One test compares
// exact texts, a table checks messages made without a window, and the last test walks a whole
// window while driving its timer. This helper decides for that walk: a text passes if it holds the
// opening bracket, or if it consists only of digits, colons and dots with an optional minus, so
// "-00:01:05" passes, and so does an empty text.
bool translated(const QString &text)
{
    // Times and numbers are the same in every language.
    static const QRegularExpression figures(QStringLiteral("^-?[0-9:.]*$"));
    return figures.match(text).hasMatch() || text.contains(QChar(0x27E6));
}

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;
    // Qt does not take ownership of an installed translator, so it is a member that lives as long
    // as the tests using it.
    QTranslator pseudo_;

private slots:
    void initTestCase()
    {
        // If loading fails, Qt Test runs none of the test functions, and the path is printed as
        // the reason.
        QVERIFY2(pseudo_.load(QStringLiteral(TAVRINOL_PSEUDO_QM)), TAVRINOL_PSEUDO_QM);
        QVERIFY(QCoreApplication::installTranslator(&pseudo_));
    }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&pseudo_); }

    void menuAndTooltipAreTranslated()
    {
        NoteWindow window(std::make_unique<TimedNoteDocument>(time_.environment()));
        // The window lives on the stack, so Qt must not delete it when it closes.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(window.menuBar()->actions().constFirst()->text(), QStringLiteral("⟦&File⟧"));
        QCOMPARE(window.timerMenu()->resetAction()->text(), QStringLiteral("⟦&Reset Timer⟧"));
        // Two pairs of brackets, because two translated strings are nested: the help text goes in
        // as %1 of the "%1 (%2)" pattern, which is translated itself.
        QCOMPARE(window.stampClock()->resetButton()->toolTip(),
                 QStringLiteral("⟦⟦Reset the timer⟧ (Ctrl+Shift+R)⟧"));
        QCOMPARE(window.noteStatusBar()->lineText(), QStringLiteral("⟦Line 1 of 1⟧"));
        QCOMPARE(window.windowTitle(), QStringLiteral("⟦⟦Untitled⟧[*] — Tavrinol⟧"));
    }

    // What the command line prints and the reasons a failed read or write gives, which reach the
    // user in a message box or on the terminal.
    void messagesOutsideTheWindowAreTranslated_data()
    {
        QTest::addColumn<QString>("message");
        // The folder is deleted when this function returns; the rows hold finished strings by
        // then, so the test itself needs no files.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.path();
        const QStringList program{QStringLiteral("Tavrinol")};
        QTest::newRow("usage") << CommandLine::usage();
        QTest::newRow("bad arguments")
            << CommandLine::parse(program +
                                  QStringList{QStringLiteral("--offset"), QStringLiteral("3")})
                   .error;
        QTest::newRow("read a folder") << FileReader::readText(path).reason;
        QTest::newRow("read nothing")
            << FileReader::readText(path + QStringLiteral("/missing.md")).reason;
        QTest::newRow("write over a folder") << AtomicFileWriter::write(path, QByteArray("x"));
        // The error output is bytes; it has to be decoded as UTF-8 or the bracket would not be
        // recognised.
        QTest::newRow("export a folder")
            << QString::fromUtf8(HeadlessCommands::normalize(path).standardError);
    }
    void messagesOutsideTheWindowAreTranslated()
    {
        QFETCH(QString, message);
        // The bracket is looked for directly rather than through translated(), so an empty
        // message, from a call that unexpectedly reported nothing, fails here.
        QVERIFY2(message.contains(QChar(0x27E6)), qPrintable(message));
    }

    // Every word a window shows, in each timer phase and both stamp modes.
    void nothingShowsUntranslated()
    {
        NoteWindow window(std::make_unique<TimedNoteDocument>(time_.environment()));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(800, 500);
        window.show();
        window.stampClock()->timerClock()->openDurationEditor();
        TimerEngine &timer = window.document().session().timer();
        NoteEditorController &editor = testing::editorOf(&window);
        QStringList plain;
        const auto look = [&plain](const QString &where, const QString &text) {
            if (!text.isEmpty() && !translated(text))
                plain << where + QStringLiteral(": ") + text;
        };
        // Gathers actions and widgets anew on each call, because the texts change with phase and
        // mode. Findings pile up in plain, so one run reports them all.
        const auto lookEverywhere = [&] {
            for (const QAction *menu : window.menuBar()->actions()) {
                look(QStringLiteral("menu"), menu->text());
                // Each entry of the menu bar must have a menu, as its pointer is used unchecked.
                // Separators have empty text and are skipped by look.
                for (const QAction *item : menu->menu()->actions())
                    look(QStringLiteral("menu item"), item->text());
            }
            QList<QWidget *> widgets = window.findChildren<QWidget *>();
            // Widgets found by both searches are reported twice at worst, and removeDuplicates
            // drops the repeats.
            widgets << window.stampClock()->timerClock()->findChildren<QWidget *>();
            for (const QWidget *widget : widgets) {
                const QString kind = QString::fromLatin1(widget->metaObject()->className());
                look(kind + QStringLiteral(" tooltip"), widget->toolTip());
                look(kind + QStringLiteral(" name"), widget->accessibleName());
                look(kind + QStringLiteral(" description"), widget->accessibleDescription());
                if (const auto *label = qobject_cast<const QLabel *>(widget))
                    look(kind, label->text());
                if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                    look(kind, button->text());
            }
        };
        lookEverywhere();
        editor.appendText(u"stamped");
        timer.start();
        lookEverywhere();
        // Five seconds past the full duration puts the timer in overtime. The four looks thus see
        // idle, running, overtime, and finally paused with clock stamps and every stamp field off.
        time_.advance(timer.duration() + 5);
        lookEverywhere();
        timer.pause();
        editor.setStampMode(StampMode::clock);
        editor.setFormat(StampFormat(false, false, false, false));
        lookEverywhere();
        plain.removeDuplicates();
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('\n'))));
    }
};

TAVRINOL_TEST_MAIN(TranslationTest)

#include "TranslationTest.moc"
