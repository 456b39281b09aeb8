// DocumentTextSource: reads ranges of a QTextDocument's text without copying the whole of it.
#pragma once

#include "tavrinol/TextSource.h"

class QTextDocument;

namespace tavrinol {

class LinePieces;

/// The document's raw text as the note holds it: block separators read as LF, the joins between
/// the pieces of a long line as nothing (LinePieces), U+2028 and U+00A0 kept (which toPlainText
/// would lose). Positions are note positions. Each copy finds its first block and reads only the
/// blocks it spans.
class DocumentTextSource final : public TextSource {
public:
    /// Reads \a document through \a pieces; both must outlive the source.
    DocumentTextSource(const QTextDocument &document, const LinePieces &pieces)
        : m_document(document), m_pieces(pieces)
    {}

    std::int64_t length() const override;
    /// The units of \a range, clamped to the text.
    std::u16string copy(TextRange range) const override;

private:
    const QTextDocument &m_document;
    const LinePieces &m_pieces;
};

} // namespace tavrinol
