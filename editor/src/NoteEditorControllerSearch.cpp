// NoteEditorController, search support: reading the text, moving to a line, and replacing.
#include "tavrinol/editor/NoteEditorController.h"

#include "DocumentEditTracker.h"
#include "LinePieces.h"
#include "StampedEditCommand.h"

#include "tavrinol/editor/TimedTextView.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <algorithm>

namespace tavrinol {

namespace {

QString toQString(const std::u16string &text)
{
    return QString::fromStdU16String(text);
}

} // namespace

const TextSource &NoteEditorController::text() const
{
    // As lines(): the committed text reads faster, and equals the document outside an edit.
    const TextSource &committed = m_tracker->committedText();
    const TextSource &current = m_tracker->currentText();
    // While a note loads in pieces, what can be searched is what the view holds.
    return !m_isLoading && committed.length() == current.length() ? committed : current;
}

void NoteEditorController::moveCaretToLine(std::int64_t line)
{
    const ParagraphIndex &paragraphs = m_bookkeeper.paragraphs();
    line = std::clamp<std::int64_t>(line, 0, paragraphs.count() - 1);
    if (!m_textView)
        return;
    QTextCursor cursor(m_document);
    // A note still loading may not hold that line yet: the caret goes as far as the text goes.
    cursor.setPosition(static_cast<int>(std::min<std::int64_t>(
        m_pieces->toDocument(paragraphs.range(line).location), m_document->characterCount() - 1)));
    m_textView->setTextCursor(cursor);
    m_textView->centerCursor();
    focus();
}

bool NoteEditorController::replace(TextRange range, std::u16string_view replacement)
{
    if (m_isLoading)
        return false;
    const std::int64_t length = m_tracker->currentText().length();
    if (range.location < 0 || range.length < 0 || range.end() > length)
        return false;
    QTextCursor cursor(m_document);
    cursor.setPosition(static_cast<int>(m_pieces->toDocument(range.location)));
    cursor.setPosition(static_cast<int>(m_pieces->toDocument(range.end())),
                       QTextCursor::KeepAnchor);
    m_isReplacing = true;
    cursor.insertText(toQString(std::u16string(replacement)));
    m_isReplacing = false;
    if (m_textView) {
        const auto end = static_cast<std::int64_t>(replacement.size()) + range.location;
        cursor.setPosition(static_cast<int>(m_pieces->toDocument(range.location)));
        cursor.setPosition(static_cast<int>(m_pieces->toDocument(end)), QTextCursor::KeepAnchor);
        m_textView->setTextCursor(cursor);
        m_textView->ensureCursorVisible();
    }
    return true;
}

namespace {

// Characters that end a line in the note or a block in the document: a Replace All whose
// replacements hold none of them leaves every line where it was.
bool breaksLines(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' ||
               c == u'\u2029' || c == u'\ufdd0' || c == u'\ufdd1';
    });
}

} // namespace

std::int64_t NoteEditorController::replaceAll(const std::vector<TextRange> &ranges,
                                              std::u16string_view replacement,
                                              const QString &stepName)
{
    if (m_isLoading)
        return 0;
    const std::int64_t length = m_tracker->currentText().length();
    std::vector<TextRange> valid;
    valid.reserve(ranges.size());
    for (const TextRange &range : ranges)
        if (range.location >= 0 && range.length >= 0 && range.end() <= length &&
            (valid.empty() || valid.back().end() <= range.location))
            valid.push_back(range);
    if (valid.empty())
        return 0;
    const auto count = static_cast<std::int64_t>(valid.size());
    const QString text = toQString(std::u16string(replacement));

    // The span from the first match to the end of the last, before and after.
    const std::int64_t first = valid.front().location;
    std::u16string removed = m_tracker->currentText().copy({first, valid.back().end() - first});
    bool keepsLines = !breaksLines(replacement);
    std::u16string inserted;
    if (keepsLines) {
        inserted.reserve(removed.size());
        std::int64_t at = first;
        for (const TextRange &range : valid) {
            const auto offset = static_cast<std::size_t>(range.location - first);
            inserted.append(removed, static_cast<std::size_t>(at - first),
                            static_cast<std::size_t>(range.location - at));
            if (breaksLines(std::u16string_view(removed).substr(
                    offset, static_cast<std::size_t>(range.length)))) {
                keepsLines = false;
                break;
            }
            inserted.append(replacement);
            at = range.end();
        }
    }

    QTextCursor cursor(m_document);
    if (!keepsLines) {
        // Lines come or go: each replacement is an edit of its own, stamped by the usual rules,
        // all of them one undo step.
        QUndoStack *stack = undoStack();
        stack->beginMacro(stepName);
        m_isReplacing = true;
        for (auto range = valid.rbegin(); range != valid.rend(); ++range) {
            cursor.setPosition(static_cast<int>(m_pieces->toDocument(range->location)));
            cursor.setPosition(static_cast<int>(m_pieces->toDocument(range->end())),
                               QTextCursor::KeepAnchor);
            cursor.insertText(text);
        }
        m_isReplacing = false;
        stack->endMacro();
        return count;
    }

    // No line changes: the replacements go into the document as one edit block and into the
    // history as one step, so a hundred thousand of them cost about what one large paste costs.
    settleOpenStep();
    std::shared_ptr<const StampBookkeeper> before = std::move(m_recordedState);
    if (!before)
        before = std::make_shared<const StampBookkeeper>(m_bookkeeper);
    if (!m_pieces->isEmpty()) {
        // Qt reports the edit block as one change over the whole span: the joins between the
        // replacements stay, moved by the replacements before them.
        std::vector<std::int64_t> kept;
        std::int64_t shift = 0;
        auto range = valid.begin();
        for (const std::int64_t join : m_pieces->joinsBetween(
                 m_pieces->toDocument(first), m_pieces->toDocument(valid.back().end()))) {
            while (range != valid.end() && m_pieces->toDocument(range->end()) <= join) {
                shift +=
                    static_cast<std::int64_t>(replacement.size()) -
                    (m_pieces->toDocument(range->end()) - m_pieces->toDocument(range->location));
                ++range;
            }
            if (range == valid.end() || join < m_pieces->toDocument(range->location))
                kept.push_back(join + shift);
        }
        m_pieces->keepJoinsOfNextChange(std::move(kept));
    }
    m_isReplacingAll = true;
    m_historyEdit.reset();
    m_historyEditUnknown = false;
    cursor.beginEditBlock();
    for (auto range = valid.rbegin(); range != valid.rend(); ++range) {
        cursor.setPosition(static_cast<int>(m_pieces->toDocument(range->location)));
        cursor.setPosition(static_cast<int>(m_pieces->toDocument(range->end())),
                           QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    m_isReplacingAll = false;
    auto after = std::make_shared<const StampBookkeeper>(m_bookkeeper);
    m_recordedState = after;
    auto *step =
        new StampedEditCommand(this, TextChange{first, std::move(removed), std::move(inserted)},
                               std::move(before), std::move(after), false);
    step->setText(stepName);
    undoStack()->push(step);
    // As after an undo: one report is the journal's edit; several, and it takes the whole text.
    if (m_onEditCommitted) {
        if (m_historyEdit && !m_historyEditUnknown)
            reportNoteEdit(std::move(*m_historyEdit));
        else if (m_historyEdit || m_historyEditUnknown)
            m_onEditCommitted(nullptr);
        m_historyEdit.reset();
    }
    updateCaretState();
    refreshGutter(false);
    if (m_onChange)
        m_onChange();
    return count;
}

} // namespace tavrinol
