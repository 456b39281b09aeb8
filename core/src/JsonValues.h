// The JSON values of the stamp records and the note snapshot, on nlohmann::json: the pieces
// behind encodeSnapshot/decodeSnapshot, private to the core (and its tests).
#pragma once

#include "tavrinol/JsonCoding.h"
#include "tavrinol/LineStamp.h"
#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/StampFormat.h"
#include "tavrinol/StampMode.h"

#include <nlohmann/json.hpp>

namespace tavrinol {

// Each throws JsonCodingError as encodeSnapshot and decodeSnapshot do.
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

} // namespace tavrinol
