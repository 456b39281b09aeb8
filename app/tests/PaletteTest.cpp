// Tests that secondary texts stay readable on a light and on a dark desktop palette, whether or
// not the platform theme set the palette's placeholder colour sensibly.
#include "AppTesting.h"
#include "DesktopPalettes.h"
#include "DurationEditor.h"
#include "NoteWindow.h"
#include "SecondaryText.h"
#include "StampClock.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"
#include "TimerClock.h"

#include <QLabel>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

using tavrinol::tools::darkPalette;
using tavrinol::tools::lightPalette;

class PaletteTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;
    QPalette original_;

private slots:
    void initTestCase() { original_ = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(original_); }

    void secondaryTextsAreReadable_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("switched"); // the window opened with the other palette
        QTest::newRow("light") << lightPalette() << false;
        QTest::newRow("dark") << darkPalette() << false;
        QTest::newRow("light after dark") << lightPalette() << true;
        QTest::newRow("dark after light") << darkPalette() << true;
    }

    void secondaryTextsAreReadable()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, switched);
        const QColor window = palette.color(QPalette::Window);

        // Softer than the main text, yet readable.
        const QColor secondary = SecondaryText::colour(palette);
        const double contrast = SecondaryText::contrast(secondary, window);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        QVERIFY(contrast < SecondaryText::contrast(palette.color(QPalette::WindowText), window));

        QApplication::setPalette(
            switched ? (palette == darkPalette() ? lightPalette() : darkPalette()) : palette);
        NoteWindow note(std::make_unique<TimedNoteDocument>(time_.environment()));
        note.setAttribute(Qt::WA_DeleteOnClose, false);
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        TimerClock *clock = note.stampClock()->timerClock();
        clock->openDurationEditor();
        QVERIFY(clock->durationEditor());
        // The desktop may change its colours while the window is open.
        QApplication::setPalette(palette);

        struct Shown {
            QString what;
            QColor colour;
        };
        QList<Shown> shown = {{"idle timer clock", clock->palette().color(QPalette::ButtonText)}};
        for (const QLabel *label : note.noteStatusBar()->findChildren<QLabel *>())
            if (!label->text().isEmpty()) // not the notice, which shows nothing now
                shown.append({label->text(), label->palette().color(QPalette::WindowText)});
        for (const QLabel *label : clock->durationEditor()->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("The running timer")))
                shown.append({label->text(), label->palette().color(QPalette::WindowText)});
        // The clock, the bar's line and stamp texts, and the panel's caption.
        QCOMPARE(shown.size(), 4);
        for (const Shown &text : shown) {
            const double ratio = SecondaryText::contrast(text.colour, window);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(text.what + QStringLiteral(": ") + QString::number(ratio, 'f', 2)));
        }
    }
};

TAVRINOL_TEST_MAIN(PaletteTest)

#include "PaletteTest.moc"
