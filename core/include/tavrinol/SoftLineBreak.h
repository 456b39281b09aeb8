// SoftLineBreak: the one character that breaks a note's line on screen without starting a new one.
#pragma once

namespace tavrinol {

/// U+2028 LINE SEPARATOR: Shift+Return's soft line break. It stays inside its line, so the line
/// keeps one stamp; the note file writes it as a line feed and an indented continuation.
inline constexpr char16_t softLineBreak = u'\u2028';

} // namespace tavrinol
