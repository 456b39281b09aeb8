// NoteEditorController, changes to the stamps alone: shifting them, with its undo step.
#include "tavrinol/editor/NoteEditorController.h"

#include "DocumentEditTracker.h"
#include "StampChangeCommand.h"

#include "tavrinol/StampShift.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QTextCursor>

namespace tavrinol {

bool NoteEditorController::hasSelection() const
{
    return m_textView && m_textView->textCursor().hasSelection();
}

std::int64_t NoteEditorController::shiftStamps(double seconds)
{
    if (m_isLoading)
        return 0;
    const ParagraphIndex &paragraphs = m_bookkeeper.paragraphs();
    std::int64_t first = 0;
    std::int64_t last = m_bookkeeper.lineCount() - 1;
    if (hasSelection()) {
        const QTextCursor cursor = m_textView->textCursor();
        const std::int64_t end = notePosition(cursor.selectionEnd());
        first = paragraphs.index(notePosition(cursor.selectionStart()));
        last = paragraphs.index(end);
        // A selection that ends where a line begins does not reach into that line.
        if (last > first && paragraphs.range(last).location == end)
            --last;
    }

    LineStampTable table = m_bookkeeper.table();
    const std::int64_t moved = StampShift::apply(table, first, last - first + 1, seconds);
    if (moved == 0)
        return 0;
    settleOpenStep();
    std::shared_ptr<const StampBookkeeper> before = std::move(m_recordedState);
    if (!before)
        before = std::make_shared<const StampBookkeeper>(m_bookkeeper);
    m_bookkeeper.setTable(std::move(table));
    auto after = std::make_shared<const StampBookkeeper>(m_bookkeeper);
    m_recordedState = after;
    undoStack()->push(
        new StampChangeCommand(this, tr("Shift Stamps"), std::move(before), std::move(after)));
    // Shifted stamps may be wider (into overtime, past an hour).
    refreshGutter(true);
    updateCaretState();
    // No text edit describes it: those that journal the note's changes take the whole note.
    if (m_onEditCommitted)
        m_onEditCommitted(nullptr);
    if (m_onChange)
        m_onChange();
    return moved;
}

bool NoteEditorController::applyStampStep(const StampBookkeeper &bookkeeper)
{
    if (bookkeeper.lineCount() != m_bookkeeper.lineCount() ||
        bookkeeper.paragraphs().textLength() != m_tracker->currentText().length())
        return false;
    settleOpenStep();
    m_bookkeeper = bookkeeper;
    m_recordedState.reset();
    refreshGutter(true);
    updateCaretState();
    if (m_onEditCommitted)
        m_onEditCommitted(nullptr);
    if (m_onChange)
        m_onChange();
    return true;
}

} // namespace tavrinol
