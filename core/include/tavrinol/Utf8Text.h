// Utf8Text: conversion between the program's UTF-16 text and UTF-8 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrinol {

struct Utf8Text {
    /// The text as UTF-8. A surrogate without its partner cannot be encoded and becomes U+FFFD.
    static std::string fromUtf16(std::u16string_view text);
    /// The UTF-16 text of well-formed UTF-8; nothing for malformed bytes (overlong forms,
    /// encoded surrogates, values past U+10FFFF, cut-off sequences).
    static std::optional<std::u16string> toUtf16(std::string_view bytes);
    /// Appends the UTF-16 text of \a bytes, each byte that is not part of well-formed UTF-8 as
    /// U+FFFD: for bytes already checked, or read leniently.
    static void appendUtf16(std::u16string &out, std::string_view bytes);
    /// True when \a bytes are well-formed UTF-8, as toUtf16() takes them.
    static bool isWellFormed(std::string_view bytes);
};

} // namespace tavrinol
