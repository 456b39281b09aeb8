// NoticeTarget: a window that shows a notice in place of its own, without a message box.
#pragma once

class QString;

namespace tavrinol {

/// Implemented by a window with room for a passing notice (a note window's status bar), so that
/// prompts can tell it something without a box, which would take the next key typed into it.
class NoticeTarget {
public:
    virtual ~NoticeTarget() = default;

    /// Shows \a message until it is replaced or times out; takes neither focus nor keys.
    virtual void showNotice(const QString &message) = 0;
};

} // namespace tavrinol
