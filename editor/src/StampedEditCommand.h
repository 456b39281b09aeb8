// StampedEditCommand: one undo step that puts back a text edit together with the stamps.
#pragma once

#include "TextChange.h"

#include "tavrinol/StampBookkeeper.h"

#include <QPointer>
#include <QUndoCommand>

#include <memory>

namespace tavrinol {

class NoteEditorController;

/// Stores an edit (position, removed and inserted text) and whole bookkeeper values from before
/// and after it (cheap: they share storage). Undo puts the removed text back and then the stamps
/// from before; redo the inserted text and the stamps from after. Typed characters merge into one
/// step until a line break is typed; so do runs of Backspace or Delete. The controller is held
/// weakly: once it is gone, or when the text no longer holds what the step expects (a stale step
/// on a stack the note has left), the step does nothing and is dropped.
///
/// The newest step may be open: its end state is the controller's bookkeeper itself, not yet
/// copied, so the keys of a typing run copy no state; the controller settles it (setEnd) before
/// the bookkeeper changes in any other way and before any undo.
class StampedEditCommand final : public QUndoCommand {
public:
    /// A step for \a edit, which has already happened; the first redo() (from QUndoStack::push)
    /// therefore does nothing. \a mergeable false keeps the step apart from typing runs.
    /// Consecutive steps may hold the same \a before and \a after objects: one step's end state is
    /// the next one's start. A null \a after makes the step the controller's open one.
    StampedEditCommand(NoteEditorController *controller, TextChange edit,
                       std::shared_ptr<const StampBookkeeper> before,
                       std::shared_ptr<const StampBookkeeper> after, bool mergeable);
    ~StampedEditCommand() override;
    StampedEditCommand(const StampedEditCommand &) = delete;
    StampedEditCommand &operator=(const StampedEditCommand &) = delete;

    /// Whether \a edit, following this step, would merge into it (as mergeWith() would merge it).
    bool continuesWith(const TextChange &edit, bool mergeable) const;
    /// Merges \a edit into this open step, for which continuesWith() holds; the end state stays
    /// the controller's.
    void extend(const TextChange &edit);
    /// Closes the open step with its end state.
    void setEnd(std::shared_ptr<const StampBookkeeper> after);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    enum class Kind { typing, deletion, other };
    static Kind kindOf(const TextChange &edit, bool mergeable);
    // The text of a run of this kind with \a edit merged in; false when it does not continue.
    bool append(const TextChange &edit);
    void markOpen();

    QPointer<NoteEditorController> m_controller;
    TextChange m_edit;
    std::shared_ptr<const StampBookkeeper> m_before;
    std::shared_ptr<const StampBookkeeper> m_after;
    Kind m_kind;
    bool m_alreadyDone = true;
};

} // namespace tavrinol
