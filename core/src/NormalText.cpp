// NormalText: line breaks, paragraph separators and frame marks put into the note's one form.
#include "tavrinol/NormalText.h"

#include <algorithm>
#include <utility>

namespace tavrinol {

namespace {

constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';
constexpr char16_t paragraphSeparator = u'\u2029';
constexpr char16_t softLineBreak = u'\u2028';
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

bool holdsBreakOrChange(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char16_t unit) { return unit == lineFeed || needsChange(unit); });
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
