// DocumentMirror: line-wise copy of the document's text, updated per edit.
#include "DocumentMirror.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace tavrinol {

namespace {

// The texts of the blocks first ... last (block numbers), in order.
std::vector<QString> blockTexts(const QTextDocument &document, int first, int last)
{
    std::vector<QString> texts;
    // The clamp matters when last is before first: a negative count cast to size_t would become a
    // huge reservation.
    texts.reserve(static_cast<std::size_t>(std::max(last - first + 1, 0)));
    for (QTextBlock block = document.findBlockByNumber(first);
         block.isValid() && block.blockNumber() <= last; block = block.next())
        texts.push_back(block.text());
    return texts;
}

} // namespace

DocumentMirror::DocumentMirror(const QTextDocument &document)
{
    reset(document);
}

void DocumentMirror::reset(const QTextDocument &document)
{
    m_lines = ChunkedSequence<QString, LineWeight>(
        blockTexts(document, 0, std::max(document.blockCount() - 1, 0)));
    // At least one line is kept, so that an empty text has length 0 and not -1, and lineAt() has a
    // line to return.
    if (m_lines.size() == 0)
        m_lines.replace(0, 0, {QString()});
}

std::int64_t DocumentMirror::lineAt(std::int64_t position) const
{
    // The last line's virtual break has weight too; the clamp keeps a position at or past the end
    // on the last line.
    return std::min(m_lines.indexAtWeight(position), m_lines.size() - 1);
}

void DocumentMirror::apply(std::int64_t position, std::int64_t removed,
                           const QTextDocument &document, std::int64_t added)
{
    const std::int64_t firstLine = lineAt(position);
    const std::int64_t lastOldLine = lineAt(position + removed);
    const QTextBlock lastBlock = document.findBlock(static_cast<int>(position + added));
    // Counts that include the final separator can point past the last block; the new range then
    // ends at the last block.
    const int lastNewLine =
        lastBlock.isValid() ? lastBlock.blockNumber() : document.blockCount() - 1;
    m_lines.replace(firstLine, lastOldLine + 1,
                    blockTexts(document, static_cast<int>(firstLine), lastNewLine));
}

std::u16string DocumentMirror::copy(TextRange range) const
{
    const std::int64_t size = length();
    const std::int64_t location = std::clamp<std::int64_t>(range.location, 0, size);
    std::int64_t remaining = std::clamp<std::int64_t>(range.length, 0, size - location);
    std::u16string result;
    if (remaining == 0)
        return result;
    result.reserve(static_cast<std::size_t>(remaining));
    const std::int64_t first = lineAt(location);
    const std::int64_t last = lineAt(location + remaining);
    // Only the first line is entered partway, so offset returns to 0 after it.
    std::int64_t offset = location - m_lines.weightBefore(first);
    m_lines.forEach(first, last + 1, [&](std::int64_t, const QString &line) {
        // This is zero when the range starts at a line's break; only the LF is then added.
        const std::int64_t take =
            std::min<std::int64_t>(remaining, static_cast<std::int64_t>(line.size()) - offset);
        if (take > 0) {
            result.append(reinterpret_cast<const char16_t *>(line.constData()) + offset,
                          static_cast<std::size_t>(take));
            remaining -= take;
        }
        if (remaining > 0) {
            result.push_back(u'\n');
            --remaining;
        }
        offset = 0;
    });
    return result;
}

} // namespace tavrinol
