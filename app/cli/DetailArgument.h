// DetailArgument: reads a stamp format written as in a note file's "detail:" line, strictly.
#pragma once

#include <tavrinol/StampFormat.h>

#include <QString>

#include <optional>

namespace tavrinol {

/// The command line's form of a stamp format: the fields "h", "m", "s" and "s.1" (seconds with
/// tenths) joined by ":" in any order, as a note file's "detail:" line holds them ("h:m:s.1",
/// "h:m:s", "m"), or "none" for a format without fields. Letter case and spaces around the fields
/// do not matter. Unlike the note reader, which makes the best of any hand-edited value, a typing
/// mistake here is refused rather than quietly read as some other format.
class DetailArgument {
public:
    /// The format \a text names, or nothing when it is empty, holds an unknown or empty field, or
    /// mixes "none" with fields.
    static std::optional<StampFormat> parse(const QString &text);
};

} // namespace tavrinol
