// NoteLineSyntax: what the note reader makes of one line of a note's text, shared with the writer
// so that it knows which lines need an escape to read back as they were.
#pragma once

#include <string_view>

namespace tavrinol::noteLine {

/// The header line that turns escapes on: "escapes: \" (key and value as the reader finds them).
constexpr std::u16string_view escapesKey = u"escapes";
constexpr std::u16string_view escapesValue = u"\\";
/// In a file whose header turns escapes on, a line that begins with it is plain text: the rest
/// of the line, never a stamp, never a continuation, never skipped as blank.
constexpr char16_t escape = u'\\';

/// Tab and the Unicode space separators (category Zs): what lines and values are trimmed of.
inline bool isWhiteSpace(char16_t c)
{
    return c == u'\t' || c == u' ' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

/// True when \a text holds nothing but white space: before the first line of a note, the reader
/// skips such a line.
inline bool isBlank(std::u16string_view text)
{
    for (const char16_t c : text) {
        if (!isWhiteSpace(c))
            return false;
    }
    return true;
}

/// True when \a line, as a line of the file, reads as a stamped line. Defined by the reader.
bool readsAsStamped(std::u16string_view line);

/// True when \a line, as a line of a header after its settings, keeps the block a header (see
/// the reader). Defined by the reader.
bool isFrontMatter(std::u16string_view line);

} // namespace tavrinol::noteLine
