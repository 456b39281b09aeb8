// FindInNotesDialog: Edit → Find in Notes…, a phrase searched in every note of a folder.
#include "FindInNotesDialog.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrinol {

namespace {

// Searches a folder of notes for a phrase and fills a list with the hits while the search is still
// going on. find() checks the fields, clears what the last search left and starts m_search, whose
// signals bring batches of hits to addHits(), batches of unreadable notes to addSkipped() and a
// closing summary to finish(). A hit's row carries its note's path and line as item data, which
// open() reads back to emit openRequested. The counters and m_skippedGroup belong to one search,
// so they have to be reset together with the list.
enum Column { noteColumn, lineColumn, stampColumn, textColumn };
// Both roles are stored on the note column of hit rows. The rows for skipped notes do not have
// them, and open() relies on that to tell the two kinds apart.
constexpr int pathRole = Qt::UserRole;
constexpr int noteLineRole = Qt::UserRole + 1;

// The text of a hit's line as one row shows it: soft breaks and carriage returns as spaces, and
// a long line cut around its first match so the match is in view.
QString rowText(const NoteSearchHit &hit)
{
    QString text = QString::fromStdU16String(hit.text);
    // Each replacement swaps one character for one, so the match location taken below still fits
    // the changed text.
    text.replace(QChar(0x2028), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    constexpr qsizetype context = 60;
    // A hit without matches is treated as one at the start of the line, so front() is not called
    // on an empty list.
    const qsizetype start = hit.matches.empty() ? 0 : hit.matches.front().location;
    // A first match at 100 cuts the text at 70, which leaves 30 characters of context before it. A
    // match at 60 or less keeps the line's beginning.
    if (start > context)
        text = QStringLiteral("…") + text.mid(start - context / 2);
    // Measured after the cut at the front, so a row holds at most 240 characters of the line, plus
    // an ellipsis at either end.
    if (text.size() > 4 * context)
        text = text.left(4 * context) + QStringLiteral("…");
    return text.trimmed();
}

// One has its own wording; other counts, zero included, use the plural with the number written as
// the default locale does. The result is a fragment that showProgress() and finish() put into
// longer sentences.
QString hitsText(int count)
{
    return count == 1 ? FindInNotesDialog::tr("1 hit")
                      : FindInNotesDialog::tr("%1 hits").arg(QLocale().toString(count));
}

QString notesText(int count)
{
    return count == 1 ? FindInNotesDialog::tr("1 note")
                      : FindInNotesDialog::tr("%1 notes").arg(QLocale().toString(count));
}

} // namespace

// Builds the widgets and wires them once for all searches. Nothing is searched until find() is
// called.
FindInNotesDialog::FindInNotesDialog(const QString &folder, QWidget *parent)
    : QDialog(parent), m_phrase(new QLineEdit(this)),
      m_matchCase(new QCheckBox(tr("Match &case"), this)),
      m_wholeWords(new QCheckBox(tr("&Whole words"), this)), m_folder(new QLineEdit(this)),
      m_findButton(new QPushButton(tr("&Find"), this)),
      m_stopButton(new QPushButton(tr("&Stop"), this)), m_hits(new QTreeWidget(this)),
      m_status(new QLabel(this))
{
    setWindowTitle(tr("Find in Notes"));
    m_phrase->setPlaceholderText(tr("Word or phrase"));
    m_phrase->setClearButtonEnabled(true);
    m_folder->setText(QDir::toNativeSeparators(
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         : folder));
    auto *choose = new QPushButton(tr("C&hoose…"), this);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });

    auto *form = new QFormLayout;
    form->addRow(tr("F&ind:"), m_phrase);
    auto *options = new QHBoxLayout;
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWords);
    options->addStretch();
    form->addRow(QString(), options);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(choose);
    // The row's field is a layout, for which the form cannot pick a buddy itself. Setting it by
    // hand makes the label's Alt key move the focus to the folder field.
    auto *folderLabel = new QLabel(tr("In f&older:"), this);
    folderLabel->setBuddy(m_folder);
    form->addRow(folderLabel, folderRow);

    m_hits->setColumnCount(4);
    m_hits->setHeaderLabels({tr("Note"), tr("Line"), tr("Stamp"), tr("Text")});
    m_hits->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them, which matters with many hits. It holds
    // only while rows have a single line of text, one reason why rowText() turns soft breaks into
    // spaces.
    m_hits->setUniformRowHeights(true);
    m_hits->setAllColumnsShowFocus(true);
    m_hits->setAccessibleName(tr("Hits"));
    m_hits->header()->setStretchLastSection(true);
    m_hits->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_hits->setColumnWidth(noteColumn, 200);
    m_hits->setColumnWidth(lineColumn, 60);
    m_hits->setColumnWidth(stampColumn, 150);
    // Enter on a row arrives as an activation and a plain click as itemClicked, so both lead to
    // open().
    connect(m_hits, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { open(item); });
    connect(m_hits, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { open(item); });

    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setAccessibleName(tr("Search status"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_findButton, QDialogButtonBox::ActionRole);
    // The reject role only affects where the button is placed: the box's rejected signal is not
    // connected here, so Stop ends the search and leaves the window open.
    buttons->addButton(m_stopButton, QDialogButtonBox::RejectRole);
    buttons->addButton(QDialogButtonBox::Close)->setAutoDefault(false);
    // No default button: Enter on a hit opens it, and must not start the search again.
    m_findButton->setAutoDefault(false);
    m_stopButton->setAutoDefault(false);
    // With no default button in the dialog, Return in a field does nothing by itself, so both
    // fields start the search explicitly.
    connect(m_phrase, &QLineEdit::returnPressed, this, [this] { find(); });
    connect(m_folder, &QLineEdit::returnPressed, this, [this] { find(); });
    m_stopButton->setEnabled(false);
    connect(m_findButton, &QPushButton::clicked, this, [this] { find(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stop(); });
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_hits, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(760, 480);

    connect(&m_search, &BackgroundNotesSearch::hitsFound, this,
            [this](const QList<NoteHit> &hits) { addHits(hits); });
    connect(&m_search, &BackgroundNotesSearch::notesSkipped, this,
            [this](const QList<SkippedNote> &skipped) { addSkipped(skipped); });
    connect(&m_search, &BackgroundNotesSearch::finished, this,
            [this](const NotesSearch::Summary &summary) { finish(summary); });
}

// The dialog is found again as a direct child of the window, so no pointer to it has to be kept
// and it is destroyed with its window. The note's path counts only when the dialog is made; later
// calls return the existing one with whatever folder its field holds.
FindInNotesDialog *FindInNotesDialog::of(QWidget *window, const QString &notePath)
{
    if (auto *dialog =
            window->findChild<FindInNotesDialog *>(QString(), Qt::FindDirectChildrenOnly))
        return dialog;
    const QString folder = notePath.isEmpty() ? QString() : QFileInfo(notePath).absolutePath();
    auto *dialog = new FindInNotesDialog(folder, window);
    dialog->setWindowFlag(Qt::Window);
    return dialog;
}

void FindInNotesDialog::showLine(NoteEditorController &editor, qint64 line)
{
    if (!editor.isLoading()) {
        editor.moveCaretToLine(line);
        return;
    }
    // The handler needs its own connection handle to disconnect itself, but the handle exists only
    // after connect() returns. Sharing it on the heap lets the lambda read it later. Without the
    // disconnect, each later load in this editor would move the caret to this line again.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&editor, &NoteEditorController::loadFinished, &editor, [&editor, line, connection] {
            QObject::disconnect(*connection);
            editor.moveCaretToLine(line);
        });
}

// With an empty phrase the field keeps its last text. It is selected either way, so typing
// replaces it and Return repeats the search.
void FindInNotesDialog::present(const QString &phrase)
{
    if (!phrase.isEmpty())
        m_phrase->setText(phrase);
    show();
    raise();
    activateWindow();
    m_phrase->setFocus();
    m_phrase->selectAll();
}

// Return in a field gets here even while a search is running and the Find button is disabled. The
// phrase is taken as typed, spaces included, whereas the folder is trimmed.
void FindInNotesDialog::find()
{
    const QString phrase = m_phrase->text();
    const QString folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    m_hits->clear();
    // Clearing the tree deleted the group item, so the pointer must be dropped too, or
    // addSkipped() would add rows to a deleted item.
    m_skippedGroup = nullptr;
    m_hitCount = 0;
    m_skippedCount = 0;
    m_notesWithHits.clear();
    if (phrase.isEmpty()) {
        // A search still running for the previous phrase must not go on filling the list that was
        // just cleared.
        m_search.cancel();
        m_status->setText(tr("Type a word or phrase to find."));
        return;
    }
    // This also catches an empty folder field, as an empty path is not a directory.
    if (!QFileInfo(folder).isDir()) {
        m_search.cancel();
        m_status->setText(tr("“%1” is not a folder.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // The buttons stay this way until finish() switches them back.
    m_findButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_status->setText(tr("Searching…"));
    m_search.start(folder, QString(),
                   {phrase, m_matchCase->isChecked(), m_wholeWords->isChecked()});
}

// Only requests the end. The buttons and the closing status text are left to finish().
void FindInNotesDialog::stop()
{
    m_search.cancel();
}

void FindInNotesDialog::hideEvent(QHideEvent *event)
{
    m_search.cancel();
    QDialog::hideEvent(event);
}

// Adds one batch of hits. The rows are built without a parent and handed to the tree in a single
// insertion, which then owns them.
void FindInNotesDialog::addHits(const QList<NoteHit> &hits)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(hits.size());
    for (const NoteHit &hit : hits) {
        auto *item = new QTreeWidgetItem;
        item->setText(noteColumn, hit.path);
        item->setToolTip(noteColumn, QDir::toNativeSeparators(hit.absolutePath));
        item->setText(lineColumn, QString::number(hit.line.fileLine));
        item->setTextAlignment(lineColumn, Qt::AlignRight | Qt::AlignVCenter);
        // Lines without a stamp leave the column blank.
        if (hit.line.stamp)
            item->setText(stampColumn, NotesSearch::stampText(*hit.line.stamp));
        item->setText(textColumn, rowText(hit.line));
        item->setData(noteColumn, pathRole, hit.absolutePath);
        item->setData(noteColumn, noteLineRole, static_cast<qlonglong>(hit.line.noteLine));
        items << item;
        // A set of paths, so a note with five hits, even spread over several batches, counts as
        // one note in the summary.
        m_notesWithHits.insert(hit.absolutePath);
    }
    m_hitCount += static_cast<int>(hits.size());
    // Hits go above the group of skipped notes, which stays last.
    const int at =
        m_skippedGroup ? m_hits->indexOfTopLevelItem(m_skippedGroup) : m_hits->topLevelItemCount();
    // With three hits listed and the group at index 3, two more hits go in at 3 and 4 and the
    // group moves to 5.
    m_hits->insertTopLevelItems(at, items);
    // Gives keyboard users a row to start from. NoUpdate makes it current without selecting it,
    // and a row the user has already moved to is left alone.
    if (m_hits->currentItem() == nullptr && m_hits->topLevelItemCount() > 0)
        m_hits->setCurrentItem(m_hits->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    showProgress();
}

void FindInNotesDialog::addSkipped(const QList<SkippedNote> &skipped)
{
    // The group is made with the first skipped note of a search. It is created inside the tree
    // because spanning the first column has no effect on an item outside a view.
    if (!m_skippedGroup) {
        m_skippedGroup = new QTreeWidgetItem(m_hits);
        m_skippedGroup->setFlags(Qt::ItemIsEnabled);
        m_skippedGroup->setFirstColumnSpanned(true);
        m_skippedGroup->setForeground(noteColumn, palette().brush(QPalette::PlaceholderText));
        // Shows the arrow that opens the group; without it the reasons below would be hard to
        // reach by mouse.
        m_hits->setRootIsDecorated(true);
    }
    for (const SkippedNote &skip : skipped) {
        auto *item = new QTreeWidgetItem(m_skippedGroup);
        item->setText(noteColumn, skip.path);
        item->setText(textColumn, skip.reason);
        item->setFlags(Qt::ItemIsEnabled);
    }
    m_skippedCount += static_cast<int>(skipped.size());
    m_skippedGroup->setText(noteColumn, tr("%1 skipped (cannot be read)").arg(m_skippedCount));
    showProgress();
}

void FindInNotesDialog::showProgress()
{
    m_status->setText(tr("Searching… %1").arg(hitsText(m_hitCount)));
}

void FindInNotesDialog::finish(const NotesSearch::Summary &summary)
{
    m_findButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    const int notes = static_cast<int>(m_notesWithHits.size());
    // No hits takes precedence over the limit. The parts below are then appended in order, for
    // example "3 hits in 2 notes (stopped); 40 notes searched, 1 skipped".
    QString text = m_hitCount == 0   ? tr("No hits")
                   : summary.limited ? tr("The first %1, in %2 (the search stopped there)")
                                           .arg(hitsText(m_hitCount), notesText(notes))
                                     : tr("%1 in %2").arg(hitsText(m_hitCount), notesText(notes));
    if (summary.cancelled)
        text = tr("%1 (stopped)").arg(text);
    text = tr("%1; %2 searched").arg(text, notesText(summary.notesSearched));
    if (m_skippedCount > 0)
        text = tr("%1, %2 skipped").arg(text, QLocale().toString(m_skippedCount));
    m_status->setText(text);
    // Emitted last, so a listener already sees the final status text and buttons.
    emit searchFinished();
}

void FindInNotesDialog::open(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The skipped group and its rows have no path stored, so clicking them does nothing.
    const QString path = item->data(noteColumn, pathRole).toString();
    if (!path.isEmpty())
        emit openRequested(path, item->data(noteColumn, noteLineRole).toLongLong());
}

void FindInNotesDialog::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Find in Notes in Folder"), QDir::fromNativeSeparators(m_folder->text()));
    // A cancelled chooser returns an empty string, which keeps the folder as it was. Choosing one
    // does not start a search.
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}

} // namespace tavrinol
