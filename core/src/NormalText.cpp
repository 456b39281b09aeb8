// NormalText: line breaks, paragraph separators and frame marks put into the note's one form.
#include "tavrinol/NormalText.h"

#include "tavrinol/SoftLineBreak.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinol {

namespace {

constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';
constexpr char16_t paragraphSeparator = u'\u2029';
constexpr char16_t replacement = u'\uFFFD';

bool isFrameMark(char16_t unit)
{
    return unit == u'\uFDD0' || unit == u'\uFDD1';
}

// Units the normal form changes (CR, U+2029, the frame marks).
bool needsChange(char16_t unit)
{
    return unit == carriageReturn || unit == paragraphSeparator || isFrameMark(unit);
}

// Whether a line's text needs any work. Every line of every note read is scanned, so eight units
// are looked at a time where SSE2 is there, as the reader looks for line feeds.
bool holdsBreakOrChange(std::u16string_view text)
{
    const char16_t *data = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi16(lineFeed);
    const __m128i ret = _mm_set1_epi16(carriageReturn);
    const __m128i separator = _mm_set1_epi16(static_cast<short>(paragraphSeparator));
    // U+FDD0 and U+FDD1 differ in the lowest bit only.
    const __m128i frameMask = _mm_set1_epi16(static_cast<short>(0xFFFE));
    const __m128i frame = _mm_set1_epi16(static_cast<short>(0xFDD0));
    for (; at + 8 <= size; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i breaks =
            _mm_or_si128(_mm_cmpeq_epi16(units, feed), _mm_cmpeq_epi16(units, ret));
        const __m128i others =
            _mm_or_si128(_mm_cmpeq_epi16(units, separator),
                         _mm_cmpeq_epi16(_mm_and_si128(units, frameMask), frame));
        if (_mm_movemask_epi8(_mm_or_si128(breaks, others)) != 0)
            return true;
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == lineFeed || needsChange(data[at]))
            return true;
    }
    return false;
}

} // namespace

bool NormalText::isNormal(std::u16string_view text)
{
    return std::none_of(text.begin(), text.end(), needsChange);
}

std::u16string NormalText::of(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == carriageReturn) {
            result.push_back(lineFeed);
            if (i + 1 < text.size() && text[i + 1] == lineFeed)
                ++i;
        } else if (unit == paragraphSeparator) {
            result.push_back(softLineBreak);
        } else if (isFrameMark(unit)) {
            result.push_back(replacement);
        } else {
            result.push_back(unit);
        }
    }
    return result;
}

bool NormalText::areNormal(const std::vector<NoteSnapshot::Line> &lines)
{
    return std::none_of(lines.begin(), lines.end(), [](const NoteSnapshot::Line &line) {
        return holdsBreakOrChange(line.text);
    });
}

std::vector<NoteSnapshot::Line> NormalText::lines(std::vector<NoteSnapshot::Line> lines)
{
    if (areNormal(lines))
        return lines;
    std::vector<NoteSnapshot::Line> result;
    result.reserve(lines.size());
    for (NoteSnapshot::Line &line : lines) {
        if (!holdsBreakOrChange(line.text)) {
            result.push_back(std::move(line));
            continue;
        }
        const std::u16string text = of(line.text);
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            const std::size_t end = std::min(text.find(lineFeed, start), text.size());
            const bool stamped = first || end > start;
            // Filled in place: moving a new string into the record trips a false "maybe
            // uninitialized" warning of GCC 12.
            result.emplace_back(std::u16string(), stamped ? line.stamp : std::nullopt);
            result.back().text.assign(text, start, end - start);
            if (end == text.size())
                break;
            start = end + 1;
        }
    }
    return result;
}

} // namespace tavrinol
