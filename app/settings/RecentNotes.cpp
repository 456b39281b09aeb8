// RecentNotes: the list in the settings file and the Open Recent menu made from it.
#include "RecentNotes.h"

#include "Settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <functional>

namespace tavrinol {

namespace {

// Keeps a list of file paths under one settings key and builds a menu from it. No copy is held in
// memory: the list is read from the file for each use, changed, and written back through store(),
// which syncs before it emits changed(). A menu that has been filled does not follow that signal
// by itself; fillMenu() has to run again to show the new list.
const QString key = QStringLiteral("recent/notes");

} // namespace

RecentNotes &RecentNotes::shared()
{
    static RecentNotes notes;
    return notes;
}

QStringList RecentNotes::paths() const
{
    QStringList paths = Settings::open()->value(key).toStringList();
    // A blank entry in the file can read as a list with one empty string, which would become a
    // nameless menu item in place of "No Recent Notes".
    paths.removeAll(QString());
    return paths.mid(0, capacity);
}

void RecentNotes::store(const QStringList &paths)
{
    const std::unique_ptr<QSettings> settings = Settings::open();
    settings->setValue(key, paths);
    settings->sync();
    Q_EMIT changed();
}

void RecentNotes::add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = this->paths();
    // Saving the note at the top again changes nothing: writing the settings file anyway would
    // flush it to disk on the GUI thread after every save.
    if (!paths.isEmpty() && paths.first() == absolute)
        return;
    paths.removeAll(absolute);
    paths.prepend(absolute);
    store(paths.mid(0, capacity));
}

void RecentNotes::remove(const QString &path)
{
    QStringList paths = this->paths();
    // A path that is not listed causes no write and no signal.
    if (paths.removeAll(QFileInfo(path).absoluteFilePath()) > 0)
        store(paths);
}

void RecentNotes::clear()
{
    store({});
}

void RecentNotes::fillMenu(QMenu *menu, const std::function<void(const QString &)> &open)
{
    menu->clear();
    const QStringList paths = this->paths();
    if (paths.isEmpty()) {
        menu->addAction(tr("No Recent Notes"))->setEnabled(false);
        return;
    }
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QString title = names[i];
        // Two notes of the same name are told apart by their folders.
        if (names.count(names[i]) > 1)
            title += QStringLiteral(" — ") +
                     QDir::toNativeSeparators(QFileInfo(paths[i]).absolutePath());
        // A single "&" in a menu title marks the shortcut letter, so "R&D.md" would lose its "&"
        // on screen. This must happen before the number is added, whose own "&" is meant as a
        // mark.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first item gets "&1 " and the tenth "1&0 ", so the keys 1 to 9 and 0 choose them.
        // The capacity of ten keeps a second "1&0 " from appearing.
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("1&0 ");
        QAction *action = menu->addAction(number + title);
        action->setToolTip(QDir::toNativeSeparators(paths[i]));
        action->setStatusTip(action->toolTip());
        const QString path = paths[i];
        QObject::connect(action, &QAction::triggered, menu, [open, path] { open(path); });
    }
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    QObject::connect(menu->addAction(tr("&Clear List")), &QAction::triggered, this,
                     [this] { clear(); });
}

} // namespace tavrinol
