// JSON coding of the stamp records and the note snapshot (used by the legacy session store).
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/StampFormat.h"
#include "tavrinol/StampMode.h"

#include <nlohmann/json.hpp>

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

// Values. Dates ("wallClock") are ISO 8601 internet date-times in UTC with whole seconds and the
// designator "Z" ("2024-03-05T09:15:02Z"): written with any fraction of a second dropped, and read
// only in exactly that form (a fraction, or another zone designator, fails the decode).
nlohmann::json toJson(StampMode mode);
nlohmann::json toJson(const StampFormat &format);
nlohmann::json toJson(const LineStamp &stamp);
nlohmann::json toJson(const NoteSnapshot::Line &line);
nlohmann::json toJson(const NoteSnapshot &snapshot);

StampMode stampModeFromJson(const nlohmann::json &json);
StampFormat stampFormatFromJson(const nlohmann::json &json);
LineStamp lineStampFromJson(const nlohmann::json &json);
NoteSnapshot::Line lineFromJson(const nlohmann::json &json);
NoteSnapshot snapshotFromJson(const nlohmann::json &json);

/// The snapshot as indented JSON text with sorted keys. Throws JsonCodingError for non-finite
/// numbers.
std::string encodeSnapshot(const NoteSnapshot &snapshot);
/// Parses and decodes JSON text. Throws JsonCodingError on malformed text or any decode failure.
NoteSnapshot decodeSnapshot(std::string_view text);

} // namespace tavrinol
