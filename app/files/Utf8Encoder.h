// Utf8Encoder: UTF-16 text to the UTF-8 bytes of a file, into a buffer the caller holds.
#pragma once

#include <QByteArray>

#include <string_view>

namespace tavrinol {

/// Encodes as QString::toUtf8() does, bit for bit (a surrogate without its pair becomes "?"),
/// without a QString or a QByteArray of its own in between: the file writer and the command line
/// encode a whole note straight into the one buffer they write. Safe on any thread.
struct Utf8Encoder {
    /// At least as many bytes as \a text takes in UTF-8: one a unit, two from U+0080, three
    /// from U+0800 (a surrogate pair, four bytes, is counted as six).
    static qsizetype bound(std::u16string_view text);
    /// Writes \a text at \a out, which has room for bound(text) bytes, and returns the end.
    static char *append(char *out, std::u16string_view text);
    /// \a text in UTF-8.
    static QByteArray encode(std::u16string_view text);
};

} // namespace tavrinol
