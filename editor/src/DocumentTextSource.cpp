// DocumentTextSource: block-wise reads of a QTextDocument.
#include "DocumentTextSource.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace tavrinol {

std::int64_t DocumentTextSource::length() const
{
    // characterCount() includes the separator after the last block, which the text does not hold.
    return std::max(m_document.characterCount() - 1, 0);
}

std::u16string DocumentTextSource::copy(TextRange range) const
{
    const std::int64_t size = length();
    const std::int64_t location = std::clamp<std::int64_t>(range.location, 0, size);
    std::int64_t remaining = std::clamp<std::int64_t>(range.length, 0, size - location);
    std::u16string result;
    result.reserve(static_cast<std::size_t>(remaining));
    QTextBlock block = m_document.findBlock(static_cast<int>(location));
    std::int64_t offset = location - block.position();
    while (remaining > 0 && block.isValid()) {
        const QString text = block.text();
        const std::int64_t take =
            std::min<std::int64_t>(remaining, static_cast<std::int64_t>(text.size()) - offset);
        if (take > 0) {
            result.append(reinterpret_cast<const char16_t *>(text.constData()) + offset,
                          static_cast<std::size_t>(take));
            remaining -= take;
        }
        if (remaining > 0) {
            result.push_back(u'\n');
            --remaining;
        }
        offset = 0;
        block = block.next();
    }
    return result;
}

} // namespace tavrinol
