// DetailActions: the six stamp-detail commands (four field check items, two presets) of one editor.
#include "DetailActions.h"

#include "tavrinol/StampFormat.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QAction>
#include <QMenu>

namespace tavrinol {

// Keeps six checkable actions and one editor's format in step, with the editor holding the only
// copy of the state. A user's choice writes a format to the editor, and formatChanged brings it
// back through showFormat(), which sets the marks. The constructor creates all six actions before
// its first showFormat(), which dereferences each.
DetailActions::DetailActions(NoteEditorController &editor, QObject *parent)
    : QObject(parent), editor_(editor)
{
    const auto addFlag = [this](bool StampFormat::*flag) {
        auto *action = new QAction(this);
        action->setCheckable(true);
        // Listens to triggered, not toggled: setChecked() in showFormat() emits only toggled, so
        // refreshing the marks never writes a format back.
        connect(action, &QAction::triggered, this, [this, flag](bool checked) {
            StampFormat format = editor_.format();
            format.*flag = checked;
            editor_.setFormat(format);
        });
        return action;
    };
    hours_ = addFlag(&StampFormat::hours);
    minutes_ = addFlag(&StampFormat::minutes);
    seconds_ = addFlag(&StampFormat::seconds);
    tenths_ = addFlag(&StampFormat::subseconds);
    // A preset is checked while the format is the preset's; choosing it again leaves it checked.
    const auto addPreset = [this](StampFormat format) {
        auto *action = new QAction(this);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, format] {
            editor_.setFormat(format);
            // Qt has already flipped the mark, so re-choosing the current preset would leave it
            // unchecked if no formatChanged followed.
            showFormat();
        });
        return action;
    };
    exact_ = addPreset(StampFormat::exact);
    minutesOnly_ = addPreset(StampFormat::minutesOnly);

    connect(&editor_, &NoteEditorController::formatChanged, this, [this] { showFormat(); });
    showFormat();
}

void DetailActions::addTo(QMenu &menu, Presets presets) const
{
    // The menu does not take ownership; the actions stay children of this object.
    menu.addActions({hours_, minutes_, seconds_, tenths_});
    if (presets == Presets::separated)
        menu.addSeparator();
    menu.addActions({exact_, minutesOnly_});
}

void DetailActions::showFormat()
{
    const StampFormat format = editor_.format();
    hours_->setChecked(format.hours);
    minutes_->setChecked(format.minutes);
    seconds_->setChecked(format.seconds);
    tenths_->setChecked(format.subseconds);
    tenths_->setEnabled(format.seconds);
    // Compares whole formats, so flipping single fields can check a preset too.
    exact_->setChecked(format == StampFormat::exact);
    minutesOnly_->setChecked(format == StampFormat::minutesOnly);
}

} // namespace tavrinol
