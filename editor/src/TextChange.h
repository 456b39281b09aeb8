// TextChange: one change of the note's text as the user made it.
#pragma once

#include <cstdint>
#include <string>

namespace tavrinol {

/// At `position`, the units `removed` were replaced by `inserted` (UTF-16, hard breaks as LF).
struct TextChange {
    std::int64_t position = 0;
    std::u16string removed;
    std::u16string inserted;

    std::int64_t removedLength() const { return static_cast<std::int64_t>(removed.size()); }
    std::int64_t insertedLength() const { return static_cast<std::int64_t>(inserted.size()); }
};

} // namespace tavrinol
