// DocumentTextSource: reads ranges of a QTextDocument's text without copying the whole of it.
#pragma once

#include "tavrinol/TextSource.h"

class QTextDocument;

namespace tavrinol {

/// The document's raw text, block separators read as LF (U+2028 and U+00A0 kept, which
/// toPlainText would lose). Each copy finds its first block and reads only the blocks it spans.
class DocumentTextSource final : public TextSource {
public:
    /// Reads \a document, which must outlive the source.
    explicit DocumentTextSource(const QTextDocument &document) : m_document(document) {}

    std::int64_t length() const override;
    /// The units of \a range, clamped to the text.
    std::u16string copy(TextRange range) const override;

private:
    const QTextDocument &m_document;
};

} // namespace tavrinol
