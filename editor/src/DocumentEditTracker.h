// DocumentEditTracker: turns Qt's after-the-fact change reports into the edits the user made.
#pragma once

#include "CommittedText.h"
#include "DocumentTextSource.h"
#include "TextChange.h"

#include <optional>

class QTextDocument;

namespace tavrinol {

/// Keeps the text as of the last commit beside the live document. A report of
/// QTextDocument::contentsChange(position, removed, added) becomes the TextChange it stands for:
/// the counts may include the document's final block separator, so `removed` is clamped to the
/// previous text and the inserted length is derived from the new length. The reported range is
/// kept as it is (a paste over a selection replaces the whole selection, even where the texts
/// agree), so the stamps follow exactly the user's edit.
class DocumentEditTracker {
public:
    /// Tracks \a document as \a pieces maps it (both must outlive the tracker), taking its current
    /// text as committed. Positions and counts are note positions (LinePieces).
    DocumentEditTracker(const QTextDocument &document, const LinePieces &pieces);

    /// Takes the document's current text as committed, forgetting any pending report.
    void reset();
    /// Same as reset(), right after the document was given \a text (LF the only block break, as
    /// CommittedText::joined() gives it), at once or in pieces: cheaper than reading the document
    /// back, and the text is taken, not copied.
    void resetFromLoad(CommittedText &&text);
    /// The edit behind one report, read against the committed text; nothing when the report
    /// cannot describe a change from the committed text to the document's text. The counts are
    /// those of the report less the joins in each range.
    std::optional<TextChange> translate(std::int64_t position, std::int64_t removed,
                                        std::int64_t added) const;
    /// Makes \a edit (from translate) part of the committed text.
    void commit(const TextChange &edit);

    /// The text as of the last commit (before the reported change).
    const TextSource &committedText() const { return m_committed; }
    /// The document's text now.
    const TextSource &currentText() const { return m_current; }

private:
    DocumentTextSource m_current;
    CommittedText m_committed;
};

} // namespace tavrinol
