// StampChangeCommand: one undo step for a change to the stamps alone (the text stays as it is).
#pragma once

#include "tavrinol/StampBookkeeper.h"

#include <QPointer>
#include <QUndoCommand>

#include <memory>

namespace tavrinol {

class NoteEditorController;

/// Holds whole bookkeeper values from before and after the change (they share storage). Undo
/// puts back the stamps from before, redo those from after. The controller is held weakly; once
/// it is gone, or when its text no longer has the lines the step was made for, the step does
/// nothing and is dropped.
class StampChangeCommand final : public QUndoCommand {
public:
    /// A step for a change that has already happened; the first redo() does nothing.
    StampChangeCommand(NoteEditorController *controller, const QString &title,
                       std::shared_ptr<const StampBookkeeper> before,
                       std::shared_ptr<const StampBookkeeper> after);

    void undo() override;
    void redo() override;

private:
    QPointer<NoteEditorController> m_controller;
    std::shared_ptr<const StampBookkeeper> m_before;
    std::shared_ptr<const StampBookkeeper> m_after;
    bool m_alreadyDone = true;
};

} // namespace tavrinol
