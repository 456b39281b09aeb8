// TextRange: a span of text as (location, length), counted in UTF-16 code units.
#pragma once

#include <cstdint>

namespace tavrinol {

struct TextRange {
    std::int64_t location = 0;
    std::int64_t length = 0;

    constexpr std::int64_t end() const { return location + length; }

    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};

} // namespace tavrinol
