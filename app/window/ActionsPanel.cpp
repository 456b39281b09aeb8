// ActionsPanel: View → Actions and Decisions, a dock listing the note's action items and decisions.
#include "ActionsPanel.h"

#include "tavrinol/ParagraphIndex.h"
#include "tavrinol/SoftLineBreak.h"
#include "tavrinol/StampFormatter.h"
#include "tavrinol/TextSource.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrinol {

namespace {

// Lists the note's marked lines in a two-column tree and takes a click on a row back to its line
// in the text. One scan, markedLines(), feeds both the tree (through markedItems() and refresh())
// and the clipboard (copyList()), so a copy is made from the note itself and not from the rows
// shown. Text changes reach refresh() through the m_refresh timer, while a finished load, a new
// stamp format and showing the dock call it directly. A hidden dock ignores the editor's signals
// and catches up in showEvent(). Each item row carries its line number under lineRole, which
// open() reads.
constexpr int lineRole = Qt::UserRole;

// Makes a bold heading row for refresh(). It gets no lineRole data, so clicking it moves no caret.
// The item is created inside the list because spanning and expanding have no effect on an item
// that is not yet in a tree.
QTreeWidgetItem *group(QTreeWidget *list, const QString &title)
{
    auto *item = new QTreeWidgetItem(list, {title});
    item->setFlags(Qt::ItemIsEnabled);
    item->setFirstColumnSpanned(true);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    item->setExpanded(true);
    return item;
}

} // namespace

ActionsPanel::ActionsPanel(NoteEditorController &editor, QWidget *parent)
    : QDockWidget(tr("Actions and Decisions"), parent), m_editor(editor), m_list(new QTreeWidget),
      m_copy(new QPushButton(tr("&Copy List")))
{
    // QMainWindow's saveState() and restoreState() know a dock by its object name, so a layout
    // saved under one name is not applied to a dock with another.
    setObjectName(QStringLiteral("actionsPanel"));
    toggleViewAction()->setText(tr("Actions and &Decisions"));
    // Docked beside the text, moved or closed; its title buttons named in the program's words
    // (Qt's own are not translated with it).
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (button->objectName() == QLatin1String("qt_dockwidget_closebutton")) {
            button->setAccessibleName(tr("Close"));
            button->setAccessibleDescription(tr("Closes the list of actions and decisions"));
            button->setToolTip(tr("Close the list of actions and decisions"));
        } else if (button->objectName() == QLatin1String("qt_dockwidget_floatbutton")) {
            button->setAccessibleName(tr("Float"));
            button->setAccessibleDescription(tr("Undocks and re-attaches the list"));
        }
    }
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("Item"), tr("Stamp")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->setAccessibleName(tr("Actions and decisions"));
    m_list->setUniformRowHeights(true);
    // The list and the button were created without a parent; adding them to this layout makes them
    // children of content, which then owns them.
    layout->addWidget(m_list, 1);
    m_copy->setToolTip(tr("Copy the actions and decisions as a Markdown list"));
    layout->addWidget(m_copy, 0, Qt::AlignRight);
    setWidget(content);
    hide();

    // Each start() begins the wait again, so a run of changes gives one refresh: with changes at
    // 0, 300 and 600 ms, the list is made again at 1000 ms.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(refreshDelay);
    connect(&m_refresh, &QTimer::timeout, this, [this] { refresh(); });
    connect(&m_editor, &NoteEditorController::noteTextChange, this, [this] {
        // Made again once typing pauses: on a long note a refresh takes a frame or so (14 ms for
        // 200,000 lines with 4,000 items), which no key should wait for.
        if (isVisible())
            m_refresh.start();
    });
    connect(&m_editor, &NoteEditorController::loadFinished, this, [this] {
        if (isVisible())
            refresh();
    });
    // The stamp column is text written in the editor's format, so a new format needs the rows made
    // again though the note is unchanged.
    connect(&m_editor, &NoteEditorController::formatChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { open(item); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { open(item); });
    connect(m_copy, &QPushButton::clicked, this, [this] { copyList(); });
}

void ActionsPanel::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // The first time it opens, the list takes a third of the window, so its items can be read.
    if (!m_sized && !isFloating()) {
        // Set only when the dock is shown docked, so a first showing as a floating window leaves
        // the sizing for later. Afterwards the width the user chose is kept.
        m_sized = true;
        // A window 1200 wide gives the list 400; one 700 wide would give 233, so the minimum of
        // 280 applies.
        if (auto *window = qobject_cast<QMainWindow *>(parentWidget()))
            window->resizeDocks({this}, {std::max(280, window->width() / 3)}, Qt::Horizontal);
    }
    // Changes made while the dock was hidden started no timer, so the rows may be out of date by
    // now.
    refresh();
}

std::vector<NoteSnapshot::Line> ActionsPanel::markedLines(std::vector<std::int64_t> *numbers) const
{
    // Only the start of each line is read: a mark is at most 14 units, and its first 6 units
    // (which a string holds without allocating) tell whether there may be one. Only marked lines
    // are copied whole, so a long note is not copied for each refresh.
    const ParagraphIndex &paragraphs = m_editor.paragraphs();
    const TextSource &text = m_editor.text();
    std::vector<NoteSnapshot::Line> marked;
    for (std::int64_t line = 0; line < paragraphs.count(); ++line) {
        const TextRange range = paragraphs.range(line);
        // Too short to hold even "- [x]", so the line is skipped before any of its text is copied.
        if (range.length < 5)
            continue;
        const std::u16string head =
            text.copy({range.location, std::min<std::int64_t>(range.length, 6)});
        // Only a cheap first test: a line such as "- [link]" passes it too, and markOf() on the
        // whole text decides below.
        if (!head.starts_with(u"- [") && !head.starts_with(u"**Deci"))
            continue;
        NoteSnapshot::Line found(text.copy(range), m_editor.stamp(line));
        if (NoteActions::markOf(found.text) == LineMark::none)
            continue;
        marked.push_back(std::move(found));
        // Pushed together with the line, so entry i of numbers is the note's line number of entry
        // i of marked.
        if (numbers)
            numbers->push_back(line);
    }
    return marked;
}

std::vector<NoteActions::Item> ActionsPanel::markedItems() const
{
    std::vector<std::int64_t> numbers;
    std::vector<NoteActions::Item> items = NoteActions::items(markedLines(&numbers));
    for (NoteActions::Item &item : items)
        item.line = numbers[static_cast<std::size_t>(item.line)];
    return items;
}

void ActionsPanel::refresh()
{
    // A direct call does the work of a refresh still waiting, so that one is dropped.
    m_refresh.stop();
    const std::vector<NoteActions::Item> items = markedItems();
    const StampFormat format = m_editor.format();
    m_list->clear();
    QTreeWidgetItem *actions = nullptr;
    QTreeWidgetItem *decisions = nullptr;
    for (const NoteActions::Item &found : items) {
        const bool decision = found.mark == LineMark::decision;
        QTreeWidgetItem *parent = decision ? decisions : actions;
        // A heading is made when its first item turns up, so a note without decisions shows no
        // empty "Decisions". The inner assignment stores it in whichever pointer matches, for the
        // items that follow.
        if (!parent)
            parent = (decision ? decisions : actions) =
                group(m_list, decision ? tr("Decisions") : tr("Actions"));
        QString text = QString::fromStdU16String(found.text);
        // Rows share one height, so an item with a soft line break is shown on a single line.
        text.replace(QChar(softLineBreak), QLatin1Char(' '));
        auto *item = new QTreeWidgetItem(parent, {text});
        // Without a check state a row has no box, which is how decisions differ from actions.
        if (!decision)
            item->setCheckState(0,
                                found.mark == LineMark::doneAction ? Qt::Checked : Qt::Unchecked);
        // The box shows the state; ticking is Toggle Done, in the note.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (found.stamp && !format.isEmpty())
            item->setText(1,
                          QString::fromStdU16String(StampFormatter::string(*found.stamp, format)));
        item->setData(0, lineRole, static_cast<qlonglong>(found.line));
        item->setToolTip(0, text);
    }
    m_copy->setEnabled(!items.empty());
    // This row has no lineRole data either, so clicking it does nothing.
    if (items.empty()) {
        auto *none = new QTreeWidgetItem(m_list, {tr("No actions or decisions yet")});
        none->setFlags(Qt::ItemIsEnabled);
        none->setFirstColumnSpanned(true);
        none->setForeground(0, palette().brush(QPalette::PlaceholderText));
    }
}

void ActionsPanel::copyList()
{
    const std::u16string list = NoteActions::markdown(markedLines(nullptr), m_editor.format());
    // The button is disabled for an empty list, but copyListIfFocused() comes here without it.
    if (list.empty()) {
        QApplication::beep();
        return;
    }
    QApplication::clipboard()->setText(QString::fromStdU16String(list));
}

bool ActionsPanel::copyListIfFocused()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!isVisible() || !focus || !isAncestorOf(focus))
        return false;
    // True is returned even when copyList() only beeped: with the focus in the panel, the command
    // has been dealt with here.
    copyList();
    return true;
}

void ActionsPanel::open(QTreeWidgetItem *item)
{
    // Headings and the "none yet" row give an invalid QVariant, as does a null item, and the caret
    // stays where it is.
    const QVariant line = item ? item->data(0, lineRole) : QVariant();
    if (line.isValid())
        m_editor.moveCaretToLine(line.toLongLong());
}

} // namespace tavrinol
