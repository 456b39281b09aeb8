// FindBar: find as you type, next and previous with wrapping, the count, Replace and Replace All.
#include "FindBar.h"

#include "CommandShortcuts.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/NoteSearch.h"
#include "tavrinol/editor/SearchHighlighter.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrinol {

namespace {

// \a usual first (the menus show the first key), then the platform's own keys for \a key.
QList<QKeySequence> keysFor(QKeySequence::StandardKey key, const QKeySequence &usual)
{
    // A platform binding equal to the usual key is skipped, so Ctrl+F appears once even where it
    // is also the platform's own key for Find.
    QList<QKeySequence> keys{usual};
    for (const QKeySequence &platform : QKeySequence::keyBindings(key))
        if (!platform.isEmpty() && !keys.contains(platform))
            keys << platform;
    return keys;
}

// Notes up to this many units are counted at once when the bar opens (a few milliseconds).
constexpr std::int64_t immediateCountLength = 1 << 20;

} // namespace

// The highlighter's initializer dereferences m_search, so m_search has to be declared before
// m_highlighter in the class. Both are children of the bar and are deleted with it.
FindBar::FindBar(NoteEditorController &editor, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_search(new NoteSearch(editor, this)),
      m_highlighter(new SearchHighlighter(*m_search, editor.textView(), this))
{
    // The widgets must exist before matchesChanged is connected, because showCount() uses the
    // phrase field and the count label.
    buildWidgets();
    buildActions();
    connect(m_search, &NoteSearch::matchesChanged, this, &FindBar::showCount);
    hide();
}

FindBar::~FindBar() = default;

void FindBar::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);

    auto *findLabel = new QLabel(tr("&Find:"), this);
    m_phrase = new QLineEdit(this);
    m_phrase->setClearButtonEnabled(true);
    m_phrase->setAccessibleName(tr("Find"));
    findLabel->setBuddy(m_phrase);
    auto *previous = new QToolButton(this);
    previous->setArrowType(Qt::UpArrow);
    previous->setToolTip(tr("Find the previous match (Shift+F3)"));
    previous->setAccessibleName(tr("Previous match"));
    auto *next = new QToolButton(this);
    next->setArrowType(Qt::DownArrow);
    next->setToolTip(tr("Find the next match (F3)"));
    next->setAccessibleName(tr("Next match"));
    // The options, the count and the notice: beside the phrase when the bar is wide enough for
    // all of them, else on a row of their own (arrange()).
    m_status = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(m_status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    m_matchCase = new QCheckBox(tr("Match &case"), m_status);
    m_wholeWords = new QCheckBox(tr("&Whole words"), m_status);
    m_count = new QLabel(m_status);
    m_notice = new QLabel(m_status);
    m_notice->setForegroundRole(QPalette::PlaceholderText);
    statusLayout->addWidget(m_matchCase);
    statusLayout->addWidget(m_wholeWords);
    statusLayout->addWidget(m_count);
    statusLayout->addWidget(m_notice, 1);
    auto *closeButton = new QToolButton(this);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(tr("Close the find bar (Escape)"));
    closeButton->setAccessibleName(tr("Close"));

    m_findRow = new QHBoxLayout;
    m_findRow->addWidget(findLabel);
    m_findRow->addWidget(m_phrase, 1);
    m_findRow->addWidget(previous);
    m_findRow->addWidget(next);
    m_findRow->addWidget(closeButton);
    layout->addLayout(m_findRow);
    m_statusRow = new QHBoxLayout;
    layout->addLayout(m_statusRow);
    m_findLabel = findLabel;
    m_closeButton = closeButton;

    // The replacement, and its buttons beside it or, in a narrow bar, under it.
    m_replaceRow = new QWidget(this);
    m_replaceGrid = new QGridLayout(m_replaceRow);
    m_replaceGrid->setContentsMargins(0, 0, 0, 0);
    auto *replaceLabel = new QLabel(tr("Replace wit&h:"), m_replaceRow);
    m_replacement = new QLineEdit(m_replaceRow);
    m_replacement->setAccessibleName(tr("Replace with"));
    replaceLabel->setBuddy(m_replacement);
    m_replaceButtons = new QWidget(m_replaceRow);
    auto *buttons = new QHBoxLayout(m_replaceButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto *replaceButton = new QPushButton(tr("&Replace"), m_replaceButtons);
    auto *replaceAllButton = new QPushButton(tr("Replace &All"), m_replaceButtons);
    buttons->addWidget(replaceButton);
    buttons->addWidget(replaceAllButton);
    buttons->addStretch(1);
    m_replaceGrid->addWidget(replaceLabel, 0, 0);
    m_replaceGrid->addWidget(m_replacement, 0, 1);
    m_replaceGrid->setColumnStretch(1, 1);
    layout->addWidget(m_replaceRow);
    m_replaceLabel = replaceLabel;
    measure();

    // Tab goes from the phrase to its replacement, then to the buttons, then to the options,
    // so that "phrase, Tab, replacement" fills both fields as in other editors.
    QWidget *order[] = {m_phrase, m_replacement, replaceButton, replaceAllButton, previous,
                        next,     m_matchCase,   m_wholeWords,  closeButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_phrase->installEventFilter(this);
    m_replacement->installEventFilter(this);
    connect(m_phrase, &QLineEdit::textEdited, this, &FindBar::searchAsTyped);
    // A phrase set by open() counts too; only typing moves the selection.
    connect(m_phrase, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    connect(m_matchCase, &QCheckBox::toggled, this, &FindBar::searchAsTyped);
    connect(m_wholeWords, &QCheckBox::toggled, this, &FindBar::searchAsTyped);
    connect(previous, &QToolButton::clicked, this, [this] { findAgain(false); });
    connect(next, &QToolButton::clicked, this, [this] { findAgain(true); });
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    connect(replaceButton, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindBar::replaceAll);
    // Escape closes the bar from any of its parts (the check boxes and buttons too).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close);
}

void FindBar::buildActions()
{
    m_findAction = new QAction(tr("&Find…"), this);
    m_findAction->setShortcuts(keysFor(QKeySequence::Find, QKeySequence(Qt::CTRL | Qt::Key_F)));
    connect(m_findAction, &QAction::triggered, this, [this] { open(false); });
    m_findNextAction = new QAction(tr("Find Ne&xt"), this);
    m_findNextAction->setShortcuts(keysFor(QKeySequence::FindNext, QKeySequence(Qt::Key_F3)));
    connect(m_findNextAction, &QAction::triggered, this, [this] { findAgain(true); });
    m_findPreviousAction = new QAction(tr("Find Pre&vious"), this);
    m_findPreviousAction->setShortcuts(
        keysFor(QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)));
    connect(m_findPreviousAction, &QAction::triggered, this, [this] { findAgain(false); });
    m_replaceAction = new QAction(tr("R&eplace…"), this);
    QList<QKeySequence> replaceKeys = CommandShortcuts::replace();
    for (const QKeySequence &platform : QKeySequence::keyBindings(QKeySequence::Replace))
        if (!platform.isEmpty() && !replaceKeys.contains(platform))
            replaceKeys << platform;
    m_replaceAction->setShortcuts(replaceKeys);
    connect(m_replaceAction, &QAction::triggered, this, [this] { open(true); });
}

void FindBar::open(bool replacing)
{
    TimedTextView *view = m_editor.textView();
    if (view) {
        // Note positions: a long line may be shown in pieces (NoteEditorController).
        const QTextCursor cursor = view->textCursor();
        m_origin = m_editor.notePosition(cursor.selectionStart());
        const std::int64_t end = m_editor.notePosition(cursor.selectionEnd());
        const QString selected =
            QString::fromStdU16String(m_editor.text().copy({m_origin, end - m_origin}));
        // A selection across lines is no phrase.
        if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) &&
            !selected.contains(QChar::LineSeparator))
            m_phrase->setText(selected);
    }
    m_replaceRow->setVisible(replacing);
    show();
    // The bar stopped following the note when it closed: count the phrase in today's text.
    if (m_search->matcher().phrase() != m_phrase->text())
        queryChanged();
    // A note of usual size is counted before the bar shows its count; a very large one in
    // slices, saying "found…" meanwhile.
    if (m_editor.text().length() <= immediateCountLength)
        m_search->completeNow();
    m_current = selectedMatch();
    showCount();
    m_highlighter->setEnabled(true);
    m_phrase->selectAll();
    m_phrase->setFocus(Qt::ShortcutFocusReason);
    if (replacing && !m_phrase->text().isEmpty() && view && view->textCursor().hasSelection())
        m_replacement->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::close()
{
    // The phrase stays in its field when the bar closes; only the search's query is emptied.
    // findAgain() and replaceOne() compare the two and set the query again when they differ.
    m_highlighter->setEnabled(false);
    // Nothing shows the count now; Find Next and Previous search from the caret without it.
    m_search->setQuery(QString(), {});
    hide();
    m_notice->clear();
    if (TimedTextView *view = m_editor.textView())
        view->setFocus(Qt::OtherFocusReason);
}

void FindBar::queryChanged()
{
    m_search->setQuery(m_phrase->text(),
                       SearchOptions{m_matchCase->isChecked(), m_wholeWords->isChecked()});
}

void FindBar::searchAsTyped()
{
    queryChanged();
    m_notice->clear();
    if (m_phrase->text().isEmpty()) {
        m_current.reset();
        showCount();
        return;
    }
    bool wrapped = false;
    const std::optional<TextRange> match = m_search->next(m_origin, &wrapped);
    if (match) {
        select(*match);
    } else if (TimedTextView *view = m_editor.textView()) {
        // Nothing found: the caret goes back to where the search began.
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(static_cast<int>(m_editor.documentPosition(m_origin)));
        view->setTextCursor(cursor);
        m_current.reset();
    }
    // From the very end of the note (where a note opens with its caret) the search begins at
    // the top: nothing was passed over, so there is nothing to say.
    if (wrapped && m_origin < m_editor.text().length())
        m_notice->setText(tr("Continued from the top"));
    showCount();
}

void FindBar::findAgain(bool forward)
{
    // Find Next with nothing to look for opens the bar instead.
    if (m_phrase->text().isEmpty()) {
        open(false);
        return;
    }
    // Differs after close(), which empties the query and keeps the field's text, so F3 still works
    // with the bar hidden.
    if (m_search->matcher().phrase() != m_phrase->text())
        queryChanged();
    TimedTextView *view = m_editor.textView();
    if (!view)
        return;
    const QTextCursor cursor = view->textCursor();
    bool wrapped = false;
    // Forward starts at the selection's end and backward at its start, so the selected match is
    // not found again: with 10 to 13 selected, next looks from 13 and previous from 10.
    const std::optional<TextRange> match =
        forward ? m_search->next(m_editor.notePosition(cursor.selectionEnd()), &wrapped)
                : m_search->previous(m_editor.notePosition(cursor.selectionStart()), &wrapped);
    m_notice->clear();
    if (!match) {
        m_current.reset();
        showCount();
        QApplication::beep();
        return;
    }
    select(*match);
    // Typing more of the phrase later continues from this match, not from where the bar was
    // opened.
    m_origin = match->location;
    if (wrapped)
        m_notice->setText(forward ? tr("Continued from the top") : tr("Continued from the bottom"));
    showCount();
}

void FindBar::select(TextRange match)
{
    m_current = match;
    TimedTextView *view = m_editor.textView();
    if (!view)
        return;
    QTextCursor cursor(view->document());
    // The match is in note positions, while the cursor needs document positions, so both ends are
    // converted. The start is set first as the anchor; the second call keeps it and moves the
    // caret to the end.
    cursor.setPosition(static_cast<int>(m_editor.documentPosition(match.location)));
    cursor.setPosition(static_cast<int>(m_editor.documentPosition(match.end())),
                       QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

std::optional<TextRange> FindBar::selectedMatch() const
{
    TimedTextView *view = m_editor.textView();
    if (!view || m_phrase->text().isEmpty())
        return std::nullopt;
    // Reads the view's present selection and not m_current, so a match the user selected by hand
    // counts, and one the caret has left does not.
    const QTextCursor cursor = view->textCursor();
    const std::int64_t start = m_editor.notePosition(cursor.selectionStart());
    const TextRange selection{start, m_editor.notePosition(cursor.selectionEnd()) - start};
    // The matcher decides whether the selected text is a match under the current phrase and
    // options.
    if (!m_search->matcher().matches(m_editor.text(), selection))
        return std::nullopt;
    return selection;
}

void FindBar::replaceOne()
{
    if (m_phrase->text().isEmpty())
        return;
    if (m_search->matcher().phrase() != m_phrase->text())
        queryChanged();
    // Replaces only when a match is selected. Otherwise the press just moves to the next match,
    // and the following press replaces it, so the user sees what will change.
    if (const std::optional<TextRange> match = selectedMatch()) {
        m_editor.replace(*match, m_replacement->text().toStdU16String());
        // The origin moves behind the inserted text: a match at 10 replaced by five characters
        // gives 15. A later search as typed then does not begin inside the replacement.
        m_origin = match->location + m_replacement->text().size();
    }
    findAgain(true);
}

void FindBar::replaceAll()
{
    if (m_phrase->text().isEmpty())
        return;
    queryChanged();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_search->completeNow();
    const std::vector<TextRange> matches = m_search->matches();
    QApplication::restoreOverrideCursor();
    const bool removing = m_replacement->text().isEmpty();
    // An empty replacement deletes text: say how much before doing it (a Tab that did not reach
    // the replacement field is how it happens by mistake).
    if (removing && !matches.empty() && !confirmRemoval(static_cast<qint64>(matches.size())))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::int64_t count =
        m_editor.replaceAll(matches, m_replacement->text().toStdU16String(), tr("Replace All"));
    QApplication::restoreOverrideCursor();
    m_current.reset();
    showCount();
    if (removing)
        m_notice->setText(count == 0   ? QString()
                          : count == 1 ? tr("Removed 1 match")
                                       : tr("Removed %1 matches").arg(count));
    else
        m_notice->setText(count == 0   ? QString()
                          : count == 1 ? tr("Replaced 1 match")
                                       : tr("Replaced %1 matches").arg(count));
    if (count == 0)
        QApplication::beep();
}

bool FindBar::confirmRemoval(qint64 count)
{
    const QString question =
        count == 1 ? tr("Remove the 1 match of “%1”?").arg(m_phrase->text())
                   : tr("Remove all %1 matches of “%2”?").arg(count).arg(m_phrase->text());
    QMessageBox box(QMessageBox::Question, tr("Replace All"), question, QMessageBox::Cancel, this);
    box.setInformativeText(tr("The replacement is empty, so every match is deleted. One Undo "
                              "brings them back."));
    QPushButton *remove =
        box.addButton(count == 1 ? tr("&Remove 1 Match") : tr("&Remove %1 Matches").arg(count),
                      QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == remove;
}

void FindBar::showCount()
{
    // Also runs on each matchesChanged, so the label follows a search in progress.
    const QString phrase = m_phrase->text();
    if (phrase.isEmpty()) {
        m_count->clear();
        return;
    }
    const auto total = static_cast<qlonglong>(m_search->matchCount());
    // While the search runs the total is only what has been found so far, so no "3 of 10" is
    // offered yet.
    if (!m_search->isComplete()) {
        m_count->setText(tr("%1 found…").arg(total));
        return;
    }
    if (total == 0) {
        m_count->setText(tr("No matches"));
        return;
    }
    const std::optional<TextRange> current = selectedMatch();
    // indexOf() counts from 0 and the label from 1, so index 2 of 10 reads "3 of 10". If the
    // selection is no match, the label falls back to the plain total.
    const std::optional<std::int64_t> index = current ? m_search->indexOf(*current) : std::nullopt;
    if (index)
        m_count->setText(tr("%1 of %2").arg(*index + 1).arg(total));
    else
        m_count->setText(total == 1 ? tr("1 match") : tr("%1 matches").arg(total));
}

void FindBar::measure()
{
    const QFontMetrics metrics = fontMetrics();
    // A phrase of a few words stays readable at any font.
    const int field = metrics.averageCharWidth() * 18;
    m_phrase->setMinimumWidth(field);
    m_replacement->setMinimumWidth(field);
    // Half an em between a label and its field, whatever the style's spacing.
    const int gap =
        std::max(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), metrics.height() / 2);
    m_findRow->setSpacing(gap);
    m_replaceGrid->setHorizontalSpacing(gap);
    // Both fields start at one edge.
    const int labels =
        std::max(m_findLabel->sizeHint().width(), m_replaceLabel->sizeHint().width());
    m_findLabel->setMinimumWidth(labels);
    m_replaceLabel->setMinimumWidth(labels);
    m_count->setMinimumWidth(metrics.horizontalAdvance(tr("999999 of 999999")));
    // Room for the longest notice, so that none is cut short beside the phrase.
    m_noticeWidth = 0;
    for (const QString &notice :
         {tr("Continued from the top"), tr("Continued from the bottom"),
          tr("Replaced %1 matches").arg(99999), tr("Removed %1 matches").arg(99999)})
        m_noticeWidth = std::max(m_noticeWidth, metrics.horizontalAdvance(notice));
    m_oneRow.reset();
    m_buttonsBeside.reset();
    arrange();
}

void FindBar::arrange()
{
    // Beside the phrase only when the field keeps its usable width with everything else whole.
    const int spacing = m_findRow->spacing();
    const QMargins margins = layout()->contentsMargins();
    const int findRow = m_findLabel->minimumWidth() + m_phrase->minimumWidth() +
                        2 * m_closeButton->sizeHint().width() + m_closeButton->sizeHint().width() +
                        4 * spacing;
    const int status = m_matchCase->sizeHint().width() + m_wholeWords->sizeHint().width() +
                       m_count->minimumWidth() + m_noticeWidth + 4 * spacing;
    const int inside = width() - margins.left() - margins.right();
    const bool buttonsBeside = inside >= m_findLabel->minimumWidth() + m_phrase->minimumWidth() +
                                             m_replaceButtons->sizeHint().width() + 2 * spacing;
    if (m_buttonsBeside != buttonsBeside) {
        m_buttonsBeside = buttonsBeside;
        m_replaceGrid->removeWidget(m_replaceButtons);
        if (buttonsBeside)
            m_replaceGrid->addWidget(m_replaceButtons, 0, 2);
        else
            m_replaceGrid->addWidget(m_replaceButtons, 1, 1);
    }
    const bool oneRow = inside >= findRow + status;
    if (m_oneRow == oneRow)
        return;
    m_oneRow = oneRow;
    if (oneRow) {
        m_statusRow->removeWidget(m_status);
        m_findRow->insertWidget(m_findRow->count() - 1, m_status);
    } else {
        m_findRow->removeWidget(m_status);
        m_statusRow->addWidget(m_status);
    }
    // On its own row the notice may take several lines, broken between words; beside the
    // phrase it has room for the longest one.
    m_notice->setWordWrap(!oneRow);
    m_notice->setMinimumWidth(oneRow ? m_noticeWidth : 0);
}

void FindBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void FindBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measure();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Shift and the keypad flag are masked out, so keypad Enter and Shift+Return pass the
        // test. With Ctrl, Alt or Meta the key goes on to the field.
        if (isReturn && (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
            const bool forward = !(key->modifiers() & Qt::ShiftModifier);
            // Return replaces only in the replacement field. Shift+Return searches backward from
            // either field, and plain Return in the phrase field searches forward.
            if (watched == m_replacement && forward)
                replaceOne();
            else
                findAgain(forward);
            // Marks the key as handled, so the line edit does not receive it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrinol
