// ParagraphIndex: the line ranges of a text, rebuilt whole or around one edit.
#include "tavrinol/ParagraphIndex.h"

#include <algorithm>

namespace tavrinol {

namespace {

constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';

/// Calls \a line(start, length, breakLength) for each line of \a text, the last with break 0.
template <class Line> void scanLines(std::u16string_view text, Line line)
{
    const auto size = static_cast<std::int64_t>(text.size());
    std::int64_t start = 0;
    std::int64_t i = 0;
    while (i < size) {
        const auto c = text[static_cast<std::size_t>(i)];
        auto next = i + 1;
        if (c == lineFeed || c == carriageReturn) {
            if (c == carriageReturn && next < size &&
                text[static_cast<std::size_t>(next)] == lineFeed)
                next = i + 2;
            line(start, i - start, next - i);
            start = next;
        }
        i = next;
    }
    line(start, size - start, std::int64_t{0});
}

} // namespace

ParagraphIndex::ParagraphIndex() : ParagraphIndex(std::u16string_view{}) {}

ParagraphIndex::ParagraphIndex(std::u16string_view text)
{
    update(text);
}

std::vector<ParagraphIndex::Span> ParagraphIndex::scan(std::u16string_view text)
{
    std::vector<Span> spans;
    scanLines(text, [&spans](std::int64_t, std::int64_t length, std::int64_t breakLength) {
        spans.push_back(Span{length, breakLength});
    });
    return spans;
}

void ParagraphIndex::update(std::u16string_view text)
{
    m_lines = ChunkedSequence<Span, SpanWeight>(scan(text));
}

void ParagraphIndex::update(const TextSource &text, TextRange editedRange,
                            std::int64_t removedLength)
{
    const auto oldLength = textLength();
    const auto newLength = text.length();
    const auto location = editedRange.location;
    const auto added = editedRange.length;
    const bool fits = location >= 0 && added >= 0 && removedLength >= 0 &&
                      removedLength <= oldLength - location && added <= newLength - location &&
                      oldLength - removedLength == newLength - added;
    if (!fits) {
        update(text.copy(TextRange{0, newLength}));
        return;
    }
    const auto delta = added - removedLength;
    // Start at the line before the edit: a carriage return ending it may pair with a line feed
    // the edit inserts, or lose the one the edit removes. Everything before that line start is
    // unchanged, and so is the way the scan leaves it.
    const auto firstLine = std::max<std::int64_t>(index(location) - 1, 0);
    const auto scanStart = range(firstLine).location;
    // End at the start of the line after the one holding the edit's end. That start lies at least
    // one unit past the edit, so the break before it is untouched and it starts a line in the new
    // text as well.
    const auto lastLine = index(location + removedLength);
    const bool toEnd = lastLine + 1 >= count();
    const auto upperLine = toEnd ? count() : lastLine + 1;
    const auto scanEnd = toEnd ? newLength : range(lastLine + 1).location + delta;
    auto spans = scan(text.copy(TextRange{scanStart, scanEnd - scanStart}));
    if (!toEnd) {
        // The scanned part ends with a break, so its own last line is the empty one after it.
        if (spans.back().length != 0) {
            update(text.copy(TextRange{0, newLength}));
            return;
        }
        spans.pop_back();
    }
    m_lines.replace(firstLine, upperLine, std::move(spans));
}

TextRange ParagraphIndex::range(std::int64_t forLine) const
{
    if (forLine < 0 || forLine >= count())
        return TextRange{0, 0};
    return TextRange{m_lines.weightBefore(forLine), m_lines[forLine].length};
}

std::int64_t ParagraphIndex::breakLength(std::int64_t forLine) const
{
    if (forLine < 0 || forLine >= count())
        return 0;
    return m_lines[forLine].breakLength;
}

std::int64_t ParagraphIndex::index(std::int64_t forCharacterAt) const
{
    const auto n = count();
    if (n < 2 || forCharacterAt <= 0)
        return 0;
    // The line whose text-and-break span holds the position; a position inside the break past
    // its first unit (the line feed of a CR LF) belongs to the next line.
    const auto line = m_lines.indexAtWeight(forCharacterAt);
    if (line >= n)
        return n - 1;
    const auto end = m_lines.weightBefore(line) + m_lines[line].length;
    return forCharacterAt <= end ? line : std::min(line + 1, n - 1);
}

ParagraphIndex::IndexRange ParagraphIndex::indexRange(TextRange intersecting) const
{
    const auto first = index(intersecting.location);
    const auto last = index(intersecting.location + intersecting.length);
    return IndexRange{first, std::min(std::max(first, last) + 1, count())};
}

std::vector<TextRange> ParagraphIndex::ranges() const
{
    std::vector<TextRange> result;
    result.reserve(static_cast<std::size_t>(count()));
    std::int64_t location = 0;
    m_lines.forEach(0, count(), [&](std::int64_t, const Span &span) {
        result.push_back(TextRange{location, span.length});
        location += span.length + span.breakLength;
    });
    return result;
}

std::int64_t ParagraphIndex::lineBreakCount(std::u16string_view in)
{
    std::int64_t breaks = 0;
    scanLines(in, [&breaks](std::int64_t, std::int64_t, std::int64_t breakLength) {
        if (breakLength > 0)
            ++breaks;
    });
    return breaks;
}

std::vector<std::u16string> ParagraphIndex::paragraphs(std::u16string_view in)
{
    std::vector<std::u16string> texts;
    scanLines(in, [&](std::int64_t start, std::int64_t length, std::int64_t) {
        texts.emplace_back(
            in.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
    });
    return texts;
}

} // namespace tavrinol
