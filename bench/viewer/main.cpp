// tavrinol-bare-viewer: reads one file as UTF-8 into a bare QPlainTextEdit and shows it. It is the
// least any Qt Widgets program must do to show a note, so bench/open-time measures Tavrinol
// against it.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: tavrinol-bare-viewer FILE\n";
        return 2;
    }
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "tavrinol-bare-viewer: cannot read " << arguments.at(1) << ": "
                            << file.errorString() << '\n';
        return 1;
    }

    QPlainTextEdit editor;
    editor.setPlainText(QString::fromUtf8(file.readAll()));
    file.close();
    // The same size as a new note window, so both programs lay out the same visible area.
    editor.resize(720, 520);
    editor.show();
    return QApplication::exec();
}
