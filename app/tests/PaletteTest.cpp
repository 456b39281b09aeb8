// Tests that secondary texts stay readable on a light and on a dark desktop palette, whether or
// not the platform theme set the palette's placeholder colour sensibly.
#include "AppTesting.h"
#include "DurationEditor.h"
#include "NoteWindow.h"
#include "SecondaryText.h"
#include "StampClock.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"
#include "TimerClock.h"

#include <QLabel>
#include <QStyle>
#include <QStyleFactory>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

namespace {

// The colours of a light desktop: Fusion's own palette, whose placeholder text is faint.
QPalette lightPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// The colours of a dark colour scheme as KDE's platform theme hands them over: the placeholder
// text left nearly black.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2a, 0x2e, 0x32);
    const QColor text(0xfc, 0xfc, 0xfc);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Button, QColor(0x31, 0x36, 0x3b));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Base, QColor(0x1b, 0x1e, 0x20));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x16, 0x18, 0x1a));
    }
    return palette;
}

} // namespace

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
