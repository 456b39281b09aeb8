// Tests of the find bar in a note window: find as you type from the caret, next and previous
// with wrapping, the count, Escape back to the text, Replace and Replace All.
#include "FindBar.h"
#include "AppTesting.h"

#include "tavrinol/editor/NoteSearch.h"
#include "tavrinol/editor/SearchHighlighter.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

// Drives a real note window with simulated keys and checks what a user would see: the selection in
// the text, the count, the notice and the highlights. Each test builds its own window through
// makeWindow(), puts the caret at a known offset, opens the bar by shortcut or by open(), and
// types into the phrase field. Matches are read back as offsets through selectionStart(), where a
// line break counts as one character. Checks that may have to wait for the search use the QTRY
// macros; plain QCOMPARE demands the result at once. The windows share time_, which outlives them
// because they are locals of the tests.
class FindBarTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    // Returns null when the window does not become active, so callers check the result with
    // QVERIFY before using it. QVERIFY itself cannot stand in here, as it leaves the function with
    // a plain return.
    std::unique_ptr<NoteWindow> makeWindow(std::u16string_view text)
    {
        auto window =
            std::make_unique<NoteWindow>(std::make_unique<TimedNoteDocument>(time_.environment()));
        // The unique_ptr owns the window. If closing deleted it as well, it would be destroyed
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->document().session().editor().appendText(text);
        window->show();
        window->activateWindow();
        // Keyboard focus and shortcuts depend on an active window: without one,
        // QApplication::focusWidget() is null and the key tests would fail for the wrong reason.
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        return window;
    }

    static TimedTextView &viewOf(const NoteWindow &window)
    {
        return *window.document().session().editor().textView();
    }

    // textCursor() hands out a copy, so the moved cursor has to be set back on the view.
    // setPosition() also drops any selection, which gives the next search a plain caret to start
    // from.
    static void placeCaret(const NoteWindow &window, int position)
    {
        QTextCursor cursor = viewOf(window).textCursor();
        cursor.setPosition(position);
        viewOf(window).setTextCursor(cursor);
    }

    // With nothing selected this is the caret position, so it also serves to check that a caret
    // stayed where it was.
    static int selectionStart(const NoteWindow &window)
    {
        return viewOf(window).textCursor().selectionStart();
    }

private slots:
    // Typing searches from the caret; Return, Shift+Return, F3 and Shift+F3 move on and back,
    // and going past either end wraps with a notice.
    void findsAsYouTypeAndMovesWithWrapping()
    {
        // The three matches of "tea" start at 0, 9 and 20: "tea" and its line break take 0 to 3,
        // "more " 4 to 8, and "coffee" with its break 13 to 19.
        const auto window = makeWindow(u"tea\nmore tea\ncoffee\ntea time");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        // Offset 6 lies inside "more", past the first match, so a search from the caret must find
        // 9 and not 0.
        placeCaret(*window, 6);
        QTest::keySequence(&viewOf(*window), QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY(bar.isVisible());
        QCOMPARE(QApplication::focusWidget(), bar.phraseField());

        QTest::keyClicks(bar.phraseField(), QStringLiteral("tea"));
        // Three keys still end at 9. A search that went on from the previous hit at each key would
        // take "t" at 9 and then move to "te" at 20.
        QCOMPARE(selectionStart(*window), 9);
        QCOMPARE(viewOf(*window).textCursor().selectedText(), QStringLiteral("tea"));
        // The count may arrive after the selection, so it is waited for. Offset 9 is the second of
        // the three matches.
        QTRY_COMPARE(bar.countLabel()->text(), QStringLiteral("2 of 3"));

        QTest::keyClick(bar.phraseField(), Qt::Key_Return);
        QCOMPARE(selectionStart(*window), 20);
        QCOMPARE(bar.countLabel()->text(), QStringLiteral("3 of 3"));
        QTest::keyClick(bar.phraseField(), Qt::Key_F3);
        // From 20, the last match, the next one is 0, which means passing the end of the text.
        QCOMPARE(selectionStart(*window), 0);
        QCOMPARE(bar.noticeLabel()->text(), QStringLiteral("Continued from the top"));
        QTest::keyClick(bar.phraseField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selectionStart(*window), 20);
        QCOMPARE(bar.noticeLabel()->text(), QStringLiteral("Continued from the bottom"));
        QTest::keyClick(bar.phraseField(), Qt::Key_F3, Qt::ShiftModifier);
        // From 20 back to 9 passes neither end, so the notice of the previous wrap has to be gone.
        QCOMPARE(selectionStart(*window), 9);
        QCOMPARE(bar.noticeLabel()->text(), QString());

        // Escape: back in the text with the match selected.
        QTest::keyClick(bar.phraseField(), Qt::Key_Escape);
        QVERIFY(!bar.isVisible());
        QCOMPARE(QApplication::focusWidget(), &viewOf(*window));
        QCOMPARE(selectionStart(*window), 9);
        QCOMPARE(viewOf(*window).textCursor().selectedText(), QStringLiteral("tea"));
        // Closing the bar also takes its highlights out of the text.
        QCOMPARE(bar.highlighter().shownCount(), 0);

        // F3 from the text goes on with the same phrase.
        QTest::keyClick(&viewOf(*window), Qt::Key_F3);
        QCOMPARE(selectionStart(*window), 20);
    }

    // The count and the highlights follow every edit, and a bar opened again counts today's
    // text at once, not the phrase it had before the edits.
    void countFollowsEditsAndReopening_data()
    {
        QTest::addColumn<QKeySequence>("reopen");
        QTest::newRow("Ctrl+F") << QKeySequence(Qt::CTRL | Qt::Key_F);
        QTest::newRow("Ctrl+H") << QKeySequence(Qt::CTRL | Qt::Key_H);
    }
    // Each row reopens the bar with another shortcut, as both ways must refresh the count.
    void countFollowsEditsAndReopening()
    {
        QFETCH(QKeySequence, reopen);
        const auto window = makeWindow(u"tea\nmore tea\ncoffee\ntea time");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        TimedTextView &view = viewOf(*window);
        placeCaret(*window, 0);
        QTest::keySequence(&view, QKeySequence(Qt::CTRL | Qt::Key_F));
        QTest::keyClicks(bar.phraseField(), QStringLiteral("tea"));
        QTRY_COMPARE(bar.countLabel()->text(), QStringLiteral("1 of 3"));
        QTest::keyClick(bar.phraseField(), Qt::Key_Escape);

        // Escape left the first "tea" selected, and typing would replace it. Moving to the end
        // drops the selection, so the keys append a fourth match instead.
        QTextCursor cursor = view.textCursor();
        cursor.movePosition(QTextCursor::End);
        view.setTextCursor(cursor);
        QTest::keyClicks(&view, QStringLiteral(", tea"));
        QTest::keySequence(&view, reopen);
        QCOMPARE(bar.phraseField()->text(), QStringLiteral("tea"));
        // The caret stands after the last match with nothing selected, so there is no current
        // match to number: the label gives the total alone, not "1 of 4".
        QCOMPARE(bar.countLabel()->text(), QStringLiteral("4 matches"));
        QCOMPARE(bar.highlighter().shownCount(), 4);

        // With the bar open, an edit in the text is counted and highlighted too.
        view.setFocus();
        QTest::keyClicks(&view, QStringLiteral(" tea"));
        QTRY_COMPARE(bar.countLabel()->text(), QStringLiteral("5 matches"));
        QTRY_COMPARE(bar.highlighter().shownCount(), 5);
        // Backspace turns the last " tea" into " te", which takes the count from five back to
        // four.
        QTest::keyClick(&view, Qt::Key_Backspace);
        QTRY_COMPARE(bar.countLabel()->text(), QStringLiteral("4 matches"));
    }

    // A note opens with the caret at its end: its first search starts at the top, and says
    // nothing of having gone round.
    void firstSearchOfAFreshNoteSaysNothingOfWrapping()
    {
        const auto window = makeWindow(u"tea\nmore tea");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        // The text is 12 characters long: 3, a line break and 8. No match lies after the caret, so
        // the first search has to go to the top.
        QCOMPARE(viewOf(*window).textCursor().position(), 12);
        bar.open(false);
        QTest::keyClicks(bar.phraseField(), QStringLiteral("tea"));
        QCOMPARE(selectionStart(*window), 0);
        QCOMPARE(bar.noticeLabel()->text(), QString());
        // Going round later is still said.
        QTest::keyClick(bar.phraseField(), Qt::Key_Return);
        // The first Return goes from 0 to 9, the second from 9 past the end to 0. That second one
        // must give the notice.
        QTest::keyClick(bar.phraseField(), Qt::Key_Return);
        QCOMPARE(selectionStart(*window), 0);
        QCOMPARE(bar.noticeLabel()->text(), QStringLiteral("Continued from the top"));
    }

    // At a large desktop font, in a wide or a narrow window: the field keeps a usable width,
    // the label stands apart from it, the notice is whole or broken between words only, and
    // nothing of the bar is cut off.
    void staysWholeAtLargerFonts_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("width");
        // Three sizes by two widths make six rows, named like "9 pt, 1400 pixels wide".
        for (int size : {9, 12, 20})
            for (int width : {1400, 620}) {
                const QByteArray name =
                    QByteArray::number(size) + " pt, " + QByteArray::number(width) + " pixels wide";
                QTest::newRow(name.constData()) << size << width;
            }
    }
    void staysWholeAtLargerFonts()
    {
        QFETCH(int, pointSize);
        QFETCH(int, width);
        const auto window = makeWindow(u"tea and more tea");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        QFont font = bar.font();
        font.setPointSize(pointSize);
        bar.setFont(font);
        window->resize(width, 500);
        placeCaret(*window, 0);
        bar.open(true);
        QTest::keyClicks(bar.phraseField(), QStringLiteral("tea"));
        // Going back from the first match, at 0, wraps to the one at 13. That brings up a notice,
        // so the bar is measured with its text in place.
        QTest::keyClick(bar.phraseField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(bar.noticeLabel()->text(), QStringLiteral("Continued from the bottom"));
        // Layout is done from posted events, and handling them can post more. Two passes let the
        // geometry settle before it is read.
        QApplication::processEvents();
        QApplication::processEvents();

        const QFontMetrics metrics(font);
        QVERIFY2(bar.phraseField()->width() >= 16 * metrics.averageCharWidth(),
                 qPrintable(QString::number(bar.phraseField()->width())));
        const QList<QLabel *> labels = bar.findChildren<QLabel *>();
        for (QLabel *label : labels) {
            // A buddy marks a label as belonging to a field. The count and notice labels are not
            // held to the spacing rule unless they have one.
            if (!label->buddy())
                continue;
            QVERIFY(label->width() >= label->sizeHint().width());
            const QRect field = label->buddy()->geometry();
            // geometry() is relative to the field's parent, so the label is mapped into the same
            // coordinates before the two are compared.
            const QRect labelRect(label->mapTo(label->buddy()->parentWidget(), QPoint(0, 0)),
                                  label->size());
            // QRect::right() is left + width - 1, so touching widgets differ by 1. With a font 18
            // pixels high the difference must exceed 6, which leaves at least 6 empty pixels
            // between them.
            QVERIFY2(field.left() - labelRect.right() > metrics.height() / 3,
                     qPrintable(label->text()));
        }
        const QLabel &notice = *bar.noticeLabel();
        int longestWord = 0;
        for (const QString &word : notice.text().split(u' '))
            longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
        // A label narrower than its longest word could not show that word whole, even with
        // wrapping on.
        QVERIFY(notice.width() >= longestWord);
        // A wrapped notice needs the height its lines take at the present width; an unwrapped one
        // needs the width of the whole text.
        if (notice.wordWrap())
            QVERIFY(notice.height() >= notice.heightForWidth(notice.width()));
        else
            QVERIFY(notice.width() >= metrics.horizontalAdvance(notice.text()));
        // Every part lies inside the bar, and the bar inside the window.
        for (QWidget *part : bar.findChildren<QWidget *>()) {
            // Hidden parts may hold stale geometry, and a child that is a window of its own is not
            // laid out inside the bar.
            if (!part->isVisible() || part->isWindow())
                continue;
            const QRect inBar(part->mapTo(&bar, QPoint(0, 0)), part->size());
            QVERIFY2(bar.rect().contains(inBar),
                     qPrintable(part->metaObject()->className() + QStringLiteral(" ") +
                                part->accessibleName()));
        }
        QVERIFY(bar.mapTo(window.get(), QPoint(bar.width(), 0)).x() <= window->width());
    }

    void optionsNarrowTheMatches_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<QString>("count");
        // The text has "Tea", "teapot", "tea" and "TEAPOT". Matching case leaves "teapot" and
        // "tea", whole words leave "Tea" and "tea", and both together leave "tea".
        QTest::newRow("neither") << false << false << "1 of 4";
        QTest::newRow("match case") << true << false << "1 of 2";
        QTest::newRow("whole words") << false << true << "1 of 2";
        QTest::newRow("both") << true << true << "1 of 1";
    }

    void optionsNarrowTheMatches()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWords);
        QFETCH(QString, count);
        const auto window = makeWindow(u"Tea teapot tea TEAPOT");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        placeCaret(*window, 0);
        bar.open(false);
        // The options are set before the phrase is typed, so the search runs with them from its
        // first key.
        bar.matchCaseBox()->setChecked(matchCase);
        bar.wholeWordsBox()->setChecked(wholeWords);
        QTest::keyClicks(bar.phraseField(), QStringLiteral("tea"));
        QTRY_COMPARE(bar.countLabel()->text(), count);
    }

    void noMatchSaysSoAndKeepsTheCaret()
    {
        const auto window = makeWindow(u"one two");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        placeCaret(*window, 4);
        bar.open(false);
        // The first key, "t", matches the start of "two" at 4 and may select it; "th" matches
        // nothing. The caret must then be back at 4 with that selection gone.
        QTest::keyClicks(bar.phraseField(), QStringLiteral("three"));
        QTRY_COMPARE(bar.countLabel()->text(), QStringLiteral("No matches"));
        QCOMPARE(selectionStart(*window), 4);
        QVERIFY(!viewOf(*window).textCursor().hasSelection());
    }

    // Only the matches in the visible part are highlighted, however many there are.
    void highlightsOnlyTheVisibleMatches()
    {
        std::u16string text;
        for (int i = 0; i < 5000; ++i)
            text += u"a line with a word\n";
        const auto window = makeWindow(text);
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        placeCaret(*window, 0);
        bar.open(false);
        QTest::keyClicks(bar.phraseField(), QStringLiteral("word"));
        // The full number of matches is known only when the search has completed, so the test
        // waits for that before it compares sizes.
        QTRY_VERIFY(bar.search().isComplete());
        QCOMPARE(bar.search().matches().size(), 5000u);
        const int shown = bar.highlighter().shownCount();
        QVERIFY(shown > 0);
        // How many lines fit depends on the window and the font, so the bound is loose; it only
        // has to be far below 5000.
        QVERIFY(shown < 200);
    }

    void replaceAndReplaceAll()
    {
        const auto window = makeWindow(u"red green red\nred");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        QUndoStack *undo = window->undoStack();
        placeCaret(*window, 0);
        QTest::keySequence(&viewOf(*window), QKeySequence(Qt::CTRL | Qt::Key_H));
        QVERIFY(bar.replacementField()->isVisible());
        QTest::keyClicks(bar.phraseField(), QStringLiteral("red"));
        bar.replacementField()->setText(QStringLiteral("blue"));

        // Replace: the selected match goes, the next one is selected.
        const int steps = undo->count();
        QTest::keyClick(bar.replacementField(), Qt::Key_Return);
        // toRawText() gives paragraph breaks as U+2029, not as a newline.
        QCOMPARE(viewOf(*window).document()->toRawText(),
                 QStringLiteral("blue green red\u2029red"));
        // The second "red" began at 10. "blue" is one character longer than "red", so it now
        // begins at 11.
        QCOMPARE(selectionStart(*window), 11);
        QCOMPARE(undo->count(), steps + 1);

        bar.replaceAll();
        QCOMPARE(viewOf(*window).document()->toRawText(),
                 QStringLiteral("blue green blue\u2029blue"));
        QCOMPARE(bar.noticeLabel()->text(), QStringLiteral("Replaced 2 matches"));
        // Both replacements make one undo step, so the single undo below restores the two together
        // and keeps the earlier "blue".
        QCOMPARE(undo->count(), steps + 2);
        undo->undo();
        QCOMPARE(viewOf(*window).document()->toRawText(),
                 QStringLiteral("blue green red\u2029red"));
    }

    // "Bob, Tab, Robert": Tab goes from the phrase to the replacement, then to the buttons and
    // then to the options. Run on xcb too (app/CMakeLists.txt).
    void tabGoesFromPhraseToReplacement()
    {
        const auto window = makeWindow(u"Bob met Bob");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        placeCaret(*window, 0);
        QTest::keySequence(&viewOf(*window), QKeySequence(Qt::CTRL | Qt::Key_H));
        QTest::keyClicks(bar.phraseField(), QStringLiteral("Bob"));
        QStringList order;
        for (int i = 0; i < 8; ++i) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            // Fields are known by their accessible name. Widgets without one are listed by their
            // text property, which keeps the "&" of the mnemonic.
            order << (focused->accessibleName().isEmpty() ? focused->property("text").toString()
                                                          : focused->accessibleName());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(order,
                 (QStringList{"Find", "Replace with", "&Replace", "Replace &All", "Previous match",
                              "Next match", "Match &case", "&Whole words"}));
        // Then the close button, and Shift+Tab goes back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // The eighth Tab moved on from "Whole words", so one step back must return there.
        QCOMPARE(QApplication::focusWidget(), bar.wholeWordsBox());
    }

    void replaceAllWithNothingAsksFirst_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("cancelled") << false;
        QTest::newRow("agreed") << true;
    }
    void replaceAllWithNothingAsksFirst()
    {
        QFETCH(bool, agree);
        const auto window = makeWindow(u"Bob met Bob\nand Bob");
        QVERIFY(window);
        FindBar &bar = *window->findBar();
        QUndoStack *undo = window->undoStack();
        const QString before = viewOf(*window).document()->toRawText();
        placeCaret(*window, 0);
        bar.open(true);
        QTest::keyClicks(bar.phraseField(), QStringLiteral("Bob"));
        const int steps = undo->count();

        QString asked;
        // replaceAll() blocks while its question is open, so the answer is queued beforehand and
        // runs in the dialog's own event loop. Capturing by reference works because the locals
        // outlive that call.
        QTimer::singleShot(0, &bar, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // If no question is open, asked stays empty and the comparison after replaceAll()
            // fails.
            if (!box)
                return;
            asked = box->text();
            // With agree true the condition picks the button with the destructive role; with false
            // it picks those without it, which cancels.
            for (QAbstractButton *button : box->buttons())
                if ((box->buttonRole(button) == QMessageBox::DestructiveRole) == agree)
                    button->click();
        });
        bar.replaceAll();
        QCOMPARE(asked, QStringLiteral("Remove all 3 matches of “Bob”?"));
        if (!agree) {
            // Cancelling must leave both the text and the undo stack as they were, without even an
            // empty step.
            QCOMPARE(viewOf(*window).document()->toRawText(), before);
            QCOMPARE(undo->count(), steps);
            return;
        }
        // The replacement field was left empty, so the matches vanish while the spaces and the
        // paragraph break around them stay.
        QCOMPARE(viewOf(*window).document()->toRawText(), QStringLiteral(" met \u2029and "));
        QCOMPARE(bar.noticeLabel()->text(), QStringLiteral("Removed 3 matches"));
        // All three removals form one undo step, and a single undo brings back the whole text.
        QCOMPARE(undo->count(), steps + 1);
        undo->undo();
        QCOMPARE(viewOf(*window).document()->toRawText(), before);
    }
};

TAVRINOL_TEST_MAIN(FindBarTest)
#include "FindBarTest.moc"
