// Tests of working the window from the keyboard: the order focus takes through the controls,
// Timer → Set Duration…, mnemonics, the text's context menu and the toolbar's lack of one.
#include "AppTesting.h"
#include "NoteWindow.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QMenu>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;

class KeyboardAccessTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;

    std::unique_ptr<NoteWindow> makeWindow()
    {
        auto window =
            std::make_unique<NoteWindow>(std::make_unique<TimedNoteDocument>(time_.environment()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

private slots:
    // The toolbar cannot be hidden, so right-clicking it offers nothing (it offered a disabled,
    // checked "Note").
    void toolbarHasNoContextMenu()
    {
        auto window = makeWindow();
        std::unique_ptr<QMenu> menu(window->createPopupMenu());
        QCOMPARE(menu.get(), nullptr);
    }
};

TAVRINOL_TEST_MAIN(KeyboardAccessTest)

#include "KeyboardAccessTest.moc"
