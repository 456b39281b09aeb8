// PaletteScreenshot: shows a note in a real window with a light or a dark desktop palette and
// grabs the screen, for the pictures in docs/. Run by app/tools/palette-screenshots on a virtual
// X display; not a test.   PaletteScreenshot light|dark NOTE.md OUTPUT.png
#include "DesktopPalettes.h"
#include "DialogPrompts.h"
#include "DocumentManager.h"
#include "NoteEnvironment.h"
#include "NoteSession.h"
#include "NoteWindow.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4 ||
        (arguments[1] != QLatin1String("light") && arguments[1] != QLatin1String("dark"))) {
        std::fputs("usage: PaletteScreenshot light|dark NOTE.md OUTPUT.png\n", stderr);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Tavrinol"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(arguments[1] == QLatin1String("dark")
                                 ? tavrinol::tools::darkPalette()
                                 : tavrinol::tools::lightPalette());

    tavrinol::DialogPrompts prompts;
    tavrinol::DocumentManager documents(prompts, tavrinol::NoteEnvironment::system());
    tavrinol::NoteWindow *window = documents.openFile(arguments[2]);
    if (!window)
        return 1;
    window->move(0, 0);
    // The caret on the third line, so the gutter and the status bar show a caret stamp.
    tavrinol::TimedTextView *text = window->document().session().editor().textView();
    text->setTextCursor(QTextCursor(text->document()->findBlockByNumber(2)));

    int status = 1;
    QTimer::singleShot(1500, &application, [&] {
        const QPixmap screen = window->screen()->grabWindow(0);
        status = screen.save(arguments[3]) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
