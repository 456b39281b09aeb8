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
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark") << darkPalette();
    }

    void secondaryTextsAreReadable()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        const QColor window = palette.color(QPalette::Window);

        // Softer than the main text, yet readable.
        const QColor secondary = SecondaryText::colour(palette);
        const double contrast = SecondaryText::contrast(secondary, window);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        QVERIFY(contrast < SecondaryText::contrast(palette.color(QPalette::WindowText), window));

        NoteWindow note(std::make_unique<TimedNoteDocument>(time_.environment()));
        note.setAttribute(Qt::WA_DeleteOnClose, false);
        TimerClock *clock = note.stampClock()->timerClock();
        clock->openDurationEditor();
        QVERIFY(clock->durationEditor());
        struct Shown {
            QString what;
            QColor colour;
        };
        QList<Shown> shown = {{"idle timer clock", clock->palette().color(QPalette::ButtonText)}};
        for (const QLabel *label : note.noteStatusBar()->findChildren<QLabel *>())
            shown.append({label->text(), label->palette().color(QPalette::WindowText)});
        for (const QLabel *label : clock->durationEditor()->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("The running timer")))
                shown.append({label->text(), label->palette().color(QPalette::WindowText)});
        // The clock, the bar's line, stamp and notice texts, and the panel's caption.
        QCOMPARE(shown.size(), 5);
        for (const Shown &text : shown) {
            const double ratio = SecondaryText::contrast(text.colour, window);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(text.what + QStringLiteral(": ") + QString::number(ratio, 'f', 2)));
        }
    }
};

TAVRINOL_TEST_MAIN(PaletteTest)

#include "PaletteTest.moc"
