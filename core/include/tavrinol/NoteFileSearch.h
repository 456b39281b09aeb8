// NoteFileSearch: the lines of a note file that hold a phrase, numbered as the file's lines.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/TextRange.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Finds a phrase in one line of text. The rules (letter case, word edges) are the caller's, so
/// that a search across notes matches exactly as the find bar does.
class LineMatcher {
public:
    virtual ~LineMatcher() = default;
    /// Appends to \a matches every match in \a text, in order and not overlapping.
    virtual void findAll(std::u16string_view text, std::vector<TextRange> &matches) const = 0;
};

/// One line of a note file that holds the phrase.
struct NoteSearchHit {
    /// The line's number in the file, counted from 1 as `grep -n` counts them (header lines and
    /// continuation lines included).
    std::int64_t fileLine = 0;
    /// The 0-based number of the note line this file line belongs to, as the editor counts lines.
    std::int64_t noteLine = 0;
    /// The stamp of that note line, when it has one.
    std::optional<LineStamp> stamp;
    /// The text of the file line without its stamp, escape or continuation indent.
    std::u16string text;
    /// Where the phrase stands in \a text.
    std::vector<TextRange> matches;

    friend bool operator==(const NoteSearchHit &, const NoteSearchHit &) = default;
};

struct NoteFileSearch {
    /// Calls \a hit, in file order, for each line of the note text \a fileText in which
    /// \a matcher finds something. A note file (\a markdown) is read as the note reader reads it:
    /// the settings header is not searched, a stamp is not part of the text, a continuation line
    /// carries the stamp of the line it continues. Any other text is searched line by line,
    /// unstamped, as plain text opens. Stops early when \a hit returns false; returns false then.
    static bool search(std::u16string_view fileText, bool markdown, const LineMatcher &matcher,
                       const std::function<bool(NoteSearchHit)> &hit);
};

} // namespace tavrinol
