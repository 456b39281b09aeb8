// FuzzText: fuzzer bytes as UTF-16 text, decoded as UTF-8 with U+FFFD for malformed sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrinol::fuzz {

// Decodes one sequence per pass and turns a malformed one into U+FFFD, so every input gives some
// text and empty input gives an empty string.
inline std::u16string utf16FromBytes(const std::uint8_t *data, std::size_t size)
{
    std::u16string out;
    // No sequence yields more units than it has bytes, so size is an upper bound.
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t lead = data[i];
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
        // Checked before the loop, which reads up to length - 1 bytes past the lead.
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= size;
        for (int k = 1; ok && k < length; ++k) {
            ok = (data[i + static_cast<std::size_t>(k)] & 0xC0) == 0x80;
            c = (c << 6) | (data[i + static_cast<std::size_t>(k)] & 0x3F);
        }
        // Indexed by length to reject overlong forms: C0 80 decodes to 0, below 0x80.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && c >= minimum[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!ok) {
            out += u'\uFFFD';
            // Only the lead is skipped, so E2 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        // U+1F600 leaves 0xF600, which splits into D83D and DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

} // namespace tavrinol::fuzz
