// NoteActions: action items and decisions in a note's lines, as plain Markdown marks.
#pragma once

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/StampFormat.h"
#include "tavrinol/TextRange.h"
#include "tavrinol/TextSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// What a line's mark makes of it.
enum class LineMark {
    none,       ///< a line like any other
    openAction, ///< "- [ ] text": an action item still to do
    doneAction, ///< "- [x] text" (or "- [X] "): an action item done
    decision,   ///< "**Decision:** text": a decision taken
};

/// The marks are what Markdown tools already show: a task list item for an action, and a bold
/// label for a decision, so the note reads the same in any editor and renderer. A mark is the
/// start of the line's text; the rest of the line is the item.
struct NoteActions {
    static constexpr std::u16string_view openMark = u"- [ ] ";
    static constexpr std::u16string_view doneMark = u"- [x] ";
    static constexpr std::u16string_view decisionMark = u"**Decision:** ";

    /// The mark \a text begins with. A mark without its final space counts when nothing follows
    /// ("- [ ]" is an empty action: a save drops the space at the end of a line).
    static LineMark markOf(std::u16string_view text);
    /// The length of that mark in \a text (0 for none).
    static std::size_t markLength(std::u16string_view text);
    /// How many units of a line's start decide its mark: the longest mark and one more, so that
    /// a line read only that far is not taken for a mark without its final space.
    static constexpr std::size_t markReach = decisionMark.size() + 1;
    /// The mark of the line \a line of \a text, read from its first markReach units only: what
    /// a view of a long note asks for each line it shows.
    static LineMark markAt(const TextSource &text, TextRange line);

    /// One edit that changes marks: replace \a range of the note text with \a replacement.
    struct MarkEdit {
        std::vector<TextRange> ranges;
        std::u16string replacement;
    };
    /// One line to mark: its text and where it starts in the note text.
    struct MarkedLine {
        std::int64_t start = 0;
        std::u16string_view text;
    };

    /// Mark as Action on \a lines (the caret's line or the selected ones): when every one of them
    /// is an action, they lose the mark; otherwise each line that is not an action becomes an
    /// open one (a decision's mark is replaced). Blank lines in a selection of several are left
    /// alone. All ranges share the one replacement, so the edit can be made in one step.
    static MarkEdit markAsAction(const std::vector<MarkedLine> &lines);
    /// Mark as Decision on \a lines, likewise.
    static MarkEdit markAsDecision(const std::vector<MarkedLine> &lines);
    /// Toggle Done on \a lines: when one of their actions is open, the open ones are ticked;
    /// otherwise the done ones are open again. Lines that are no actions are left alone; without
    /// an action the edit is empty.
    static MarkEdit toggleDone(const std::vector<MarkedLine> &lines);

    /// An action or decision of a note.
    struct Item {
        std::int64_t line = 0;
        LineMark mark = LineMark::none;
        std::u16string text; ///< without its mark
        std::optional<LineStamp> stamp;
        friend bool operator==(const Item &, const Item &) = default;
    };
    /// The actions and decisions of \a lines: open actions first, then done ones, then
    /// decisions, each group in line order.
    static std::vector<Item> items(const std::vector<NoteSnapshot::Line> &lines);
    /// The items of \a lines as Markdown, for a mail or a tracker: a heading "Actions" with a task
    /// list, then "Decisions" with a list, each item followed by its stamp in \a format in
    /// parentheses where it has one (in the time left, or the time of day for clock stamps);
    /// soft breaks become spaces. A group without items is left out; no items give "".
    static std::u16string markdown(const std::vector<NoteSnapshot::Line> &lines,
                                   StampFormat format);
};

} // namespace tavrinol
