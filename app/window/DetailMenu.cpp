// DetailMenu: the status bar's pull-down that chooses which fields the stamps show.
#include "DetailMenu.h"

#include "ControlTexts.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QMenu>
#include <QStyle>

namespace tavrinol {

DetailMenu::DetailMenu(NoteEditorController &editor, QWidget *parent)
    : QToolButton(parent), editor_(editor)
{
    setAccessibleName(tr("Stamp detail"));
    // Framed, with the style's menu arrow, so it reads as a menu before the pointer is on it.
    setAutoRaise(false);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *menu = new QMenu(this);
    const auto addFlag = [this, menu](const QString &title) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this] { writeFlags(); });
        return action;
    };
    hours_ = addFlag(tr("Hours"));
    minutes_ = addFlag(tr("Minutes"));
    seconds_ = addFlag(tr("Seconds"));
    tenths_ = addFlag(tr("Tenths"));
    menu->addSeparator();
    exact_ = menu->addAction(tr("Exact Time"));
    connect(exact_, &QAction::triggered, this, [this] { editor_.setFormat(StampFormat::exact); });
    minutesOnly_ = menu->addAction(tr("Minutes Only"));
    connect(minutesOnly_, &QAction::triggered, this,
            [this] { editor_.setFormat(StampFormat::minutesOnly); });
    setMenu(menu);

    connect(&editor_, &NoteEditorController::formatChanged, this, [this] { showFormat(); });
    showFormat();
}

QSize DetailMenu::sizeHint() const
{
    // The style draws the arrow inside the button, over a short label such as "m".
    QSize size = QToolButton::sizeHint();
    size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
    return size;
}

void DetailMenu::showFormat()
{
    const StampFormat format = editor_.format();
    setText(ControlTexts::detailLabel(format));
    setAccessibleDescription(ControlTexts::detailDescription(format));
    hours_->setChecked(format.hours);
    minutes_->setChecked(format.minutes);
    seconds_->setChecked(format.seconds);
    tenths_->setChecked(format.subseconds);
    // Tenths belong to the seconds: without them the flag keeps its value but cannot be changed.
    tenths_->setEnabled(format.seconds);
}

void DetailMenu::writeFlags()
{
    editor_.setFormat(StampFormat(hours_->isChecked(), minutes_->isChecked(), seconds_->isChecked(),
                                  tenths_->isChecked()));
}

} // namespace tavrinol
