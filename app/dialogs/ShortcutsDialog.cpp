// ShortcutsDialog: walks the menu bar's actions into a table of commands and keys.
#include "ShortcutsDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrinol {

namespace {

// The dynamic property that holds a command's name for the list.
constexpr const char *commandProperty = "tavrinolCommandName";

// "&Save" reads "Save", "Cu&t" "Cut", "R&&D" "R&D".
QString withoutMnemonic(QString title)
{
    // The doubled ampersands are parked as a control character first, so the removal that follows
    // takes only the mnemonic marks: "R&&D" becomes "R\x01D", loses nothing, and ends as "R&D".
    // With the removal first it would end as "RD".
    title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return title;
}

// F13 and above exist on a few old keyboards only.
bool isPlatformOnly(const QKeySequence &key)
{
    // A sequence of several chords is kept whatever keys it holds, and the check also makes sure
    // there is a first chord to read below.
    if (key.count() != 1)
        return false;
    const Qt::Key code = key[0].key();
    return code >= Qt::Key_F13 && code <= Qt::Key_F35;
}

// An action may carry several sequences, and each is filtered by itself: one with Ctrl+Z and F14
// lists only Ctrl+Z, and one with F14 alone gives an empty string, as an action without keys does.
QString keysOf(const QAction *action)
{
    QStringList keys;
    for (const QKeySequence &key : action->shortcuts())
        if (!key.isEmpty() && !isPlatformOnly(key))
            keys << key.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

QString commandOf(const QAction *action)
{
    // The property is invalid only when no name was set, so a name set as an empty string still
    // wins over the title.
    const QVariant name = action->property(commandProperty);
    return name.isValid() ? name.toString() : withoutMnemonic(action->text());
}

} // namespace

void ShortcutsDialog::nameCommand(QAction &action, const QString &command)
{
    // The name is kept on the action itself, so it outlasts changes of the title. rows() reads it
    // when it runs, so a name given after the dialog is built does not reach that dialog's list.
    action.setProperty(commandProperty, command);
}

QList<ShortcutsDialog::Row> ShortcutsDialog::rows(const QMenuBar &menuBar)
{
    QList<Row> result;
    for (const QAction *top : menuBar.actions()) {
        const QMenu *menu = top->menu();
        if (!menu)
            continue;
        const QString menuTitle = withoutMnemonic(top->text());
        for (const QAction *action : menu->actions()) {
            // Disabled actions stay in the list, as their keys belong to them even when they
            // cannot be used at the moment.
            if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
                continue;
            // A submenu is one row with empty keys, and its own entries are not walked.
            result.append(
                {menuTitle, commandOf(action), action->menu() ? QString() : keysOf(action)});
        }
    }
    // These keys belong to no menu action that could be read, so they are written out here. Coming
    // last under one title, they form a group of their own in the table.
    const QString text = QObject::tr("In the text");
    result.append({text, QObject::tr("Soft line break (the line keeps one stamp)"),
                   QKeySequence(Qt::SHIFT | Qt::Key_Return).toString(QKeySequence::NativeText) +
                       QStringLiteral(", ") +
                       QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)});
    return result;
}

ShortcutsDialog::ShortcutsDialog(const QMenuBar &menuBar, QWidget *parent)
    : QDialog(parent), m_filter(new QLineEdit(this)), m_table(new QTreeWidget(this))
{
    setWindowTitle(tr("Keyboard Shortcuts"));
    m_filter->setPlaceholderText(tr("Filter by command or key"));
    m_filter->setAccessibleName(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, &ShortcutsDialog::applyFilter);

    m_table->setColumnCount(2);
    m_table->setHeaderLabels({tr("Command"), tr("Shortcut")});
    m_table->setRootIsDecorated(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    // Every text whole: the columns take their texts' widths (at any font, as the header
    // measures again when the font changes) and the list scrolls sideways when the dialog is
    // narrower.
    m_table->setTextElideMode(Qt::ElideNone);
    m_table->header()->setStretchLastSection(false);
    m_table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QTreeWidgetItem *group = nullptr;
    // The rows are read once, here. A new group starts whenever the menu title differs from the
    // group before, which relies on rows() giving each menu's rows in one run: File, File, Edit
    // makes two groups.
    for (const Row &row : rows(menuBar)) {
        if (!group || group->text(0) != row.menu) {
            group = new QTreeWidgetItem(m_table, {row.menu});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            // Spanning is a setting of the view, so it works only on an item already in the tree;
            // the constructor above put it there.
            group->setFirstColumnSpanned(true);
        }
        new QTreeWidgetItem(group, {row.command, row.keys});
    }
    m_table->expandAll();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    // Done last, because sizeHint() measures the filled table and the finished layout.
    resize(sizeHint());
}

QSize ShortcutsDialog::sizeHint() const
{
    // Wide enough for both columns and a vertical scroll bar, as high as a long list needs,
    // within the screen.
    m_table->header()->resizeSections(QHeaderView::ResizeToContents);
    const int columns = m_table->header()->length();
    // Room for the scroll bar is counted even when none is shown, so that its appearance does not
    // take width from the columns.
    const int frame = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    QSize wanted(columns + frame + margins.left() + margins.right(),
                 m_table->fontMetrics().height() * 30);
    // The order of the two bounds matters: the size first grows to what the layout asks for and is
    // then cut to the screen, so the screen has the last word. Without any screen it stays uncut.
    wanted = wanted.expandedTo(QDialog::sizeHint());
    if (const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(shown->availableGeometry().size());
    return wanted;
}

void ShortcutsDialog::applyFilter(const QString &text)
{
    const QString wanted = text.trimmed();
    for (int g = 0; g < m_table->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_table->topLevelItem(g);
        // Only the command and key columns are matched, not the menu title. A group stays as long
        // as one of its rows does: with "save" typed, a menu without a matching command disappears
        // along with its heading.
        bool anyShown = false;
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem *row = group->child(c);
            const bool shown = wanted.isEmpty() ||
                               row->text(0).contains(wanted, Qt::CaseInsensitive) ||
                               row->text(1).contains(wanted, Qt::CaseInsensitive);
            row->setHidden(!shown);
            anyShown = anyShown || shown;
        }
        group->setHidden(!anyShown);
    }
}

} // namespace tavrinol
