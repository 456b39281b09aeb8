// JSON coding of stamps and snapshots on nlohmann::json, with the whole-second UTC date form.
#include "tavrinol/JsonCoding.h"

#include "JsonDate.h"
#include "JsonValues.h"
#include "tavrinol/Utf8Text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrinol {

using nlohmann::json;

namespace {

// Since this never returns, callers can use a value right after the failed-check branch, and
// integerFromJson() can end in a call to it without a return statement.
[[noreturn]] void fail(const std::string &what)
{
    throw JsonCodingError(what);
}

// Whole numbers are written without a fraction ("duration": 1500, not 1500.0), as long as the
// integer is exact; negative zero stays a double so that it reads back with its sign.
json numberJson(double value, const char *key)
{
    // JSON has no form for NaN or infinity, and nlohmann::json would write them as null, which
    // optionalMember() reads back as an absent value. They are refused here so that a number is
    // not lost silently.
    if (!std::isfinite(value))
        fail(std::string("\"") + key + "\" is not a finite number");
    // Below this limit a whole double converts to a 64-bit integer and back without change. So
    // 1500.0 is stored as 1500, while 12.5, 1e300 and -0.0 stay doubles.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (value == std::trunc(value) && std::fabs(value) < exactLimit &&
        !(value == 0 && std::signbit(value)))
        return static_cast<std::int64_t>(value);
    return value;
}

// Hands back the reference it was given, so a decoder can check and bind in one statement. The
// text in what starts the message, as in "a line is not a JSON object".
const json &requireObject(const json &value, const char *what)
{
    if (!value.is_object())
        fail(std::string(what) + " is not a JSON object");
    return value;
}

// The member's value, or nothing when the key is absent or its value is null.
const json *optionalMember(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // The pointer leads into the object itself, so it is valid only while that object lives and is
    // not changed.
    return &*it;
}

// Unlike in optionalMember(), a null counts as present here. The type check that follows then
// refuses it: "duration": null fails as not a number, not as missing.
const json &requiredMember(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        fail(std::string("missing \"") + key + "\"");
    return *it;
}

double numberFromJson(const json &value, const char *key)
{
    if (!value.is_number())
        fail(std::string("\"") + key + "\" is not a number");
    // Integers are accepted as well as fractions; one too large for a double to hold exactly is
    // rounded.
    const double number = value.get<double>();
    if (!std::isfinite(number)) // possible in a value built in memory rather than parsed
        fail(std::string("\"") + key + "\" is out of range");
    return number;
}

bool boolFromJson(const json &value, const char *key)
{
    if (!value.is_boolean())
        fail(std::string("\"") + key + "\" is not a boolean");
    return value.get<bool>();
}

std::int64_t integerFromJson(const json &value, const char *key)
{
    // The unsigned case has to come first: the library's is_number_integer() is true for unsigned
    // values too, and reading 2^63 or more as signed would turn it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            fail(std::string("\"") + key + "\" is out of range");
        return std::int64_t(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // 7.0 is the integer 7; 7.5 is not an integer. 2^63 itself no longer fits.
        const double number = value.get<double>();
        // The bound keeps the cast within the integer's range. NaN fails the first test and
        // infinity the second, so both reach the error below, as 7.5 does.
        if (number == std::trunc(number) && std::fabs(number) < 9223372036854775808.0)
            return static_cast<std::int64_t>(number);
    }
    fail(std::string("\"") + key + "\" is not an integer");
}

std::u16string textFromJson(const json &value, const char *key)
{
    if (!value.is_string())
        fail(std::string("\"") + key + "\" is not a string");
    auto text = Utf8Text::toUtf16(value.get_ref<const std::string &>());
    // The JSON parser already rejects malformed UTF-8, so this matters for values built in memory.
    if (!text)
        fail(std::string("\"") + key + "\" is not valid UTF-8");
    return std::move(*text);
}

Instant dateFromJson(const json &value, const char *key)
{
    if (!value.is_string())
        fail(std::string("\"") + key + "\" is not a date string");
    const auto instant = JsonDate::parse(value.get_ref<const std::string &>());
    if (!instant)
        fail(std::string("\"") + key + "\" is not a whole-second UTC date-time");
    return *instant;
}

// Runs a decode and turns every error of the JSON library into the coding's one error type.
template <typename Decode> auto decoding(Decode decode) -> decltype(decode())
{
    try {
        return decode();
    } catch (const JsonCodingError &) {
        // Decoders nest, as lineFromJson() does inside snapshotFromJson(), so an inner error
        // passes through each outer wrapper with its message unchanged. Exceptions from outside
        // the JSON library, such as std::bad_alloc, are not converted.
        throw;
    } catch (const json::exception &error) {
        throw JsonCodingError(error.what());
    }
}

// Indented output with " : " between key and value, one member or element per line.
void writeIndented(std::string &out, const json &value, int depth)
{
    const auto indent = [&out](int level) { out.append(std::size_t(level) * 2, ' '); };
    // Empty objects and arrays take the last branch, where dump() writes them as {} or [] on one
    // line.
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ",\n";
            first = false;
            indent(depth + 1);
            // The key is wrapped as a JSON string so that dump() adds the quotes and escapes.
            out += json(it.key()).dump();
            out += " : ";
            // The nested value opens on the key's own line, so the callee indents only its members
            // and its closing bracket, never its start.
            writeIndented(out, it.value(), depth + 1);
        }
        out += '\n';
        indent(depth);
        out += '}';
    } else if (value.is_array() && !value.empty()) {
        out += "[\n";
        bool first = true;
        for (const json &element : value) {
            if (!first)
                out += ",\n";
            first = false;
            indent(depth + 1);
            writeIndented(out, element, depth + 1);
        }
        out += '\n';
        indent(depth);
        out += ']';
    } else {
        out += value.dump();
    }
}

} // namespace

json toJson(StampMode mode)
{
    return std::string(rawValue(mode));
}

json toJson(const StampFormat &format)
{
    // The library makes an object of a list whose elements are all pairs starting with a string.
    // All four flags are written, false ones too, because stampFormatFromJson() requires each.
    return json{{"hours", format.hours},
                {"minutes", format.minutes},
                {"seconds", format.seconds},
                {"subseconds", format.subseconds}};
}

json toJson(const LineStamp &stamp)
{
    json object = json::object();
    object["kind"] = toJson(stamp.kind);
    // An empty optional leaves its key out instead of writing null; lineStampFromJson() treats
    // both alike.
    if (stamp.remaining)
        object["remaining"] = numberJson(*stamp.remaining, "remaining");
    if (stamp.wallClock)
        object["wallClock"] = JsonDate::format(*stamp.wallClock);
    if (stamp.mediaPosition)
        object["mediaPosition"] = numberJson(*stamp.mediaPosition, "mediaPosition");
    return object;
}

json toJson(const NoteSnapshot::Line &line)
{
    json object = json::object();
    object["text"] = Utf8Text::fromUtf16(line.text);
    if (line.stamp)
        object["stamp"] = toJson(*line.stamp);
    return object;
}

json toJson(const NoteSnapshot &snapshot)
{
    // An explicit array makes a note without lines give []. A default-constructed value would stay
    // null, which snapshotFromJson() refuses.
    json lines = json::array();
    for (const NoteSnapshot::Line &line : snapshot.lines)
        lines.push_back(toJson(line));
    json object = json::object();
    object["version"] = snapshot.version;
    object["duration"] = numberJson(snapshot.duration, "duration");
    if (snapshot.heldRemaining)
        object["heldRemaining"] = numberJson(*snapshot.heldRemaining, "heldRemaining");
    object["format"] = toJson(snapshot.format);
    object["stampMode"] = toJson(snapshot.stampMode);
    object["lines"] = std::move(lines);
    return object;
}

// The parameter hides the type name json, so declarations in the body use auto; the other decoders
// do the same.
StampMode stampModeFromJson(const json &json)
{
    return decoding([&] {
        if (!json.is_string())
            fail("a stamp mode is not a string");
        const auto mode = stampModeFromRawValue(json.get_ref<const std::string &>());
        if (!mode)
            fail("unknown stamp mode \"" + json.get<std::string>() + "\"");
        return *mode;
    });
}

StampFormat stampFormatFromJson(const json &json)
{
    return decoding([&] {
        const auto &object = requireObject(json, "a stamp format");
        // C++ leaves the order of evaluating arguments open, so when several flags are missing or
        // wrong, which one the error names is not fixed.
        return StampFormat(boolFromJson(requiredMember(object, "hours"), "hours"),
                           boolFromJson(requiredMember(object, "minutes"), "minutes"),
                           boolFromJson(requiredMember(object, "seconds"), "seconds"),
                           boolFromJson(requiredMember(object, "subseconds"), "subseconds"));
    });
}

LineStamp lineStampFromJson(const json &json)
{
    return decoding([&] {
        const auto &object = requireObject(json, "a stamp");
        std::optional<StampMode> kind;
        std::optional<double> remaining;
        std::optional<Instant> wallClock;
        if (const auto *value = optionalMember(object, "kind"))
            kind = stampModeFromJson(*value);
        if (const auto *value = optionalMember(object, "remaining"))
            remaining = numberFromJson(*value, "remaining");
        if (const auto *value = optionalMember(object, "wallClock"))
            wallClock = dateFromJson(*value, "wallClock");
        // A missing kind is passed on as an empty optional, with no default chosen here. The media
        // position is not a constructor argument and is set afterwards.
        LineStamp stamp(remaining, wallClock, kind);
        if (const auto *value = optionalMember(object, "mediaPosition"))
            stamp.mediaPosition = numberFromJson(*value, "mediaPosition");
        return stamp;
    });
}

NoteSnapshot::Line lineFromJson(const json &json)
{
    return decoding([&] {
        const auto &object = requireObject(json, "a line");
        std::optional<LineStamp> stamp;
        if (const auto *value = optionalMember(object, "stamp"))
            stamp = lineStampFromJson(*value);
        return NoteSnapshot::Line(textFromJson(requiredMember(object, "text"), "text"), stamp);
    });
}

NoteSnapshot snapshotFromJson(const json &json)
{
    return decoding([&] {
        const auto &object = requireObject(json, "a snapshot");
        // A snapshot without a version counts as version 1, and one without a stamp mode as
        // countdown. Duration, format and lines must be present, and unknown keys are ignored.
        std::int64_t version = 1;
        if (const auto *value = optionalMember(object, "version"))
            version = integerFromJson(*value, "version");
        const double duration = numberFromJson(requiredMember(object, "duration"), "duration");
        std::optional<double> heldRemaining;
        if (const auto *value = optionalMember(object, "heldRemaining"))
            heldRemaining = numberFromJson(*value, "heldRemaining");
        const StampFormat format = stampFormatFromJson(requiredMember(object, "format"));
        StampMode stampMode = StampMode::countdown;
        if (const auto *value = optionalMember(object, "stampMode"))
            stampMode = stampModeFromJson(*value);
        const auto &linesJson = requiredMember(object, "lines");
        // Iterating a JSON object would visit its member values, and iterating a single number
        // would visit that number, so the loop below cannot tell by itself that this is not an
        // array.
        if (!linesJson.is_array())
            fail("\"lines\" is not an array");
        std::vector<NoteSnapshot::Line> lines;
        lines.reserve(linesJson.size());
        for (const auto &line : linesJson)
            lines.push_back(lineFromJson(line));
        return NoteSnapshot(version, duration, heldRemaining, format, stampMode, std::move(lines));
    });
}

std::string encodeSnapshot(const NoteSnapshot &snapshot)
{
    // Object members are kept in ascending key order by nlohmann::json itself.
    const json object = toJson(snapshot);
    // dump() throws a library exception on a string that is not valid UTF-8, and the wrapper
    // converts it. A non-finite number has already failed in toJson() above, with the coding's own
    // error type.
    return decoding([&] {
        std::string out;
        writeIndented(out, object, 0);
        return out;
    });
}

NoteSnapshot decodeSnapshot(std::string_view text)
{
    // The parser throws on malformed text, on anything but whitespace after the value and on
    // numbers too large for a double; the wrapper converts these errors too. If a key is repeated,
    // its last value counts.
    return decoding([&] { return snapshotFromJson(json::parse(text.begin(), text.end())); });
}

} // namespace tavrinol
