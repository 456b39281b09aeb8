// WindowPlacement: saveGeometry()/restoreGeometry() under a key per screen.
#include "WindowPlacement.h"

#include "Settings.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace tavrinol {

QString WindowPlacement::keyFor(const QScreen *screen)
{
    if (!screen)
        return QStringLiteral("windows/default");
    const QSize size = screen->size();
    QString name = screen->name();
    // Settings keys use "/" for groups.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("windows/%1 %2x%3").arg(name).arg(size.width()).arg(size.height());
}

void WindowPlacement::save(const QWidget &window)
{
    const std::unique_ptr<QSettings> settings = Settings::open();
    settings->setValue(keyFor(window.screen()), window.saveGeometry());
    settings->sync();
}

bool WindowPlacement::restore(QWidget &window)
{
    const QByteArray geometry = Settings::open()->value(keyFor(window.screen())).toByteArray();
    if (geometry.isEmpty() || !window.restoreGeometry(geometry))
        return false;
    return true;
}

void WindowPlacement::stepAside(QWidget &window)
{
    // A second window would hide the first exactly: step it aside, as window managers cascade.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QWidget *other : QApplication::topLevelWidgets())
            if (other != &window && other->isVisible() && other->pos() == window.pos() &&
                other->metaObject() == window.metaObject()) {
                window.move(window.pos() + QPoint(24, 24));
                moved = true;
            }
    }
}

} // namespace tavrinol
