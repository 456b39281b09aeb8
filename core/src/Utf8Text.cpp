// UTF-8 to and from UTF-16, strict on input.
#include "tavrinol/Utf8Text.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinol {

namespace {

// Converts between UTF-8 and UTF-16 and checks UTF-8, keeping no state between calls. Encoding
// walks the UTF-16 units, joins surrogate pairs and hands one code point at a time to the byte
// writer. Of the two decoders, one gives up on the first malformed sequence, while the other puts
// U+FFFD in its place and goes on; the checker builds no output. All three readers accept the same
// sequences, refusing overlong forms, surrogates and values past U+10FFFF, so a change to one of
// them has to be made in the others too.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string Utf8Text::fromUtf16(std::u16string_view text)
{
    std::string out;
    // A lower bound: a unit gives at least one byte, and a pair gives four.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            // The low half is used up here; left in place, it would come out again as an unpaired
            // U+FFFD.
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Unpaired halves have no UTF-8 form, so the result stays well formed whatever the
            // input.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::optional<std::u16string> Utf8Text::toUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length;
        char32_t c;
        // The least value that needs this many bytes; a smaller result means an overlong form.
        char32_t smallest;
        if (lead < 0x80) {
            out += char16_t(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        // Keeps bytes[i + k] below in range; i is less than the size here, so the subtraction
        // cannot wrap.
        if (bytes.size() - i < length)
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // C0 AF, for example, decodes to 0x2F, below 0x80, and is refused rather than read as a
        // slash.
        if (c < smallest || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c))
            return std::nullopt;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += length;
    }
    return out;
}

void Utf8Text::appendUtf16(std::u16string &out, std::string_view bytes)
{
    // Never more units than bytes: written in place, then cut to what was written.
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t *to = out.data() + start;
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            *to++ = lead;
            ++at;
            continue;
        }
        // Length 0 stands for a byte that cannot lead: a continuation byte, or F8 and above.
        const int length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Checked before the loop, so that a sequence cut off by the end is not read past it.
        bool ok = length > 0 && end - at >= length;
        for (int k = 1; ok && k < length; ++k) {
            ok = (at[k] & 0xC0) == 0x80;
            c = (c << 6) | (at[k] & 0x3F);
        }
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // A length of 0 has already failed through ok.
        if (!ok || c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            *to++ = u'\uFFFD';
            // Only one byte is passed over, so the bytes after it are tried as leads again: ED A0
            // 80 becomes three U+FFFD, and E2 82 at the end becomes two.
            ++at;
            continue;
        }
        if (c >= 0x10000) {
            *to++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *to++ = static_cast<char16_t>(c);
        }
        at += length;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

bool Utf8Text::isWellFormed(std::string_view bytes)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = at + bytes.size();
    while (at < end) {
        // Text is mostly ASCII: sixteen bytes at a time (eight without SSE2), skipping straight
        // to the first byte with its high bit.
#if defined(__SSE2__)
        if (end - at >= 16) {
            // Bit n of the mask is the high bit of byte n.
            const auto high = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at))));
            if (high == 0) {
                at += 16;
                continue;
            }
            // The mask is not zero here, as __builtin_ctz needs; 0x0010 moves on by 4, so at stays
            // before end.
            at += __builtin_ctz(high);
        }
#else
        std::uint64_t word;
        // The copy makes the read valid at any alignment.
        if (end - at >= 8 && (std::memcpy(&word, at, 8), (word & 0x8080808080808080u) == 0)) {
            at += 8;
            continue;
        }
#endif
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The second byte's range depends on the lead: it rules out overlong forms, surrogates
        // and values past U+10FFFF.
        std::size_t length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 A0 80 is U+0800, the first value that needs three bytes; ED 9F BF is U+D7FF, the
            // last before the surrogates.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte
            // range.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length comes first, as at[1] may lie past the end.
        if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((at[k] & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

} // namespace tavrinol
