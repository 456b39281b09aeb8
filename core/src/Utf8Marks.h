// Utf8Marks: what a note line's UTF-8 bytes hold that the reader or the writer must treat apart.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinol::utf8marks {

/// What one pass over a line's bytes finds.
struct Marks {
    /// A carriage return or a line feed.
    bool lineBreak = false;
    /// A soft line break, U+2028 (E2 80 A8).
    bool softBreak = false;
    /// U+2029 (E2 80 A9) or a frame mark, U+FDD0 or U+FDD1 (EF B7 90, EF B7 91): units the
    /// note's normal form changes.
    bool changed = false;
};

/// Looks at the three bytes at \a at, the lead of a character from U+2000 on.
inline void markCharacter(const unsigned char *at, const unsigned char *end, Marks &marks)
{
    if (end - at < 3)
        return;
    if (at[0] == 0xE2 && at[1] == 0x80) {
        marks.softBreak = marks.softBreak || at[2] == 0xA8;
        marks.changed = marks.changed || at[2] == 0xA9;
    } else if (at[0] == 0xEF && at[1] == 0xB7 && (at[2] == 0x90 || at[2] == 0x91)) {
        marks.changed = true;
    }
}

inline bool isMarked(unsigned char c)
{
    return c == '\r' || c == '\n' || c == 0xE2 || c == 0xEF;
}

/// The marks of \a bytes. Sixteen bytes are looked at a time where SSE2 is there: every line of
/// a note read or written from its bytes is scanned, and most hold none of these.
inline Marks of(std::string_view bytes)
{
    Marks marks;
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = at + bytes.size();
#if defined(__SSE2__)
    const __m128i ret = _mm_set1_epi8('\r');
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i e2 = _mm_set1_epi8(static_cast<char>(0xE2));
    const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
    const auto block = [&](const unsigned char *from) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i breaks =
            _mm_or_si128(_mm_cmpeq_epi8(units, ret), _mm_cmpeq_epi8(units, feed));
        const __m128i leads = _mm_or_si128(_mm_cmpeq_epi8(units, e2), _mm_cmpeq_epi8(units, ef));
        marks.lineBreak = marks.lineBreak || _mm_movemask_epi8(breaks) != 0;
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(leads)); mask != 0;
             mask &= mask - 1)
            markCharacter(from + __builtin_ctz(mask), end, marks);
    };
    if (end - at >= 16) {
        for (; end - at >= 16; at += 16)
            block(at);
        // The last few bytes in a block that overlaps the one before: looking at a byte twice
        // finds nothing new.
        if (at < end)
            block(end - 16);
        return marks;
    }
#endif
    for (; at < end; ++at) {
        if (!isMarked(*at))
            continue;
        if (*at == '\r' || *at == '\n')
            marks.lineBreak = true;
        else
            markCharacter(at, end, marks);
    }
    return marks;
}

} // namespace tavrinol::utf8marks
