// Tests of "Go to Line…" and "Go to Time…" in a note window: from their keys, to the right line,
// and what they say when a time cannot lead anywhere.
#include "AppTesting.h"
#include "GoToLineDialog.h"
#include "GoToTimeDialog.h"

#include "tavrinol/editor/TimedTextView.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <chrono>
#include <ctime>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

namespace {

// Without a time left the line gets no stamp at all, rather than a stamp without a value.
NoteSnapshot::Line countdownLine(std::u16string text, std::optional<double> remaining)
{
    std::optional<LineStamp> stamp;
    if (remaining)
        stamp = LineStamp(remaining, std::nullopt, StampMode::countdown);
    return NoteSnapshot::Line(std::move(text), stamp);
}

// Builds the instant from local time on a fixed day, so a typed time of day means the same hour in
// whatever zone the test runs.
NoteSnapshot::Line clockLine(std::u16string text, int hour, int minute)
{
    std::tm local{};
    // Years count from 1900 and months from 0, so this is March 2024.
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = hour;
    local.tm_min = minute;
    // Leaves it to mktime() to find out whether daylight saving time applies on that day.
    local.tm_isdst = -1;
    const Instant instant = std::chrono::system_clock::from_time_t(std::mktime(&local));
    return NoteSnapshot::Line(std::move(text), LineStamp(std::nullopt, instant, StampMode::clock));
}

} // namespace

class GoToTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    std::unique_ptr<NoteWindow> makeWindow(const std::vector<NoteSnapshot::Line> &lines)
    {
        auto window =
            std::make_unique<NoteWindow>(std::make_unique<TimedNoteDocument>(time_.environment()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->document().session().editor().load(lines);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        // The tests send their shortcuts to the text view, so it takes the focus once the window
        // is active.
        window->document().session().editor().textView()->setFocus();
        return window;
    }

    static NoteEditorController &editorOf(const NoteWindow &window)
    {
        return window.document().session().editor();
    }

private slots:
    void goesToTheLineTyped()
    {
        // After loading, the caret is in the last line, which is why the dialog starts at 3 below.
        const auto window = makeWindow(
            {countdownLine(u"one", 10), countdownLine(u"two", 9), countdownLine(u"three", 8)});
        QVERIFY(window);
        QTest::keySequence(editorOf(*window).textView(), QKeySequence(Qt::CTRL | Qt::Key_L));
        GoToLineDialog *dialog = window->goToLineDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->lineField()->maximum(), 3);
        QCOMPARE(dialog->lineField()->value(), 3); // the caret's line
        dialog->lineField()->setValue(2);
        dialog->accept();
        // The dialog counts lines from 1 and the editor from 0. "two" begins at position 4, after
        // "one" and its line break.
        QCOMPARE(editorOf(*window).caretLine(), 1);
        QCOMPARE(editorOf(*window).textView()->textCursor().position(), 4);
    }

    void goesToTheFirstLineStampedAtOrAfter_data()
    {
        QTest::addColumn<bool>("clock");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("line");
        // Countdown: 0 unstamped, 1 at 30:00, 2 at 26:00, 3 unstamped, 4 at 24:00, 5 at 10:00.
        QTest::newRow("countdown between stamps") << false << "25:00" << 4;
        QTest::newRow("countdown on a stamp") << false << "26:00" << 2;
        QTest::newRow("countdown before every stamp") << false << "45:00" << 1;
        // With no stamp that late, the last stamped line is taken instead.
        QTest::newRow("countdown after every stamp") << false << "2:00" << 5;
        // A bare number is read as minutes here: at 29:00 the stamp of 30:00 is already past, and
        // 26:00 is the next.
        QTest::newRow("countdown in minutes") << false << "29" << 2;
        // Time of day: 0 at 10:00, 1 at 10:10, 2 unstamped, 3 at 10:20.
        QTest::newRow("time of day between stamps") << true << "10:15" << 3;
        QTest::newRow("time of day before every stamp") << true << "7:00" << 0;
        QTest::newRow("time of day after every stamp") << true << "18:30" << 3;
    }

    void goesToTheFirstLineStampedAtOrAfter()
    {
        QFETCH(bool, clock);
        QFETCH(QString, typed);
        QFETCH(int, line);
        const std::vector<NoteSnapshot::Line> lines =
            clock
                ? std::vector{clockLine(u"a", 10, 0), clockLine(u"b", 10, 10),
                              NoteSnapshot::Line(u"c", std::nullopt), clockLine(u"d", 10, 20)}
                : std::vector{countdownLine(u"a", std::nullopt), countdownLine(u"b", 1800),
                              countdownLine(u"c", 1560),         countdownLine(u"d", std::nullopt),
                              countdownLine(u"e", 1440),         countdownLine(u"f", 600)};
        const auto window = makeWindow(lines);
        QVERIFY(window);
        // The stamp mode decides whether the typed time is read as time left or as time of day, so
        // it is set before the dialog opens.
        editorOf(*window).setStampMode(clock ? StampMode::clock : StampMode::countdown);
        QTest::keySequence(editorOf(*window).textView(),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
        GoToTimeDialog *dialog = window->goToTimeDialog();
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(dialog->timeField(), typed);
        QTest::keyClick(dialog->timeField(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(editorOf(*window).caretLine(), line);
    }

    void unreadableTimeOrNoStampsGoNowhere()
    {
        // The second line does have a stamp, but it holds only a time of day. The countdown search
        // must not accept it.
        const auto window = makeWindow({countdownLine(u"a", std::nullopt),
                                        NoteSnapshot::Line(u"b", clockLine(u"", 9, 0).stamp)});
        QVERIFY(window);
        GoToTimeDialog *dialog = window->goToTimeDialog();
        dialog->ask();
        auto *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::keyClicks(dialog->timeField(), QStringLiteral("25:7x"));
        QVERIFY(!ok->isEnabled());
        dialog->timeField()->setText(QStringLiteral("25:00"));
        QVERIFY(ok->isEnabled());
        // The time can be read but leads nowhere, so accepting keeps the dialog open with a
        // message instead of closing it.
        dialog->accept();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("No line of this note has a countdown stamp."));
        // The caret is still in the last line, where loading left it.
        QCOMPARE(editorOf(*window).caretLine(), 1);
    }
};

TAVRINOL_TEST_MAIN(GoToTest)
#include "GoToTest.moc"
