// DocumentTextSource: block-wise reads of a QTextDocument.
#include "DocumentTextSource.h"

#include "LinePieces.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tavrinol {

namespace {

// QTextBlock::text() copies the whole block, megabytes for one long line, where an edit reads one
// or two units of it. QTextDocument::characterAt finds its unit in about 50 ns, a block copies at
// about 0.1 ns a unit (twice: into the QString and out of it), so a read of a small share of a
// long block goes unit by unit; ordinary lines keep the block copy.
constexpr std::int64_t longBlock = 32768;
constexpr std::int64_t shareOfBlock = 256;

} // namespace

std::int64_t DocumentTextSource::length() const
{
    // characterCount() includes the separator after the last block, which the text does not hold.
    return std::max<std::int64_t>(m_document.characterCount() - 1 - m_pieces.joinCount(), 0);
}

std::u16string DocumentTextSource::copy(TextRange range) const
{
    const std::int64_t size = length();
    const std::int64_t location = std::clamp<std::int64_t>(range.location, 0, size);
    std::int64_t remaining = std::clamp<std::int64_t>(range.length, 0, size - location);
    std::u16string result;
    result.reserve(static_cast<std::size_t>(remaining));
    const std::int64_t start = m_pieces.toDocument(location);
    QTextBlock block = m_document.findBlock(static_cast<int>(start));
    std::int64_t offset = start - block.position();
    while (remaining > 0 && block.isValid()) {
        // The block's text, without the separator that length() counts.
        const std::int64_t blockLength = std::max(block.length() - 1, 0);
        const std::int64_t take = std::min<std::int64_t>(remaining, blockLength - offset);
        if (take > 0 && blockLength >= longBlock && take * shareOfBlock <= blockLength) {
            const auto start = static_cast<int>(block.position() + offset);
            for (int at = start; at < start + static_cast<int>(take); ++at)
                result.push_back(m_document.characterAt(at).unicode());
            remaining -= take;
        } else if (take > 0) {
            const QString text = block.text();
            result.append(reinterpret_cast<const char16_t *>(text.constData()) + offset,
                          static_cast<std::size_t>(take));
            remaining -= take;
        }
        offset = 0;
        block = block.next();
        // A join between two pieces of one line is no unit of the note.
        if (remaining > 0 && !(!m_pieces.isEmpty() && LinePieces::isContinuation(block))) {
            result.push_back(u'\n');
            --remaining;
        }
    }
    return result;
}

} // namespace tavrinol
