// DetailMenu: the status bar's pull-down that chooses which fields the stamps show.
#include "DetailMenu.h"

#include "ControlTexts.h"
#include "DetailActions.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QAction>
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
    actions_ = new DetailActions(editor_, this);
    actions_->hours()->setText(tr("Hours"));
    actions_->minutes()->setText(tr("Minutes"));
    actions_->seconds()->setText(tr("Seconds"));
    actions_->tenths()->setText(tr("Tenths"));
    actions_->exact()->setText(tr("Exact Time"));
    actions_->minutesOnly()->setText(tr("Minutes Only"));
    actions_->addTo(*menu, DetailActions::Presets::separated);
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
}

} // namespace tavrinol
