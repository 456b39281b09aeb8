// TextMatcher: finds a phrase in a note's text, forwards or backwards, by case and whole words.
#pragma once

#include "tavrinol/TextRange.h"
#include "tavrinol/TextSource.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tavrinol {

/// How a phrase matches: "Match case" and "Whole words".
struct SearchOptions {
    /// Letters match only in the same case; otherwise case is ignored (Unicode case folding).
    bool matchCase = false;
    /// A match may not start or end inside a word: no letter, digit or underscore may touch a
    /// word character at either edge of it.
    bool wholeWords = false;

    friend bool operator==(const SearchOptions &, const SearchOptions &) = default;
};

/// Searches a TextSource in slices, so that a note of any size is read a piece at a time and
/// never copied whole. Matches never overlap: after a match the search goes on behind it.
/// Positions are UTF-16 units of the text; line breaks are LF, soft breaks U+2028, and a phrase
/// matches within the text as it is (a phrase holding no break never spans lines).
class TextMatcher {
public:
    /// Matches \a phrase with \a options. An empty phrase matches nothing.
    TextMatcher(QString phrase, SearchOptions options);

    const QString &phrase() const { return m_phrase; }
    SearchOptions options() const { return m_options; }

    /// The first match that starts at or after \a from, and ends by \a to when given.
    std::optional<TextRange> findForward(const TextSource &text, std::int64_t from,
                                         std::optional<std::int64_t> to = std::nullopt) const;
    /// The last match that ends at or before \a before.
    std::optional<TextRange> findBackward(const TextSource &text, std::int64_t before) const;
    /// Calls \a found for each match starting in [\a from, \a to), in order, and returns where
    /// the next search should start (after the last match, or \a to). Stops early when \a found
    /// returns false.
    std::int64_t findAll(const TextSource &text, std::int64_t from, std::int64_t to,
                         const std::function<bool(TextRange)> &found) const;
    /// True when \a range of \a text is a match (used to check a selection before replacing it).
    bool matches(const TextSource &text, TextRange range) const;

private:
    // Matches starting in [from, to) of a slice read from the text, with one unit of context
    // on each side for the word test.
    bool isWholeWordAt(QStringView slice, qsizetype index) const;

    QString m_phrase;
    SearchOptions m_options;
};

} // namespace tavrinol
