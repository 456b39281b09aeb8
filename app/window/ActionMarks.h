// ActionMarks: Mark as Action, Mark as Decision and Toggle Done, the Edit menu's keys for them.
#pragma once

#include <tavrinol/NoteActions.h>

#include <QCoreApplication>
#include <QList>
#include <QObject>

class QAction;

namespace tavrinol {

class NoteEditorController;

/// The three commands that mark lines of the note: each acts on the caret's line, or on every
/// line the selection touches, and changes only the marks at the lines' starts, as one undo step
/// through the editor's own edit path, so every line keeps its stamp. A command with nothing to
/// change (Toggle Done without an action item) beeps.
class ActionMarks final : public QObject {
    Q_OBJECT
public:
    /// The commands for \a editor, which must outlive them.
    ActionMarks(NoteEditorController &editor, QObject *parent);

    QAction *markAsActionAction() const { return m_markAsAction; }
    QAction *markAsDecisionAction() const { return m_markAsDecision; }
    QAction *toggleDoneAction() const { return m_toggleDone; }
    QList<QAction *> actions() const { return {m_markAsAction, m_markAsDecision, m_toggleDone}; }

    /// Applies \a toggle (NoteActions::markAsAction and the like) to the lines the caret or the
    /// selection touches; the step is named \a stepName. False when nothing changed.
    bool apply(NoteActions::MarkEdit (*toggle)(const std::vector<NoteActions::MarkedLine> &),
               const QString &stepName);

private:
    NoteEditorController &m_editor;
    QAction *m_markAsAction;
    QAction *m_markAsDecision;
    QAction *m_toggleDone;
};

} // namespace tavrinol
