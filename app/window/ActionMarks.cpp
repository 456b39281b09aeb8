// ActionMarks: Mark as Action, Mark as Decision and Toggle Done, the Edit menu's keys for them.
#include "ActionMarks.h"

#include "CommandShortcuts.h"

#include "tavrinol/ParagraphIndex.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QApplication>

namespace tavrinol {

ActionMarks::ActionMarks(NoteEditorController &editor, QObject *parent)
    : QObject(parent), m_editor(editor), m_markAsAction(new QAction(tr("&Mark as Action"), this)),
      m_markAsDecision(new QAction(tr("Mark as &Decision"), this)),
      m_toggleDone(new QAction(tr("To&ggle Done"), this))
{
    m_markAsAction->setShortcut(CommandShortcuts::markAsAction());
    m_markAsDecision->setShortcut(CommandShortcuts::markAsDecision());
    m_toggleDone->setShortcut(CommandShortcuts::toggleDone());
    connect(m_markAsAction, &QAction::triggered, this,
            [this] { apply(&NoteActions::markAsAction, tr("Mark as Action")); });
    connect(m_markAsDecision, &QAction::triggered, this,
            [this] { apply(&NoteActions::markAsDecision, tr("Mark as Decision")); });
    connect(m_toggleDone, &QAction::triggered, this,
            [this] { apply(&NoteActions::toggleDone, tr("Toggle Done")); });
}

bool ActionMarks::apply(
    NoteActions::MarkEdit (*toggle)(const std::vector<NoteActions::MarkedLine> &),
    const QString &stepName)
{
    TimedTextView *view = m_editor.textView();
    if (!view || view->isReadOnly() || m_editor.isLoading()) {
        QApplication::beep();
        return false;
    }
    const ParagraphIndex &paragraphs = m_editor.paragraphs();
    const QTextCursor cursor = view->textCursor();
    const std::int64_t end = m_editor.notePosition(cursor.selectionEnd());
    const std::int64_t first = paragraphs.index(m_editor.notePosition(cursor.selectionStart()));
    std::int64_t last = paragraphs.index(end);
    // A selection that ends where a line begins does not reach into that line.
    if (last > first && paragraphs.range(last).location == end)
        --last;
    // The marks are at the lines' starts: a few units of each line are all that is read.
    std::vector<std::u16string> texts;
    std::vector<NoteActions::MarkedLine> lines;
    texts.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::int64_t line = first; line <= last; ++line) {
        const TextRange range = paragraphs.range(line);
        const std::int64_t head = std::min<std::int64_t>(range.length, 32);
        texts.push_back(m_editor.text().copy({range.location, head}));
        // A line read only in part must not count as blank when it goes on.
        if (head < range.length && texts.back().find_first_not_of(u" \t") == std::u16string::npos)
            texts.back() += u'x';
    }
    for (std::int64_t line = first; line <= last; ++line)
        lines.push_back(
            {paragraphs.range(line).location, texts[static_cast<std::size_t>(line - first)]});
    const NoteActions::MarkEdit edit = toggle(lines);
    if (edit.ranges.empty() || m_editor.replaceAll(edit.ranges, edit.replacement, stepName) == 0) {
        QApplication::beep();
        return false;
    }
    return true;
}

} // namespace tavrinol
