// DocumentMirror: the note's text as of the last committed edit, kept line by line.
#pragma once

#include "tavrinol/ChunkedSequence.h"
#include "tavrinol/TextSource.h"

#include <QString>

class QTextDocument;

namespace tavrinol {

/// Qt reports an edit only after the document has changed; the mirror still holds the text from
/// before, so the removed text and the text around the edit can be read. It stores one QString per
/// block in copy-on-write chunks, so following an edit costs about the lines the edit touched.
class DocumentMirror final : public TextSource {
public:
    /// A mirror of \a document's current text.
    explicit DocumentMirror(const QTextDocument &document);

    /// Takes \a document's current text, replacing everything.
    void reset(const QTextDocument &document);
    /// Follows one edit: \a removed units at \a position were replaced by the \a added units now
    /// at \a position in \a document. Reads only the blocks the edit spans.
    void apply(std::int64_t position, std::int64_t removed, const QTextDocument &document,
               std::int64_t added);

    std::int64_t length() const override { return m_lines.totalWeight() - 1; }
    /// The units of \a range of the mirrored text, clamped to it; line breaks read as LF.
    std::u16string copy(TextRange range) const override;

private:
    // Each line weighs its length plus one for the break after it (the last one's is virtual).
    struct LineWeight {
        static std::int64_t weight(const QString &line) { return line.size() + 1; }
    };

    std::int64_t lineAt(std::int64_t position) const;

    ChunkedSequence<QString, LineWeight> m_lines;
};

} // namespace tavrinol
