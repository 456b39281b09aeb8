// ParagraphIndex: where each line (paragraph between hard line breaks) of a text lies.
#pragma once

#include "tavrinol/ChunkedSequence.h"
#include "tavrinol/SoftLineBreak.h"
#include "tavrinol/TextRange.h"
#include "tavrinol/TextSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Hard line breaks are a line feed, a carriage return, or a carriage return followed by a line
/// feed (one break, two units). Nothing else breaks a line, U+2028 included. The index stores per
/// line its length and the length of its break, in chunks shared between copies, so lookups are
/// logarithmic and an edit changes only the chunks around it.
class ParagraphIndex {
public:
    /// The soft line break: breaks the displayed text without starting a new line.
    static constexpr char16_t softLineBreak = tavrinol::softLineBreak;

    /// A half-open span of line indices, first ..< upper.
    struct IndexRange {
        std::int64_t first = 0;
        std::int64_t upper = 0;

        friend constexpr bool operator==(const IndexRange &, const IndexRange &) = default;
    };

    /// The index of the empty text: one range (0, 0).
    ParagraphIndex();
    /// The index of \a text.
    explicit ParagraphIndex(std::u16string_view text);

    /// Rebuilds the index from scratch for \a text.
    void update(std::u16string_view text);
    /// Brings the index of the previous text up to date after one edit: \a removedLength units at
    /// editedRange.location were replaced by the editedRange.length units now at \a editedRange in
    /// \a text. Only the lines around the edit are read from \a text (from the start of the line
    /// before the edit to the end of the line after it). The result equals update(whole text) when
    /// \a text is the previous text with that edit applied; when the lengths do not fit together
    /// (a negative value, a range past the end) the whole text is read and rebuilt instead.
    void update(const TextSource &text, TextRange editedRange, std::int64_t removedLength);

    /// The number of lines, at least 1.
    std::int64_t count() const { return m_lines.size(); }
    /// The length of the indexed text in UTF-16 units.
    std::int64_t textLength() const { return m_lines.totalWeight(); }
    /// Line \a forLine's range without its break; (0, 0) when the line does not exist.
    TextRange range(std::int64_t forLine) const;
    /// The length (0, 1 or 2) of the break after line \a forLine; 0 for the last line and for
    /// lines that do not exist.
    std::int64_t breakLength(std::int64_t forLine) const;
    /// The line that holds position \a forCharacterAt. A line owns the positions from its start
    /// up to and including its end (where its break begins); the second unit of a carriage return
    /// plus line feed belongs to the next line. Positions before 0 give line 0, positions past the
    /// end the last line.
    std::int64_t index(std::int64_t forCharacterAt) const;
    /// The lines that \a intersecting touches: from the line of its start up to and including the
    /// line of its end. Never empty; an empty range gives the one line holding its position.
    IndexRange indexRange(TextRange intersecting) const;
    /// Every line's range, in order (built on demand, linear in the line count).
    std::vector<TextRange> ranges() const;

    /// The number of hard line breaks in \a in.
    static std::int64_t lineBreakCount(std::u16string_view in);
    /// The texts of the lines of \a in without their breaks: lineBreakCount(in) + 1 entries.
    static std::vector<std::u16string> paragraphs(std::u16string_view in);

    /// Equal when the ranges are equal.
    friend bool operator==(const ParagraphIndex &, const ParagraphIndex &) = default;

private:
    /// One line: its length and the length of the break that ends it.
    struct Span {
        std::int64_t length = 0;
        std::int64_t breakLength = 0;

        friend bool operator==(const Span &, const Span &) = default;
    };
    struct SpanWeight {
        static std::int64_t weight(const Span &span) { return span.length + span.breakLength; }
    };

    static std::vector<Span> scan(std::u16string_view text);

    ChunkedSequence<Span, SpanWeight> m_lines;
};

} // namespace tavrinol
