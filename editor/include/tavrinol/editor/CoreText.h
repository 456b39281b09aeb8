// CoreText: the core's text and Qt's, converted both ways.
#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

namespace tavrinol {

/// The core keeps text as UTF-16 in std::u16string, Qt in QString, which is UTF-16 too: positions
/// carry over one to one, and a view needs no copy.
class CoreText {
public:
    /// \a text as a QString (a copy).
    static QString toQString(std::u16string_view text)
    {
        return QString::fromUtf16(text.data(), qsizetype(text.size()));
    }

    /// The units of \a text as the core reads text, without a copy: valid while \a text lives and
    /// is not changed.
    static std::u16string_view view(const QString &text)
    {
        return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
    }
};

} // namespace tavrinol
