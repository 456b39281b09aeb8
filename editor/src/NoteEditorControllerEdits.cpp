// NoteEditorController, edit handling: stamps each reported edit and records it for undo.
#include "tavrinol/editor/NoteEditorController.h"

#include "DocumentEditTracker.h"
#include "HeldKeys.h"
#include "LinePieces.h"
#include "LineWrapGuard.h"
#include "StampedEditCommand.h"

#include "tavrinol/FilePrecision.h"
#include "tavrinol/NoteActions.h"
#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/CoreText.h"
#include "tavrinol/editor/NoteClipboard.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopedValueRollback>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUndoStack>

#include <algorithm>
#include <chrono>

namespace tavrinol {

std::optional<LineStamp> NoteEditorController::stampForEdit() const
{
    // A key held while the note loaded is stamped at the moment it was typed.
    if (m_heldStamp)
        return *m_heldStamp;
    if (m_stampMode == StampMode::media) {
        // No media position, no stamp: a stale or made-up position would be worse than none.
        const std::optional<double> position = m_mediaPosition ? m_mediaPosition() : std::nullopt;
        if (!position)
            return std::nullopt;
        return LineStamp::media(FilePrecision::time(*position),
                                FilePrecision::instant(std::chrono::system_clock::now()),
                                m_followedMediaTrack.value_or(0));
    }
    const std::shared_ptr<TimerEngine> engine = m_timer.lock();
    if (m_stampMode == StampMode::clock) {
        if (engine)
            return engine->currentClockStamp();
        return LineStamp(std::nullopt, FilePrecision::instant(std::chrono::system_clock::now()),
                         StampMode::clock);
    }
    if (engine)
        return engine->currentStamp();
    return std::nullopt;
}

void NoteEditorController::handleContentsChange(int position, int removed, int added)
{
    m_quietEdit.reset();
    if (m_isLoading)
        return;
    const QScopedValueRollback inContentsChange(m_isInContentsChange, true);
    // Before Qt lays out the changed blocks, so a long one is never wrapped.
    if (m_wrapGuard)
        m_wrapGuard->noteChange(position, removed, added);
    // The counts in note units: joins between the pieces of a long line are no part of the note.
    const std::int64_t notePosition = m_pieces->toNote(position);
    const std::int64_t removedJoins = m_pieces->joinsIn(position, std::int64_t(position) + removed);
    const bool formatsOnly =
        removedJoins > 0 && removed == added && keepsShownText(position, removed);
    m_pieces->noteChange(position, removed, added, formatsOnly);
    if (m_isRepiecing)
        return;
    const std::int64_t noteAdded =
        added - m_pieces->joinsIn(position, std::int64_t(position) + added);
    notePieceChange(position, added, notePosition, notePosition + noteAdded);
    Q_EMIT noteTextChange(notePosition, removed - removedJoins, noteAdded);
    const std::optional<TextChange> edit =
        m_tracker->translate(notePosition, removed - removedJoins, noteAdded);
    if (!edit) {
        resynchronise();
        return;
    }
    if (m_isReplacingAll) {
        // Replace All changes no line's break: the stamps stay, the index follows the text, and
        // replaceAll() records the one undo step for all of it and tells the journal.
        if (m_onEditCommitted) {
            m_historyEditUnknown = m_historyEditUnknown || m_historyEdit.has_value();
            m_historyEdit = beginNoteEdit(*edit);
        }
        m_tracker->commit(*edit);
        m_bookkeeper.commitEdit(m_tracker->currentText(), {edit->position, edit->insertedLength()},
                                edit->removedLength());
        return;
    }
    if (m_isApplyingHistory) {
        // Undo and redo put the whole bookkeeper back themselves once the text is in place.
        if (m_onEditCommitted) {
            m_historyEditUnknown = m_historyEditUnknown || m_historyEdit.has_value();
            m_historyEdit = beginNoteEdit(*edit);
        }
        m_tracker->commit(*edit);
        return;
    }
    if (!recordEdit(*edit))
        return;
    // Qt has not laid the block out again yet: its rows are those from before the edit.
    const QTextBlock block = m_document->findBlock(position);
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (layout && layout->lineCount() > 0) {
        const QTextLine first = layout->lineAt(0);
        m_quietEdit = QuietEdit{m_document->revision(), block, layout->lineCount(),
                                first.y() + first.ascent()};
    }
}

void NoteEditorController::followTextRepaint(const QRect &rect, int dy)
{
    // Follows scrolling, resizing (which rewraps) and every repaint of the text.
    if (!m_gutter || !m_textView)
        return;
    if (dy != 0 || rect.contains(m_textView->viewport()->rect())) {
        m_gutter->update();
        return;
    }
    // After an edit inside a line that kept its stamp, Qt repaints the block's rows and the
    // caret: the gutter beside them is unchanged (see QuietEdit).
    if (m_quietEdit && m_quietEdit->revision == m_document->revision() &&
        m_quietEdit->block.isValid()) {
        const QTextLayout *layout = m_quietEdit->block.layout();
        if (layout && layout->lineCount() == m_quietEdit->rows) {
            const QTextLine first = layout->lineAt(0);
            if (first.y() + first.ascent() == m_quietEdit->baseline)
                return;
        }
        m_quietEdit.reset();
    }
    const int top =
        m_gutter->mapFromGlobal(m_textView->viewport()->mapToGlobal(rect.topLeft())).y();
    m_gutter->update(0, top, m_gutter->width(), rect.height());
}

bool NoteEditorController::extendsOpenStep(const TextChange &edit, bool mergeable) const
{
    if (!m_openStep)
        return false;
    const QUndoStack *stack = undoStack();
    const int index = stack->index();
    return index > 0 && index == stack->count() && index != stack->cleanIndex() &&
           stack->command(index - 1) == m_openStep && m_openStep->continuesWith(edit, mergeable);
}

void NoteEditorController::settleOpenStep()
{
    if (!m_openStep)
        return;
    auto end = std::make_shared<const StampBookkeeper>(m_bookkeeper);
    m_openStep->setEnd(end);
    m_openStep = nullptr;
    m_recordedState = std::move(end);
}

namespace {

bool holdsLineBreak(const std::u16string &text)
{
    return text.find_first_of(u"\r\n") != std::u16string::npos;
}

} // namespace

bool NoteEditorController::recordEdit(const TextChange &edit)
{
    // What the gutter shows of the edited line before the edit, for an edit inside one line.
    const bool inLine = !holdsLineBreak(edit.removed) && !holdsLineBreak(edit.inserted);
    const std::int64_t editedLine = inLine ? m_bookkeeper.paragraphs().index(edit.position) : 0;
    const std::optional<LineStamp> stampBefore =
        inLine ? m_bookkeeper.stamp(editedLine) : std::nullopt;
    const std::int64_t caretBefore = m_caretLine;
    const std::optional<std::int64_t> pendingBefore = inLine ? pendingStampLine() : std::nullopt;
    // The gutter signs an action or a decision: typing its mark at a line's start changes it.
    const auto markOfEditedLine = [&] {
        return NoteActions::markAt(m_tracker->committedText(),
                                   m_bookkeeper.paragraphs().range(editedLine));
    };
    const LineMark markBefore = inLine ? markOfEditedLine() : LineMark::none;
    if (edit.removed == edit.inserted) {
        // An identical replacement (or a format-only change): nothing to stamp or to undo.
        settleOpenStep();
        m_recordedState.reset();
        m_bookkeeper.commitEdit(m_tracker->currentText(), {edit.position, edit.insertedLength()},
                                edit.removedLength());
    } else {
        std::optional<NoteEdit> journal;
        if (m_onEditCommitted)
            journal = beginNoteEdit(edit);
        const bool mergeable = !m_isAppending && !m_pasteStamps && !m_isCutting && !m_isReplacing;
        // A key that continues the open typing run needs no state of its own: the run keeps its
        // start, and its end is the bookkeeper. Any other step starts from the previous step's
        // end state: both steps hold the same copy.
        const bool extendsRun = extendsOpenStep(edit, mergeable);
        std::shared_ptr<const StampBookkeeper> before;
        if (!extendsRun) {
            settleOpenStep();
            before = std::move(m_recordedState);
            if (!before)
                before = std::make_shared<const StampBookkeeper>(m_bookkeeper);
        }
        if (m_isCutting && edit.inserted.empty())
            m_bookkeeper.prepareCut(m_tracker->committedText(),
                                    {edit.position, edit.removedLength()});
        else if (m_pasteStamps)
            m_bookkeeper.prepareStampedEdit(m_tracker->committedText(),
                                            {edit.position, edit.removedLength()}, edit.inserted,
                                            *m_pasteStamps, stampForEdit());
        else
            m_bookkeeper.prepareEdit(m_tracker->committedText(),
                                     {edit.position, edit.removedLength()}, edit.inserted,
                                     stampForEdit());
        m_tracker->commit(edit);
        // Once committed, the committed text is the document's: the paragraph index reads the
        // lines around the edit from it, without finding them in the document again.
        m_bookkeeper.commitEdit(m_tracker->committedText(), {edit.position, edit.insertedLength()},
                                edit.removedLength());
        if (extendsRun)
            m_openStep->extend(edit);
        else // open: its end state is the bookkeeper until settled
            undoStack()->push(
                new StampedEditCommand(this, edit, std::move(before), nullptr, mergeable));
        if (journal)
            reportNoteEdit(std::move(*journal));
    }
    // The text view repaints the edited rows of the gutter too (see followTextRepaint).
    const bool caretPublished = updateCaretState();
    if (caretPublished && m_textView)
        m_caretPublishedByEdit = m_textView->textCursor().selectionStart(); // a document position
    const bool quiet = inLine && caretPublished && m_caretLine == caretBefore &&
                       m_bookkeeper.stamp(editedLine) == stampBefore &&
                       pendingStampLine() == pendingBefore && markOfEditedLine() == markBefore;
    if (m_onChange)
        m_onChange();
    return quiet;
}

NoteEdit NoteEditorController::beginNoteEdit(const TextChange &edit) const
{
    const ParagraphIndex &paragraphs = m_bookkeeper.paragraphs();
    NoteEdit note;
    note.line = paragraphs.index(edit.position);
    note.column = edit.position - paragraphs.range(note.line).location;
    note.removedLength = edit.removedLength();
    note.removedLineBreaks = ParagraphIndex::lineBreakCount(edit.removed);
    note.inserted = edit.inserted;
    return note;
}

void NoteEditorController::reportNoteEdit(NoteEdit edit)
{
    const std::int64_t last = edit.line + ParagraphIndex::lineBreakCount(edit.inserted);
    edit.stamps.reserve(std::size_t(last - edit.line + 1));
    for (std::int64_t line = edit.line; line <= last; ++line)
        edit.stamps.push_back(m_bookkeeper.stamp(line));
    edit.lineCount = m_bookkeeper.lineCount();
    edit.textLength = m_bookkeeper.paragraphs().textLength();
    m_onEditCommitted(&edit);
}

void NoteEditorController::cut()
{
    if (!m_textView || m_textView->isReadOnly())
        return;
    QTextCursor cursor = m_textView->textCursor();
    QMimeData *data = selectionMimeData();
    if (!data)
        return;
    QGuiApplication::clipboard()->setMimeData(data);
    m_isCutting = true;
    cursor.removeSelectedText();
    m_isCutting = false;
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

void NoteEditorController::pasteWithStamps()
{
    if (!m_textView)
        return;
    std::optional<NoteClipboard::Content> content =
        NoteClipboard::read(QGuiApplication::clipboard()->mimeData());
    if (!content) {
        m_textView->paste(); // held like one, while the note loads
        return;
    }
    const auto paste = [this, content = std::move(*content)] {
        if (!m_textView)
            return;
        QTextCursor cursor = m_textView->textCursor();
        m_pasteStamps = pastedStamps(content);
        cursor.insertText(CoreText::toQString(content.text));
        m_pasteStamps.reset();
        m_textView->setTextCursor(cursor);
        m_textView->ensureCursorVisible();
    };
    // While the note loads, with what the clipboard holds now, after the keys typed before it.
    if (m_heldKeys->hold(paste) || m_textView->isReadOnly())
        return;
    paste();
}

std::vector<std::optional<LineStamp>>
NoteEditorController::pastedStamps(const NoteClipboard::Content &content)
{
    // A media stamp names its track by its place in the table of the note it was copied from:
    // here it names the same track in this note's table, added when this note has none. A
    // stamp whose track the copy does not name (copied from a note without tracks) is of an
    // unknown track here too: this note's own unknown one.
    const std::vector<MediaTrack> tracksBefore = m_mediaTracks;
    std::vector<std::optional<LineStamp>> stamps = content.stamps;
    std::vector<std::optional<std::uint16_t>> mapped(content.mediaTracks.size());
    for (std::optional<LineStamp> &stamp : stamps) {
        if (!stamp || stamp->kind != StampMode::media)
            continue;
        const std::size_t from = stamp->mediaTrack;
        if (from < content.mediaTracks.size() && !content.mediaTracks[from].location.empty()) {
            if (!mapped[from])
                mapped[from] = mediaTrackIndex(content.mediaTracks[from]);
            stamp->mediaTrack = *mapped[from];
        } else {
            stamp->mediaTrack = m_mediaTracks.empty() ? 0 : mediaTrackIndex(MediaTrack{});
        }
    }
    if (m_mediaTracks != tracksBefore)
        Q_EMIT mediaTracksChanged();
    return stamps;
}

QMimeData *NoteEditorController::selectionMimeData() const
{
    if (!m_textView)
        return nullptr;
    const QTextCursor cursor = m_textView->textCursor();
    const std::int64_t start = m_pieces->toNote(cursor.selectionStart());
    const std::int64_t end = m_pieces->toNote(cursor.selectionEnd());
    if (end <= start)
        return nullptr;
    NoteClipboard::Content content;
    content.text = m_tracker->currentText().copy({start, end - start});
    // Each piece carries the stamp of its line when it holds text, or when it is a whole empty
    // line; the empty piece after a final break stands for no line of the selection.
    const ParagraphIndex &index = m_bookkeeper.paragraphs();
    const std::int64_t firstLine = index.index(start);
    const std::vector<std::u16string> pieces = ParagraphIndex::paragraphs(content.text);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto line = firstLine + static_cast<std::int64_t>(i);
        const bool isLast = i + 1 == pieces.size();
        const bool wholeEmptyLine =
            !isLast && pieces[i].empty() && (i > 0 || start == index.range(firstLine).location);
        const bool carries = !pieces[i].empty() || wholeEmptyLine;
        content.stamps.push_back(carries ? m_bookkeeper.stamp(line) : std::nullopt);
    }
    content.mediaTracks = m_mediaTracks;
    return NoteClipboard::mimeData(content);
}

void NoteEditorController::resynchronise()
{
    // A report that does not fit the previous text: take the document as it is. The stamps keep
    // their line positions; steps recorded before stay safe, as they check the text they undo.
    settleOpenStep();
    m_tracker->reset();
    m_recordedState.reset();
    const TextSource &text = m_tracker->currentText();
    if (!m_isApplyingHistory)
        m_bookkeeper.commitEdit(text.copy({0, text.length()}));
    if (m_isApplyingHistory)
        m_historyEditUnknown = true;
    else if (m_onEditCommitted)
        m_onEditCommitted(nullptr);
    if (!m_isApplyingHistory) {
        updateCaretState();
        refreshGutter(false);
        if (m_onChange)
            m_onChange();
    }
}

bool NoteEditorController::applyHistoryStep(std::int64_t position, const std::u16string &expected,
                                            const std::u16string &replacement,
                                            const StampBookkeeper &bookkeeper)
{
    // The step being undone may be the open one, whose redo needs the state it leaves.
    settleOpenStep();
    const TextSource &text = m_tracker->currentText();
    const auto expectedLength = static_cast<std::int64_t>(expected.size());
    if (position < 0 || position + expectedLength > text.length() ||
        text.copy({position, expectedLength}) != expected)
        return false;
    QTextCursor cursor(m_document);
    cursor.setPosition(static_cast<int>(m_pieces->toDocument(position)));
    cursor.setPosition(static_cast<int>(m_pieces->toDocument(position + expectedLength)),
                       QTextCursor::KeepAnchor);
    m_isApplyingHistory = true;
    m_historyEdit.reset();
    m_historyEditUnknown = false;
    if (replacement.empty())
        cursor.removeSelectedText();
    else
        cursor.insertText(CoreText::toQString(replacement));
    m_isApplyingHistory = false;
    m_bookkeeper = bookkeeper;
    m_recordedState.reset();
    if (m_bookkeeper.paragraphs().textLength() != text.length())
        m_bookkeeper.commitEdit(text.copy({0, text.length()}));
    if (m_onEditCommitted) {
        if (m_historyEdit && !m_historyEditUnknown)
            reportNoteEdit(std::move(*m_historyEdit));
        else if (m_historyEdit || m_historyEditUnknown)
            m_onEditCommitted(nullptr);
        m_historyEdit.reset();
    }
    if (m_textView) {
        m_textView->setTextCursor(cursor);
        m_textView->ensureCursorVisible();
    }
    refreshGutter(false);
    updateCaretState();
    if (m_onChange)
        m_onChange();
    return true;
}

} // namespace tavrinol
