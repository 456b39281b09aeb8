// Tests of the editor's text font: the stamps grow with the text and stand on its baseline.
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QImage>
#include <QTest>

using namespace tavrinol;

namespace {

// The lowest row of \a image inside [left, right) that holds ink (a pixel clearly darker than
// \a background), or -1.
int lowestInk(const QImage &image, int left, int right, QColor background)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < qGray(background.rgb()) - 80)
                return y;
    return -1;
}

} // namespace

class TextFontTest : public QObject {
    Q_OBJECT

private slots:
    void stampsFollowTheTextFont_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("small") << 9;
        QTest::newRow("default") << 14;
        QTest::newRow("large") << 30;
        QTest::newRow("huge") << 48;
    }

    // Digits and "x" have no descenders: the bottom of their ink is the baseline.
    void stampsFollowTheTextFont()
    {
        QFETCH(int, pixels);
        NoteEditorController editor;
        QWidget *view = editor.editorView();
        view->resize(600, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        editor.load(
            {NoteSnapshot::Line(u"xxxxxxxx", LineStamp(1500, std::nullopt, StampMode::countdown))});
        QFont font = editor.textFont();
        font.setPixelSize(pixels);
        editor.setTextFont(font);
        QCOMPARE(editor.textView()->font().pixelSize(), pixels);
        QCOMPARE(editor.gutter()->stampFont(), NoteEditorController::stampFontFor(font));
        const qreal width = editor.gutter()->preferredWidth();
        QFont larger = font;
        larger.setPixelSize(pixels + 10);
        editor.setTextFont(larger);
        QVERIFY(editor.gutter()->preferredWidth() > width);
        editor.setTextFont(font);

        // Caret away from the text, so only the letters are ink on the text's side.
        editor.textView()->setCursorWidth(0);
        QTest::qWait(50);
        const QImage image = view->grab().toImage();
        const int gutterRight = editor.gutter()->width() - 2;
        const int textLeft = editor.gutter()->width() + 1;
        const QColor background = editor.textView()->palette().color(QPalette::Base);
        const int stampBaseline = lowestInk(image, 0, gutterRight, background);
        const int textBaseline = lowestInk(image, textLeft, image.width() - 30, background);
        QVERIFY(stampBaseline > 0);
        QVERIFY(textBaseline > 0);
        QVERIFY2(
            std::abs(stampBaseline - textBaseline) <= 1,
            qPrintable(QStringLiteral("stamp %1, text %2").arg(stampBaseline).arg(textBaseline)));
    }
};

QTEST_MAIN(TextFontTest)
#include "TextFontTest.moc"
