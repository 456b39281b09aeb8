// PhraseMatcher: a phrase matched in a line by letter case and whole words, as the find bar does.
#include "PhraseMatcher.h"

namespace tavrinol {

namespace {

// Finds a phrase in a line and applies the whole-word rule to each place it occurs. findAll()
// steps through the occurrences and asks isWholeWordAt() about each, which uses this test on both
// sides of each edge. mayOccurIn() ignores word edges, so it can only rule a text out.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

} // namespace

PhraseMatcher::PhraseMatcher(NotesQuery query)
    : m_query(std::move(query)),
      m_sensitivity(m_query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
{}

bool PhraseMatcher::isWholeWordAt(QStringView text, qsizetype index) const
{
    if (!m_query.wholeWords)
        return true;
    const QString &phrase = m_query.phrase;
    const qsizetype end = index + phrase.size();
    // Both sides must be word characters to refuse: "plan" fails in "replan", while "-" passes in
    // "a-b".
    if (index > 0 && isWordCharacter(text[index - 1]) && isWordCharacter(phrase.front()))
        return false;
    if (end < text.size() && isWordCharacter(text[end]) && isWordCharacter(phrase.back()))
        return false;
    return true;
}

void PhraseMatcher::findAll(std::u16string_view line, std::vector<TextRange> &matches) const
{
    const QString &phrase = m_query.phrase;
    if (phrase.isEmpty())
        return;
    const QStringView text(line.data(), static_cast<qsizetype>(line.size()));
    for (qsizetype index = text.indexOf(phrase, 0, m_sensitivity); index >= 0;) {
        if (!isWholeWordAt(text, index)) {
            // A refused place moves on by one character, as a good match may overlap it; an
            // accepted one resumes at its end.
            index = text.indexOf(phrase, index + 1, m_sensitivity);
            continue;
        }
        matches.push_back({index, phrase.size()});
        index = text.indexOf(phrase, index + phrase.size(), m_sensitivity);
    }
}

bool PhraseMatcher::mayOccurIn(QStringView text) const
{
    return !m_query.phrase.isEmpty() && text.contains(m_query.phrase, m_sensitivity);
}

} // namespace tavrinol
