// StampedEditCommand: undo/redo of text and stamps in one step, with typing runs merged.
#include "StampedEditCommand.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QObject>

namespace tavrinol {

namespace {

// The edit is at most one character (a surrogate pair counts as one).
bool isSingleCharacter(const std::u16string &text)
{
    if (text.size() == 1)
        return true;
    return text.size() == 2 && QChar::isHighSurrogate(text[0]) && QChar::isLowSurrogate(text[1]);
}

bool endsWithLineBreak(const std::u16string &text)
{
    return !text.empty() && text.back() == u'\n';
}

} // namespace

// m_kind is computed from the member m_edit because the parameter has been moved from by then;
// this needs m_edit declared before m_kind.
StampedEditCommand::StampedEditCommand(NoteEditorController *controller, TextChange edit,
                                       std::shared_ptr<const StampBookkeeper> before,
                                       std::shared_ptr<const StampBookkeeper> after, bool mergeable)
    : m_controller(controller), m_edit(std::move(edit)), m_before(std::move(before)),
      m_after(std::move(after)), m_kind(kindOf(m_edit, mergeable))
{
    if (!m_after)
        markOpen();
    switch (m_kind) {
    case Kind::typing:
        setText(QObject::tr("Typing"));
        break;
    case Kind::deletion:
        setText(QObject::tr("Delete"));
        break;
    case Kind::other:
        setText(QObject::tr("Edit"));
        break;
    }
}

// Clears the controller's pointer only while it names this step; after a merge it already names
// the surviving step and must stay.
StampedEditCommand::~StampedEditCommand()
{
    if (m_controller && m_controller->m_openStep == this)
        m_controller->m_openStep = nullptr;
}

void StampedEditCommand::markOpen()
{
    if (m_controller)
        m_controller->m_openStep = this;
}

void StampedEditCommand::setEnd(std::shared_ptr<const StampBookkeeper> after)
{
    m_after = std::move(after);
}

StampedEditCommand::Kind StampedEditCommand::kindOf(const TextChange &edit, bool mergeable)
{
    if (!mergeable)
        return Kind::other;
    // A single inserted character counts as typing even when it replaced text: "x" typed over
    // "abc" can start a run but not join one, since append() wants nothing removed.
    if (isSingleCharacter(edit.inserted))
        return Kind::typing;
    if (edit.inserted.empty() && isSingleCharacter(edit.removed))
        return Kind::deletion;
    return Kind::other;
}

void StampedEditCommand::undo()
{
    // The edit reversed: the inserted text is what should stand at the position now, the removed
    // text its replacement.
    if (!m_controller || !m_controller->applyHistoryStep(m_edit.position, m_edit.inserted,
                                                         m_edit.removed, *m_before))
        setObsolete(true);
}

void StampedEditCommand::redo()
{
    if (m_alreadyDone) {
        m_alreadyDone = false;
        return;
    }
    // An open step has no end state to restore, so a null m_after drops it just as a failed call
    // does.
    if (!m_controller || !m_after ||
        !m_controller->applyHistoryStep(m_edit.position, m_edit.removed, m_edit.inserted, *m_after))
        setObsolete(true);
}

// QUndoStack tries mergeWith() only when both ids are equal and not -1, so typing never merges
// with deletion.
int StampedEditCommand::id() const
{
    switch (m_kind) {
    case Kind::typing:
        return 1;
    case Kind::deletion:
        return 2;
    case Kind::other:
        break;
    }
    return -1;
}

bool StampedEditCommand::continuesWith(const TextChange &edit, bool mergeable) const
{
    if (m_kind == Kind::other || kindOf(edit, mergeable) != m_kind)
        return false;
    if (m_kind == Kind::typing) {
        // A typed line break ends the run; the next character starts a new step.
        return !endsWithLineBreak(m_edit.inserted) && edit.removed.empty() &&
               edit.position == m_edit.position + m_edit.insertedLength();
    }
    return edit.position + edit.removedLength() == m_edit.position || // Backspace
           edit.position == m_edit.position;                          // Delete
}

bool StampedEditCommand::append(const TextChange &edit)
{
    if (m_kind == Kind::typing) {
        // With "ab" typed at 5, the next character must arrive at 5 + 2 = 7.
        if (endsWithLineBreak(m_edit.inserted) || !edit.removed.empty() ||
            edit.position != m_edit.position + m_edit.insertedLength())
            return false;
        m_edit.inserted += edit.inserted;
        return true;
    }
    if (m_kind != Kind::deletion)
        return false;
    // After "c" is deleted at 2, Backspace removes "b" at 1: 1 + 1 = 2, so the run becomes "bc" at
    // 1. Delete would instead remove "d" at 2, giving "cd" with the position unchanged.
    if (edit.position + edit.removedLength() == m_edit.position) { // Backspace
        m_edit.removed.insert(0, edit.removed);
        m_edit.position = edit.position;
    } else if (edit.position == m_edit.position) { // Delete
        m_edit.removed += edit.removed;
    } else {
        return false;
    }
    return true;
}

void StampedEditCommand::extend(const TextChange &edit)
{
    append(edit);
}

bool StampedEditCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const StampedEditCommand *>(other);
    // append() changes nothing when it returns false, so a refused merge leaves this step intact.
    if (next->m_controller != m_controller || !append(next->m_edit))
        return false;
    // m_before stays, so one undo returns to the start of the run.
    m_after = next->m_after;
    // The newer step was open; this one takes its place before the stack deletes it.
    if (!m_after)
        markOpen();
    return true;
}

} // namespace tavrinol
