// PhraseMatcher: a phrase matched in a line by letter case and whole words, as the find bar does.
#pragma once

#include <tavrinol/NoteFileSearch.h>

#include <QString>
#include <QStringView>

namespace tavrinol {

/// What to look for across notes: a phrase, with the find bar's "Match case" and "Whole words".
struct NotesQuery {
    QString phrase;
    bool matchCase = false;
    bool wholeWords = false;
};

/// Matches a NotesQuery with the find bar's rules: without "Match case" letters are compared
/// case-folded; with "Whole words" a match may not start or end inside a word (a letter, digit,
/// mark or underscore on both sides of its edge). Matches do not overlap. An empty phrase
/// matches nothing.
class PhraseMatcher final : public LineMatcher {
public:
    explicit PhraseMatcher(NotesQuery query);

    void findAll(std::u16string_view text, std::vector<TextRange> &matches) const override;

    /// False only when no line of \a text can hold a match: lets a note without the phrase be
    /// passed over in one search of its whole text.
    bool mayOccurIn(QStringView text) const;

private:
    bool isWholeWordAt(QStringView text, qsizetype index) const;

    NotesQuery m_query;
    Qt::CaseSensitivity m_sensitivity;
};

} // namespace tavrinol
