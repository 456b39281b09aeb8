// StringTextSource: a TextSource over a text in memory.
#pragma once

#include "tavrinol/TextSource.h"

#include <algorithm>
#include <string_view>

namespace tavrinol {

/// Views \a text without copying it; the text must outlive the source.
class StringTextSource final : public TextSource {
public:
    explicit StringTextSource(std::u16string_view text) : m_text(text) {}

    std::int64_t length() const override { return static_cast<std::int64_t>(m_text.size()); }

    /// The units of \a range, clamped to the text.
    std::u16string copy(TextRange range) const override
    {
        const auto size = length();
        const auto location = std::clamp<std::int64_t>(range.location, 0, size);
        const auto count = std::clamp<std::int64_t>(range.length, 0, size - location);
        return std::u16string(
            m_text.substr(static_cast<std::size_t>(location), static_cast<std::size_t>(count)));
    }

private:
    std::u16string_view m_text;
};

} // namespace tavrinol
