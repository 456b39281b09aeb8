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
/// Markdown, as `--export actions` prints it.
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<NoteActions::Item> markedItems() const;
    void open(QTreeWidgetItem *item);

    NoteEditorController &m_editor;
    QTreeWidget *m_list;
    QPushButton *m_copy;
    QTimer m_refresh;
    bool m_sized = false;
};

} // namespace tavrinol
