// Tests of working the window from the keyboard: the order focus takes through the controls,
// Timer → Set Duration…, mnemonics and the text's context menu.
#include "AppTesting.h"
#include "CopyStampsButton.h"
#include "DetailMenu.h"
#include "DurationEditor.h"
#include "NoteWindow.h"
#include "PlayPauseButton.h"
#include "ResetButton.h"
#include "StampClock.h"
#include "StampModePicker.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"
#include "TimerClock.h"
#include "TimerMenu.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

class KeyboardAccessTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    std::unique_ptr<NoteWindow> makeWindow() { return time_.newWindow(); }

private slots:
    // Tab walks the toolbar from left to right into the text, which keeps Tab for a tab
    // character; Shift+Tab walks back out of it, and the status bar's menu follows the text.
    // The mode picker is one stop, at its chosen segment, as a group of radio buttons is.
    void focusWalksEveryControlInOrder()
    {
        auto window = makeWindow();
        window->resize(720, 520);
        window->document().session().timer().start(); // reset is enabled only then
        QVERIFY(testing::showWithTextFocused(*window));
        TimedTextView *text = testing::editorOf(window.get()).textView();
        StampClock *clock = window->stampClock();
        const QList<QWidget *> order = {window->stampModePicker()->countdownSegment(),
                                        clock->playPauseButton(),
                                        clock->resetButton(),
                                        clock->timerClock(),
                                        window->copyButton(),
                                        text,
                                        window->noteStatusBar()->detailMenu()};
        const auto name = [&order](QWidget *widget) {
            const qsizetype at = order.indexOf(widget);
            return at < 0 ? QStringLiteral("<%1>").arg(widget ? widget->metaObject()->className()
                                                              : "none")
                          : QString::number(at);
        };

        order.first()->setFocus(Qt::TabFocusReason);
        QStringList forwards{name(QApplication::focusWidget())};
        for (int step = 1; step < order.indexOf(text) + 1; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forwards << name(QApplication::focusWidget());
        }
        QCOMPARE(forwards, (QStringList{"0", "1", "2", "3", "4", "5"}));

        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        QCOMPARE(text->document()->toRawText(), QStringLiteral("\t"));

        order.last()->setFocus(Qt::TabFocusReason);
        QStringList backwards{name(QApplication::focusWidget())};
        for (int step = 0; step < order.size() - 1; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backwards << name(QApplication::focusWidget());
        }
        QCOMPARE(backwards, (QStringList{"6", "5", "4", "3", "2", "1", "0"}));
    }

    // Within the picker the arrow keys choose the other segment, and the mode with it.
    void arrowKeysChooseTheStampMode()
    {
        auto window = makeWindow();
        QVERIFY(testing::showWithTextFocused(*window));
        StampModePicker *picker = window->stampModePicker();
        picker->countdownSegment()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker->countdownSegment(), Qt::Key_Right);
        QCOMPARE(testing::editorOf(window.get()).stampMode(), StampMode::clock);
        QCOMPARE(QApplication::focusWidget(), picker->clockSegment());
        QTest::keyClick(picker->clockSegment(), Qt::Key_Left);
        QCOMPARE(testing::editorOf(window.get()).stampMode(), StampMode::countdown);
    }

    // Timer → Set Duration… opens the panel with the focus in its hours stepper, so the arrow
    // keys set the duration at once; Escape or Return closes it and the text has the keys again.
    void setDurationFromTheKeyboard_data()
    {
        QTest::addColumn<int>("closingKey");
        QTest::addColumn<bool>("timeOfDay"); // the timer clock is hidden then
        QTest::newRow("escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("return") << int(Qt::Key_Return) << false;
        QTest::newRow("escape in time-of-day mode") << int(Qt::Key_Escape) << true;
    }
    void setDurationFromTheKeyboard()
    {
        QFETCH(int, closingKey);
        QFETCH(bool, timeOfDay);
        auto window = makeWindow();
        if (timeOfDay)
            testing::editorOf(window.get()).setStampMode(StampMode::clock);
        QVERIFY(testing::showWithTextFocused(*window));
        TimedTextView *text = testing::editorOf(window.get()).textView();
        TimerClock *clock = window->stampClock()->timerClock();

        QTest::keySequence(text, QKeySequence(QStringLiteral("Ctrl+Shift+M")));
        QVERIFY(clock->isSettingDuration());
        QSpinBox *hours = clock->durationEditor()->hoursStepper();
        QTRY_COMPARE(QApplication::focusWidget(), hours);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(window->document().session().timer().duration(), 7200.0);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(closingKey));
        QTRY_VERIFY(!clock->isSettingDuration());
        QTRY_COMPARE(QApplication::focusWidget(), text);
        QTest::keyClicks(text, QStringLiteral("x"));
        QCOMPARE(text->document()->toRawText(), QStringLiteral("x"));
    }

    // Every item of every menu has one mnemonic, none shared within its menu, in every phase
    // the first Timer item can show.
    void menuMnemonicsAreUnique()
    {
        auto window = makeWindow();
        TimerEngine &timer = window->document().session().timer();
        const QRegularExpression mnemonic(QStringLiteral("&(.)"));
        for (int phase = 0; phase < 3; ++phase) {
            if (phase == 1)
                timer.start();
            if (phase == 2)
                timer.pause();
            for (const QAction *menu : window->menuBar()->actions()) {
                QSet<QChar> letters;
                for (const QAction *item : menu->menu()->actions()) {
                    if (item->isSeparator())
                        continue;
                    const QString title = item->text();
                    const qsizetype marks = title.count(QLatin1Char('&'));
                    QVERIFY2(marks == 1, qPrintable(title));
                    const QChar letter = mnemonic.match(title).captured(1).at(0).toLower();
                    QVERIFY2(!letters.contains(letter), qPrintable(title));
                    letters.insert(letter);
                }
            }
        }
    }

    // The text's context menu offers Copy with Timestamps right after Copy (and it copies), and
    // Paste with Stamps right after Paste.
    void contextMenuCopiesWithTimestamps()
    {
        auto window = makeWindow();
        QVERIFY(testing::showWithTextFocused(*window));
        NoteEditorController &editor = testing::editorOf(window.get());
        window->document().session().timer().start();
        editor.appendText(u"said something");
        TimedTextView *text = editor.textView();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                text->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(text->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList titles;
        for (const QAction *item : menu->actions())
            titles << item->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        const qsizetype copy = titles.indexOf(QStringLiteral("Copy"));
        QVERIFY2(copy >= 0, qPrintable(titles.join(QLatin1Char('|'))));
        QCOMPARE(titles.value(copy + 1), QStringLiteral("Copy with Timestamps"));
        const qsizetype paste = titles.indexOf(QStringLiteral("Paste"));
        QVERIFY(paste >= 0);
        QCOMPARE(titles.value(paste + 1), QStringLiteral("Paste with Stamps"));

        QApplication::clipboard()->clear();
        menu->actions().at(copy + 1)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("[01:00:00] said something"));
        menu->close();
    }
};

TAVRINOL_TEST_MAIN(KeyboardAccessTest)

#include "KeyboardAccessTest.moc"
