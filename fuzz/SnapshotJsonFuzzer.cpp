// Fuzz target: decoding any bytes as snapshot JSON; a decode fails only with JsonCodingError, and
// what decodes encodes again (unless a number is not finite) and decodes to the same snapshot.
#include "tavrinol/JsonCoding.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        const tavrinol::NoteSnapshot snapshot = tavrinol::decodeSnapshot(text);
        const std::string encoded = tavrinol::encodeSnapshot(snapshot);
        if (!(tavrinol::decodeSnapshot(encoded) == snapshot))
            std::abort();
    } catch (const tavrinol::JsonCodingError &) {
    }
    return 0;
}
