// ShortcutsDialog: Help → Keyboard Shortcuts, made from the menus' own actions.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QLineEdit;
class QMenuBar;
class QTreeWidget;

namespace tavrinol {

/// Lists every command of a window's menus with its keys, read from the very actions the menus
/// hold, so the list is always what the keys do; then the keys of the text that are no menu
/// command (soft line break). A filter field above the list keeps the rows whose command or keys
/// contain what is typed. Columns are as wide as their texts at any font, and the list scrolls
/// rather than cut a text short. Not modal.
class ShortcutsDialog final : public QDialog {
    Q_OBJECT
public:
    /// One command: its menu, its name without mnemonics, its keys as the platform writes them
    /// (several joined by ", "; empty when it has none).
    struct Row {
        QString menu;
        QString command;
        QString keys;
        friend bool operator==(const Row &, const Row &) = default;
    };

    /// Every command of \a menuBar's menus in menu order (submenus made when opened, such as
    /// Open Recent, count as one command without keys), then the text's own keys. A command is
    /// named by nameCommand() where it was given a name, else by its title. Keys beyond F12 are
    /// left out: they are the extra keys of a few old keyboards (F14 Undo, F16 Copy, F20 Cut),
    /// which the platform adds and keeps working, but which no one needs to be told.
    static QList<Row> rows(const QMenuBar &menuBar);

    /// Names \a action's row \a command, whatever title the item shows at the moment: for items
    /// whose title follows the state ("Undo Delete", "Pause Timer").
    static void nameCommand(QAction &action, const QString &command);

    /// The dialog listing rows(\a menuBar), as they are at that moment.
    explicit ShortcutsDialog(const QMenuBar &menuBar, QWidget *parent = nullptr);

    QTreeWidget *table() const { return m_table; }
    QLineEdit *filterField() const { return m_filter; }

    QSize sizeHint() const override;

private:
    void applyFilter(const QString &text);

    QLineEdit *m_filter;
    QTreeWidget *m_table;
};

} // namespace tavrinol
