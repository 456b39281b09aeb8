// StampChangeCommand: one undo step for a change to the stamps alone.
#include "StampChangeCommand.h"

#include "tavrinol/editor/NoteEditorController.h"

namespace tavrinol {

// Swaps the controller's stamps between two snapshots by handing one to applyStampStep(); if the
// controller is gone or that call returns false, the step marks itself obsolete, which makes
// QUndoStack delete it.
StampChangeCommand::StampChangeCommand(NoteEditorController *controller, const QString &title,
                                       std::shared_ptr<const StampBookkeeper> before,
                                       std::shared_ptr<const StampBookkeeper> after)
    : m_controller(controller), m_before(std::move(before)), m_after(std::move(after))
{
    setText(title);
}

void StampChangeCommand::undo()
{
    if (!m_controller || !m_controller->applyStampStep(*m_before))
        setObsolete(true);
}

void StampChangeCommand::redo()
{
    // QUndoStack::push() calls redo() at once, so that first call only clears the flag.
    if (m_alreadyDone) {
        m_alreadyDone = false;
        return;
    }
    if (!m_controller || !m_controller->applyStampStep(*m_after))
        setObsolete(true);
}

} // namespace tavrinol
