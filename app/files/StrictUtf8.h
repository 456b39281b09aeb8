// StrictUtf8: decodes bytes that must be UTF-8 text, refusing anything else.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavrinol {

/// The one UTF-8 check of the program, so every reader refuses the same files.
class StrictUtf8 {
public:
    /// \a bytes as text, or nothing when they are not valid UTF-8 (an overlong form, an encoded
    /// surrogate, a sequence cut off at the end). A byte-order mark at the start is dropped.
    static std::optional<QString> decode(const QByteArray &bytes);
};

} // namespace tavrinol
