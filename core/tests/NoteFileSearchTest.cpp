// Tests of the search in a note file: file line numbers, stamps, what is and is not searched, and
// agreement with the note reader about which note line and stamp a file line belongs to.
#include "tavrinol/NoteFileSearch.h"
#include "tavrinol/MarkdownNote.h"
#include "tavrinol/SoftLineBreak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrinol {
namespace {

// Exact, case-sensitive matching: the rules of letter case and words are the caller's.
class ExactMatcher final : public LineMatcher {
public:
    explicit ExactMatcher(std::u16string phrase) : m_phrase(std::move(phrase)) {}
    void findAll(std::u16string_view text, std::vector<TextRange> &matches) const override
    {
        for (std::size_t at = text.find(m_phrase); at != std::u16string_view::npos;
             at = text.find(m_phrase, at + m_phrase.size()))
            matches.push_back(
                {static_cast<std::int64_t>(at), static_cast<std::int64_t>(m_phrase.size())});
    }

private:
    std::u16string m_phrase;
};

std::vector<NoteSearchHit> hitsIn(std::u16string_view file, std::u16string phrase,
                                  bool markdown = true)
{
    std::vector<NoteSearchHit> hits;
    NoteFileSearch::search(file, markdown, ExactMatcher(std::move(phrase)), [&](NoteSearchHit h) {
        hits.push_back(std::move(h));
        return true;
    });
    return hits;
}

struct Case {
    const char *name;
    std::u16string file;
    std::u16string phrase;
    // The file lines (from 1) expected to hold a hit, and the text each shows.
    std::vector<std::pair<std::int64_t, std::u16string>> expected;
};

const std::u16string header = u"---\ntimer: 00:30:00\nescapes: \\\n---\n\n";

class NoteFileSearchCases : public ::testing::TestWithParam<Case> {};

TEST_P(NoteFileSearchCases, FindsTheFileLinesAsGrepNumbersThem)
{
    const Case &c = GetParam();
    std::vector<std::pair<std::int64_t, std::u16string>> found;
    for (const NoteSearchHit &hit : hitsIn(c.file, c.phrase))
        found.emplace_back(hit.fileLine, hit.text);
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NoteFileSearchCases,
    ::testing::Values(
        Case{"headerIsNotSearched", header + u"timer talk\n", u"timer", {{6, u"timer talk"}}},
        Case{"stampIsNotText",
             u"[00:10:00.000] at 00:10\n[00:09:00.000] none\n",
             u"00:",
             {{1, u"at 00:10"}}},
        Case{"continuationKeepsItsOwnLine",
             header + u"[00:10:00.000] first\n               second word\n",
             u"word",
             {{7, u"second word"}}},
        Case{"escapedLineLosesItsBackslash",
             header + u"\\[00:10:00.000] typed word\n",
             u"word",
             {{6, u"[00:10:00.000] typed word"}}},
        Case{"noHeaderMeansLineOne",
             u"word\n\nword again",
             u"word",
             {{1, u"word"}, {3, u"word again"}}},
        Case{"unclosedRuleIsText", u"---\nword\n", u"word", {{2, u"word"}}},
        Case{"carriageReturnsBeforeFeeds",
             u"a word\r\nb word\r\n",
             u"word",
             {{1, u"a word"}, {2, u"b word"}}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Each hit belongs to the note line the reader makes of it, with that line's stamp: the window
// opens the note at that line.
TEST(NoteFileSearch, AgreesWithTheReaderOnNoteLinesAndStamps)
{
    const std::u16string file = header + u"\n"
                                         u"[00:29:00.000] one x\n"
                                         u"               x continued\n"
                                         u"plain x\n"
                                         u"  x also continued\n"
                                         u"\\  x escaped\n"
                                         u"[@ 2024-03-05T10:15:02.250] clock x\n"
                                         u"a\rb x\n"
                                         u"- [ ] [00:20:00.000] task x\n"
                                         u"after x\n";
    const NoteSnapshot note = MarkdownNote::snapshot(file);
    const std::vector<NoteSearchHit> hits = hitsIn(file, u"x");
    ASSERT_EQ(hits.size(), 9u);
    for (const NoteSearchHit &hit : hits) {
        SCOPED_TRACE(hit.fileLine);
        ASSERT_LT(hit.noteLine, static_cast<std::int64_t>(note.lines.size()));
        const NoteSnapshot::Line &line = note.lines[static_cast<std::size_t>(hit.noteLine)];
        EXPECT_EQ(hit.stamp, line.stamp);
        // The shown text is one piece of the note line (the lone carriage return aside).
        std::u16string text = hit.text;
        if (const auto cr = text.find(u'\r'); cr != std::u16string::npos)
            text = text.substr(cr + 1);
        EXPECT_NE(line.text.find(text), std::u16string::npos);
    }
}

TEST(NoteFileSearch, PlainTextIsSearchedAsItIs)
{
    const std::vector<NoteSearchHit> hits =
        hitsIn(u"---\n[00:10:00.000] x\n  x\n---\n", u"x", false);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].text, u"[00:10:00.000] x");
    EXPECT_FALSE(hits[0].stamp);
    EXPECT_EQ(hits[1].fileLine, 3);
    EXPECT_EQ(hits[1].noteLine, 2);
}

TEST(NoteFileSearch, StopsWhenTold)
{
    int calls = 0;
    const bool finished = NoteFileSearch::search(u"x\nx\nx\n", true, ExactMatcher(u"x"),
                                                 [&](NoteSearchHit) { return ++calls < 2; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace tavrinol
