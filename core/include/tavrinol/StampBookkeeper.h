// StampBookkeeper: keeps a note's stamps on their lines while the text is edited.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/LineStampTable.h"
#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/ParagraphIndex.h"
#include "tavrinol/TextRange.h"
#include "tavrinol/TextSource.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Pairs a stamp table with the paragraph index of the text. Each text change is one prepareEdit
/// with the text before it, then one commitEdit with the text after it. Between the two, the table
/// already has the new text's line structure while the index still describes the old text.
///
/// A stamp belongs to a line position: an edit never changes the stamp of the line on which it
/// begins; lines whose breaks it removes lose their stamps; each line it creates gets the edit's
/// stamp when it ends up holding text, none when it ends up empty; and an empty unstamped line
/// receives the edit's stamp when text is written into it. An edit that inserts nothing and only
/// removes the break after an empty, unstamped line (removing that line) leaves the joined line
/// the stamp of the line after it. No operation fails.
///
/// A plain value: copies are cheap (they share storage until changed), so undo can keep whole
/// copies. Each operation comes in two forms that give identical results: over the whole text,
/// and over a TextSource, which reads only the parts of the text around the edit.
class StampBookkeeper {
public:
    /// One empty line without a stamp.
    StampBookkeeper();
    /// Built from \a lines: their stamps form the table, their texts joined with line feeds the
    /// index; an empty list counts as one empty unstamped line. Lines whose text holds a break
    /// add index lines, which get no stamp (at the end of the table).
    explicit StampBookkeeper(const std::vector<NoteSnapshot::Line> &lines);

    /// Replaces everything exactly as the constructor from \a lines would build it.
    void reset(const std::vector<NoteSnapshot::Line> &lines);

    /// The number of lines of the index.
    std::int64_t lineCount() const { return m_paragraphs.count(); }
    /// The stamp of line \a forLine; nothing outside the table.
    std::optional<LineStamp> stamp(std::int64_t forLine) const { return m_table.stamp(forLine); }

    /// One record per index line: its text cut from \a in (clamped to it) and its stamp. \a in
    /// must be the text the index was built from; other texts give meaningless (but safe) results.
    std::vector<NoteSnapshot::Line> lines(std::u16string_view in) const;
    std::vector<NoteSnapshot::Line> lines(const TextSource &in) const;
    /// The lines that the selection \a clippedTo touches, each cut to its selected part. A
    /// non-empty line counts only when one of its characters is selected; an empty line counts
    /// when its position lies in the selection (at its start or inside, not at its end). An empty
    /// selection gives nothing. Visits only the lines the selection touches.
    std::vector<NoteSnapshot::Line> lines(std::u16string_view in, TextRange clippedTo) const;
    std::vector<NoteSnapshot::Line> lines(const TextSource &in, TextRange clippedTo) const;

    /// Before a change: \a currentText (the text the index describes) is about to have
    /// \a affectedRange (clamped to it) replaced with \a replacement; \a stamp is the stamp for
    /// lines written by this edit, or nothing. Updates the table to the new line structure.
    /// Reads only the replaced part of the text; the cost does not depend on the note's length.
    void prepareEdit(std::u16string_view currentText, TextRange affectedRange,
                     std::u16string_view replacement, const std::optional<LineStamp> &stamp);
    void prepareEdit(const TextSource &currentText, TextRange affectedRange,
                     std::u16string_view replacement, const std::optional<LineStamp> &stamp);

    /// prepareEdit for lines pasted with the stamps they were copied with. \a pieceStamps holds
    /// one stamp (or none) per piece of \a replacement, the texts between its line breaks; with
    /// any other count, or a carriage return in \a replacement, this is prepareEdit with \a stamp.
    /// The pasted lines take their pieces' stamps: the first piece joins the start line, which
    /// keeps its stamp (an empty unstamped one takes the piece's) unless the paste begins at the
    /// line's start; then the pasted lines go before it, the first takes its piece's stamp, and the
    /// start line's text moves below them with its stamp. The lines between take their pieces'
    /// stamps; the last line takes its piece's stamp when that piece holds text, and otherwise is
    /// stamped as prepareEdit stamps it. So a cut line pasted at a line's start is the line moved.
    void prepareStampedEdit(const TextSource &currentText, TextRange affectedRange,
                            std::u16string_view replacement,
                            const std::vector<std::optional<LineStamp>> &pieceStamps,
                            const std::optional<LineStamp> &stamp);
    void prepareStampedEdit(std::u16string_view currentText, TextRange affectedRange,
                            std::u16string_view replacement,
                            const std::vector<std::optional<LineStamp>> &pieceStamps,
                            const std::optional<LineStamp> &stamp);
    /// prepareEdit for cutting \a affectedRange to the clipboard, which carries the cut lines'
    /// stamps. When the range runs from a line's start to a later line's start (whole lines with
    /// their breaks), the line after them keeps its own stamp, so the cut lines' stamps leave with
    /// them instead of staying on the line that moves up; any other range is cut as prepareEdit
    /// removes it.
    void prepareCut(const TextSource &currentText, TextRange affectedRange);
    void prepareCut(std::u16string_view currentText, TextRange affectedRange);
    /// After a change: rebuilds the index from \a newText and fits the table to its line count
    /// (appending unstamped entries or removing entries at the end).
    void commitEdit(std::u16string_view newText);
    /// After a change, reading only the lines around it: \a removedLength units of the previous
    /// text at editedRange.location were replaced by the units now at \a editedRange in
    /// \a newText. Gives exactly what commitEdit(whole new text) gives. Also right for a change
    /// that prepareEdit skipped (removedLength == editedRange.length over an unchanged text).
    void commitEdit(const TextSource &newText, TextRange editedRange, std::int64_t removedLength);

    /// The stamp table.
    const LineStampTable &table() const { return m_table; }
    /// Replaces the stamps with \a table, fitted to the index's line count (unstamped entries
    /// appended, or entries at the end removed). The text and its index stay as they are.
    void setTable(LineStampTable table);
    /// The paragraph index of the text as of the last commit or reset.
    const ParagraphIndex &paragraphs() const { return m_paragraphs; }

    /// Equal tables and equal indexes.
    friend bool operator==(const StampBookkeeper &, const StampBookkeeper &) = default;

private:
    LineStampTable m_table;
    ParagraphIndex m_paragraphs;
};

} // namespace tavrinol
