// ShortcutsDialog: walks the menu bar's actions into a table of commands and keys.
#include "ShortcutsDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrinol {

namespace {

// "&Save" reads "Save", "Cu&t" "Cut", "R&&D" "R&D".
QString withoutMnemonic(QString title)
{
    // A doubled "&" is parked as the character U+0001 so that the removal of single ones cannot
    // touch it. "R&&D" becomes "R\x01D", passes the removal unchanged and ends as "R&D"; without
    // the detour it would end as "RD".
    title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return title;
}

// Keeps the action's own order of shortcuts and skips empty ones, so no stray comma appears; an
// action without keys gives an empty string.
QString keysOf(const QAction *action)
{
    QStringList keys;
    for (const QKeySequence &key : action->shortcuts())
        if (!key.isEmpty())
            keys << key.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

} // namespace

QList<ShortcutsDialog::Row> ShortcutsDialog::rows(const QMenuBar &menuBar)
{
    QList<Row> result;
    for (const QAction *top : menuBar.actions()) {
        // An entry of the bar that opens no menu has no title to group commands under, so it is
        // left out.
        const QMenu *menu = top->menu();
        if (!menu)
            continue;
        const QString menuTitle = withoutMnemonic(top->text());
        for (const QAction *action : menu->actions()) {
            // Disabled actions stay in the list, since their keys exist even when they cannot be
            // used at the moment.
            if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
                continue;
            result.append({menuTitle, withoutMnemonic(action->text()),
                           action->menu() ? QString() : keysOf(action)});
        }
    }
    // These keys are written out by hand, not read from an action, so a change to them has to be
    // made here too.
    const QString text = QObject::tr("In the text");
    result.append({text, QObject::tr("Soft line break (the line keeps one stamp)"),
                   QKeySequence(Qt::SHIFT | Qt::Key_Return).toString(QKeySequence::NativeText) +
                       QStringLiteral(", ") +
                       QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)});
    return result;
}

ShortcutsDialog::ShortcutsDialog(const QMenuBar &menuBar, QWidget *parent)
    : QDialog(parent), m_table(new QTreeWidget(this))
{
    setWindowTitle(tr("Keyboard Shortcuts"));
    m_table->setColumnCount(2);
    m_table->setHeaderLabels({tr("Command"), tr("Shortcut")});
    m_table->setRootIsDecorated(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    QTreeWidgetItem *group = nullptr;
    for (const Row &row : rows(menuBar)) {
        // Works because rows() delivers the commands of one menu in one run: the titles File,
        // File, Edit make two groups. Neighbouring menus with equal titles would share a group.
        if (!group || group->text(0) != row.menu) {
            group = new QTreeWidgetItem(m_table, {row.menu});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            // Spanning takes effect only for an item that is already in a tree, which the
            // constructor with m_table as parent ensures.
            group->setFirstColumnSpanned(true);
        }
        new QTreeWidgetItem(group, {row.command, row.keys});
    }
    // With the root decoration off, the groups show no arrow to open them, so they are opened
    // here.
    m_table->expandAll();
    m_table->setRootIsDecorated(false);
    m_table->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(520, 560);
}

} // namespace tavrinol
