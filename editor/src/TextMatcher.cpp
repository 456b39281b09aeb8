// TextMatcher: slice-wise forward and backward search over a TextSource.
#include "tavrinol/editor/TextMatcher.h"

#include <algorithm>

namespace tavrinol {

namespace {

// Units read per slice: large enough that QStringView::indexOf runs at full speed, small enough
// that a slice is a few hundred kilobytes.
constexpr std::int64_t sliceLength = 128 * 1024;

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

QStringView view(const std::u16string &text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TextMatcher::TextMatcher(QString phrase, SearchOptions options)
    : m_phrase(std::move(phrase)), m_options(options)
{}

bool TextMatcher::isWholeWordAt(QStringView slice, qsizetype index) const
{
    if (!m_options.wholeWords)
        return true;
    const qsizetype end = index + m_phrase.size();
    if (index > 0 && isWordCharacter(slice[index - 1]) && isWordCharacter(m_phrase.front()))
        return false;
    if (end < slice.size() && isWordCharacter(slice[end]) && isWordCharacter(m_phrase.back()))
        return false;
    return true;
}

std::int64_t TextMatcher::findAll(const TextSource &text, std::int64_t from, std::int64_t to,
                                  const std::function<bool(TextRange)> &found) const
{
    const std::int64_t length = text.length();
    const auto phraseLength = static_cast<std::int64_t>(m_phrase.size());
    to = std::min(to, length);
    from = std::max<std::int64_t>(from, 0);
    if (phraseLength == 0)
        return to;
    const Qt::CaseSensitivity sensitivity =
        m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::int64_t position = from;
    while (position < to && position + phraseLength <= length) {
        // A slice holds the starts [position, sliceEnd) plus the rest of a match starting at its
        // last unit, and one unit of context on each side.
        const std::int64_t sliceEnd = std::min(to, position + sliceLength);
        const std::int64_t readFrom = position > 0 ? position - 1 : 0;
        const std::int64_t readTo = std::min(length, sliceEnd + phraseLength);
        const std::u16string slice = text.copy({readFrom, readTo - readFrom});
        const QStringView units = view(slice);
        qsizetype index = position - readFrom;
        const qsizetype lastStart = sliceEnd - readFrom;
        std::int64_t next = sliceEnd;
        while (true) {
            index = units.indexOf(m_phrase, index, sensitivity);
            if (index < 0 || index >= lastStart)
                break;
            if (!isWholeWordAt(units, index)) {
                ++index;
                continue;
            }
            const TextRange match{readFrom + index, phraseLength};
            if (!found(match))
                return match.end();
            index += m_phrase.size();
            next = std::max(next, match.end());
        }
        position = next;
    }
    return std::max(position, to);
}

std::optional<TextRange> TextMatcher::findForward(const TextSource &text, std::int64_t from,
                                                  std::optional<std::int64_t> to) const
{
    std::optional<TextRange> result;
    const std::int64_t limit = to.value_or(text.length());
    findAll(text, from, limit, [&](TextRange match) {
        if (match.end() <= limit)
            result = match;
        return false;
    });
    return result;
}

std::optional<TextRange> TextMatcher::findBackward(const TextSource &text,
                                                   std::int64_t before) const
{
    const auto phraseLength = static_cast<std::int64_t>(m_phrase.size());
    if (phraseLength == 0)
        return std::nullopt;
    // Walk back a slice at a time and take the last match of the first slice that has one.
    // Matches are taken left to right within a slice, as a forward search would take them.
    std::int64_t end = std::min(before, text.length());
    while (end >= phraseLength) {
        const std::int64_t start = std::max<std::int64_t>(0, end - sliceLength);
        std::optional<TextRange> last;
        findAll(text, start, end - phraseLength + 1, [&](TextRange match) {
            if (match.end() <= end)
                last = match;
            return true;
        });
        if (last)
            return last;
        if (start == 0)
            break;
        end = start + phraseLength - 1;
    }
    return std::nullopt;
}

bool TextMatcher::matches(const TextSource &text, TextRange range) const
{
    if (range.length != static_cast<std::int64_t>(m_phrase.size()) || range.length == 0)
        return false;
    return findForward(text, range.location, range.end()) == range;
}

} // namespace tavrinol
