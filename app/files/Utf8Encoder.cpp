// Utf8Encoder: UTF-16 text to the UTF-8 bytes of a file, into a buffer the caller holds.
#include "Utf8Encoder.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinol {

// Turns UTF-16 into UTF-8 in one forward pass that keeps no state between calls, so text cut
// inside a surrogate pair yields "?" for each half. append() never checks for room: the caller
// sizes the buffer with bound() first, as encode() does, and learns the real length from the end
// returned.
qsizetype Utf8Encoder::bound(std::u16string_view text)
{
    qsizetype bytes = qsizetype(text.size());
    for (const char16_t unit : text)
        bytes += qsizetype(unit >= 0x80) + qsizetype(unit >= 0x800);
    return bytes;
}

QByteArray Utf8Encoder::encode(std::u16string_view text)
{
    QByteArray bytes(bound(text), Qt::Uninitialized);
    // The bound can be too high: a surrogate pair is counted as six bytes but takes four, a lone
    // surrogate as three but takes one.
    bytes.truncate(append(bytes.data(), text) - bytes.constData());
    return bytes;
}

// Runs of ASCII go sixteen units at a time where SSE2 is there, else eight.
char *Utf8Encoder::append(char *out, std::u16string_view text)
{
    const char16_t *at = text.data();
    const char16_t *const end = at + text.size();
    while (at < end) {
#if defined(__SSE2__)
        if (end - at >= 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 8));
            const __m128i wide = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(-128));
            // A lane is zero only when both its units are below 0x80, so the pack below narrows
            // without saturating.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(low, high));
                out += 16;
                at += 16;
                continue;
            }
        }
#endif
        // With SSE2 this still takes ASCII runs of 8 to 15 units near the end.
        if (end - at >= 8) {
            std::uint64_t first = 0;
            std::uint64_t second = 0;
            std::memcpy(&first, at, 8);
            std::memcpy(&second, at + 4, 8);
            if (((first | second) & 0xFF80FF80FF80FF80u) == 0) {
                for (int i = 0; i < 8; ++i)
                    out[i] = static_cast<char>(at[i]);
                out += 8;
                at += 8;
                continue;
            }
        }
        // One character is encoded here, then the loop tries the runs again.
        const char16_t unit = *at++;
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xDC00 && at < end && *at >= 0xDC00 && *at <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            const char32_t point = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (*at++ - 0xDC00);
            *out++ = static_cast<char>(0xF0 | (point >> 18));
            *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (point & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

} // namespace tavrinol
