// ActionsPanel: View → Actions and Decisions, a dock listing the note's action items and decisions.
#pragma once

#include <tavrinol/NoteActions.h>

#include <QDockWidget>
#include <QTimer>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrinol {

class NoteEditorController;

/// A dock beside the text: the note's open actions, then the done ones, then its decisions, each
/// with its stamp as the gutter shows it. Clicking one (or Enter) puts the caret on its line, so
/// Play from Here plays from there. The list follows the note once typing pauses for refreshDelay
/// while the dock is shown; hidden, it costs nothing. "Copy List" puts the list on the clipboard as
/// Markdown, as `--export actions` prints it, and so does Copy with Timestamps while the list has
/// the keyboard focus.
class ActionsPanel final : public QDockWidget {
    Q_OBJECT
public:
    /// How long after the last change the list is made again, in milliseconds.
    static constexpr int refreshDelay = 400;

    /// A hidden dock for \a editor, which must outlive it.
    ActionsPanel(NoteEditorController &editor, QWidget *parent);

    QTreeWidget *list() const { return m_list; }
    QPushButton *copyButton() const { return m_copy; }
    /// Makes the list again from the note as it is now (after changes it waits refreshDelay).
    void refresh();
    /// Puts the note's actions and decisions on the clipboard as Markdown; beeps when it has none.
    void copyList();
    /// When the keyboard focus is in the shown panel, copies the list (copyList()) and returns
    /// true; otherwise false, and nothing happens.
    bool copyListIfFocused();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The note's marked lines; their line numbers go to \a numbers when given.
    std::vector<NoteSnapshot::Line> markedLines(std::vector<std::int64_t> *numbers) const;
    std::vector<NoteActions::Item> markedItems() const;
    void open(QTreeWidgetItem *item);

    NoteEditorController &m_editor;
    QTreeWidget *m_list;
    QPushButton *m_copy;
    QTimer m_refresh;
    bool m_sized = false;
};

} // namespace tavrinol
