// ShortcutsDialog: Help → Keyboard Shortcuts, made from the menus' own actions.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QMenuBar;
class QTreeWidget;

namespace tavrinol {

/// Lists every command of a window's menus with its keys, read from the very actions the menus
/// hold, so the list is always what the keys do; then the keys of the text that are no menu
/// command (soft line break). Not modal.
class ShortcutsDialog final : public QDialog {
    Q_OBJECT
public:
    /// One command: its menu, its title without mnemonics, its keys as the platform writes them
    /// (several joined by ", "; empty when it has none).
    struct Row {
        QString menu;
        QString command;
        QString keys;
        friend bool operator==(const Row &, const Row &) = default;
    };

    /// Every command of \a menuBar's menus in menu order (submenus made when opened, such as
    /// Open Recent, count as one command without keys), then the text's own keys.
    static QList<Row> rows(const QMenuBar &menuBar);

    /// The dialog listing rows(\a menuBar), as they are at that moment.
    explicit ShortcutsDialog(const QMenuBar &menuBar, QWidget *parent = nullptr);

    QTreeWidget *table() const { return m_table; }

private:
    QTreeWidget *m_table;
};

} // namespace tavrinol
