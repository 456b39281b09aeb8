// Tests of how a note window fits the desktop: its icon, notices that take no key, and no
// stray toolbar menu.
#include "AppTesting.h"
#include "DialogPrompts.h"
#include "NoteWindow.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QMenu>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

class WindowDesktopTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    std::unique_ptr<NoteWindow> makeWindow() { return time_.newWindow(); }

private slots:
    // The notice that a note reloaded by itself opens nothing: the next key goes into the text.
    void reloadNoticeKeepsTheKeys()
    {
        auto window = makeWindow();
        QVERIFY(testing::showWithTextFocused(*window));
        DialogPrompts dialogs;
        const QString message = QStringLiteral("“a.md” was changed by another program and has "
                                               "been reloaded.");
        dialogs.showNotice(window.get(), message);
        QApplication::processEvents();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(window->noteStatusBar()->noticeText(), message);
        TimedTextView *text = testing::editorOf(window.get()).textView();
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("k"));
        QCOMPARE(text->document()->toRawText(), QStringLiteral("k"));
    }

    // The window shows the program's icon even where the icon theme has none.
    void windowHasTheProgramIcon()
    {
        auto window = makeWindow();
        const QImage icon = window->windowIcon().pixmap(48, 48).toImage();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.pixelColor(24, 24).alpha() > 0);
    }

    // The toolbar cannot be hidden, so right-clicking it offers nothing (it offered a disabled,
    // checked "Note").
    void toolbarHasNoContextMenu()
    {
        auto window = makeWindow();
        std::unique_ptr<QMenu> menu(window->createPopupMenu());
        QCOMPARE(menu.get(), nullptr);
    }
};

TAVRINOL_TEST_MAIN(WindowDesktopTest)

#include "WindowDesktopTest.moc"
