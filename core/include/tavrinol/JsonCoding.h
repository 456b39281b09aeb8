// JSON coding of the note snapshot (used by the legacy session store). The JSON library is the
// core's own business: this header shows only text in and text out.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrinol {

/// The one error of JSON coding: a decode that found a missing key, a wrong type or an unknown
/// value, or an encode of a number that is not finite. Decoding never yields a partial result.
class JsonCodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The snapshot as indented JSON text with sorted keys. Throws JsonCodingError for non-finite
/// numbers. Dates ("wallClock") are ISO 8601 internet date-times in UTC with whole seconds and the
/// designator "Z" ("2024-03-05T09:15:02Z"), written with any fraction of a second dropped.
std::string encodeSnapshot(const NoteSnapshot &snapshot);
/// Parses and decodes JSON text. Throws JsonCodingError on malformed text or any decode failure
/// (dates are read only in the form above: a fraction, or another zone designator, fails).
NoteSnapshot decodeSnapshot(std::string_view text);

} // namespace tavrinol
