// NoteLineSyntax: what the note reader makes of one line of a note's text, shared with the writer
// so that it knows which lines need an escape to read back as they were.
#pragma once

#include "tavrinol/LineStamp.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrinol::noteLine {

/// The header line that turns escapes on: "escapes: \" (key and value as the reader finds them).
constexpr std::u16string_view escapesKey = u"escapes";
constexpr std::u16string_view escapesValue = u"\\";
/// The header lines of the note's table of media tracks: "media-track: LOCATION" starts the
/// next track (numbered from 1 in file order), "media-title: TITLE" names the track before it,
/// and "media-followed: N" says which track the note followed when it was saved.
constexpr std::u16string_view mediaTrackKey = u"media-track";
constexpr std::u16string_view mediaTitleKey = u"media-title";
constexpr std::u16string_view mediaFollowedKey = u"media-followed";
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

/// The marks of a task list item ("- [ ] ", "- [x] ", "- [X] "), all of this length. A stamped
/// line whose text begins with one is written with the stamp after the mark, "- [ ] [stamp] rest",
/// so that the file reads as a task list in other Markdown tools.
constexpr std::size_t taskMarkLength = 6;
inline bool beginsWithTaskMark(std::u16string_view text)
{
    return text.size() >= taskMarkLength && text[0] == u'-' && text[1] == u' ' && text[2] == u'[' &&
           (text[3] == u' ' || text[3] == u'x' || text[3] == u'X') && text[4] == u']' &&
           text[5] == u' ';
}

/// True when \a line, as a line of the file, reads as a stamped line. Defined by the reader.
bool readsAsStamped(std::u16string_view line);

/// What a stamped line of the file holds: its stamp, and where its text begins (after the "]"
/// and the one space the reader drops). The text is the line's first \a markLength units (a
/// task mark before the stamp, else none) followed by the line from \a textStart.
struct StampedLine {
    LineStamp stamp;
    std::size_t textStart = 0;
    std::size_t markLength = 0;
};

/// The stamp that begins \a line as the reader reads it, and where its text starts; nothing
/// when the line is no stamped line. Defined by the reader.
std::optional<StampedLine> readStamped(std::u16string_view line);

/// True when \a line, as a line of a header after its settings, keeps the block a header (see
/// the reader). Defined by the reader.
bool isFrontMatter(std::u16string_view line);

} // namespace tavrinol::noteLine
