// Tests of actions and decisions: the marks, the three toggles, the list and its Markdown, and a
// note file whose action items read as a Markdown task list and come back exactly.
#include "NoteTestSupport.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/NoteActions.h"
#include "tavrinol/StringTextSource.h"

#include <gtest/gtest.h>

namespace tavrinol {
namespace {

using Line = NoteSnapshot::Line;

// The argument is the time left in seconds, so 2800 appears in the Markdown list as 00:46:40 and
// 3000 in a note file as 00:50:00.000.
LineStamp countdown(double remaining)
{
    return LineStamp(remaining, std::nullopt, StampMode::countdown);
}

// The note text \a lines make (joined by line feeds) after \a edit, and the lines to act on.
std::u16string applied(std::vector<std::u16string> lines, const NoteActions::MarkEdit &edit)
{
    std::u16string text;
    // The feed goes before every line but the first, which gives the text the same offsets that
    // marked() computes; the two must change together.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? u"\n" : u"") + lines[i];
    // Ranges are applied from last to first because each replacement may change the text's length.
    // With the lines "a" and "b" at offsets 0 and 2, putting "- [ ] " at 0 first would move "b" to
    // 8 and leave its range pointing into the new mark. This relies on the edit listing its ranges
    // in ascending order. One replacement string serves them all.
    for (auto range = edit.ranges.rbegin(); range != edit.ranges.rend(); ++range)
        text.replace(static_cast<std::size_t>(range->location),
                     static_cast<std::size_t>(range->length), edit.replacement);
    return text;
}

// Pairs each line with its offset in the joined text, counted in UTF-16 units. The lines "ab" and
// "c" start at 0 and 3, the extra unit being the line feed between them.
std::vector<NoteActions::MarkedLine> marked(const std::vector<std::u16string> &lines)
{
    std::vector<NoteActions::MarkedLine> out;
    std::int64_t start = 0;
    for (const std::u16string &line : lines) {
        out.push_back({start, line});
        start += static_cast<std::int64_t>(line.size()) + 1;
    }
    return out;
}

enum class Toggle { action, decision, done };

struct ToggleCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the suite and
    // hold only letters, digits and underscores.
    const char *name;
    Toggle toggle;
    std::vector<std::u16string> lines;
    // The whole text after the edit, joined by line feeds, so that lines the toggle must leave
    // alone are checked as well.
    std::u16string expected;
};

class NoteActionsToggles : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(NoteActionsToggles, EditsOnlyTheMarks)
{
    const ToggleCase &c = GetParam();
    const auto lines = marked(c.lines);
    const NoteActions::MarkEdit edit = c.toggle == Toggle::action ? NoteActions::markAsAction(lines)
                                       : c.toggle == Toggle::decision
                                           ? NoteActions::markAsDecision(lines)
                                           : NoteActions::toggleDone(lines);
    EXPECT_EQ(testing::printable(applied(c.lines, edit)), testing::printable(c.expected));
}

// A toggle looks at the whole selection before it edits. One unmarked line with text makes every
// such line an action, and only a selection made up of actions is unmarked; likewise one open
// action makes toggleDone tick, and it reopens only when all actions are done. An empty line is
// skipped among others but gets a mark when it stands alone. Setting one kind of mark replaces the
// other kind.
INSTANTIATE_TEST_SUITE_P(
    Marks, NoteActionsToggles,
    ::testing::Values(
        ToggleCase{"plainBecomesAction", Toggle::action, {u"call Ann"}, u"- [ ] call Ann"},
        ToggleCase{"actionBecomesPlain", Toggle::action, {u"- [ ] call Ann"}, u"call Ann"},
        ToggleCase{"doneBecomesPlain", Toggle::action, {u"- [X] call Ann"}, u"call Ann"},
        ToggleCase{"decisionBecomesAction", Toggle::action, {u"**Decision:** go"}, u"- [ ] go"},
        ToggleCase{"mixedSelectionAllActions",
                   Toggle::action,
                   {u"a", u"- [x] b", u"", u"c"},
                   u"- [ ] a\n- [x] b\n\n- [ ] c"},
        ToggleCase{"allActionsUnmarked", Toggle::action, {u"- [ ] a", u"- [x] b"}, u"a\nb"},
        ToggleCase{"emptyCaretLine", Toggle::action, {u""}, u"- [ ] "},
        ToggleCase{"emptyActionWithoutSpace", Toggle::action, {u"- [ ]"}, u""},
        ToggleCase{"decision",
                   Toggle::decision,
                   {u"- [ ] ship it", u"b"},
                   u"**Decision:** ship it\n**Decision:** b"},
        ToggleCase{"decisionBack", Toggle::decision, {u"**Decision:** b"}, u"b"},
        ToggleCase{"doneTicksOpenOnes",
                   Toggle::done,
                   {u"- [ ] a", u"- [x] b", u"c", u"- [ ]"},
                   u"- [x] a\n- [x] b\nc\n- [x]"},
        ToggleCase{
            "doneOpensDoneOnes", Toggle::done, {u"- [x] a", u"- [X] b"}, u"- [ ] a\n- [ ] b"},
        ToggleCase{"doneLeavesOthers",
                   Toggle::done,
                   {u"plain", u"**Decision:** d"},
                   u"plain\n**Decision:** d"},
        ToggleCase{"notAMarkWithoutSpace", Toggle::action, {u"- [ ]x"}, u"- [ ] - [ ]x"}),
    [](const ::testing::TestParamInfo<ToggleCase> &info) { return std::string(info.param.name); });

// The kinds are deliberately out of list order, and the unmarked first line must yield no item.
// One item holds a soft line break and one has no stamp.
const std::vector<Line> meeting = {
    Line(u"Agenda", countdown(3590)),
    Line(u"**Decision:** ship on Friday", countdown(3000)),
    Line(u"- [x] book the room", countdown(2900)),
    Line(u"- [ ] send the minutes\u2028to everyone", countdown(2800)),
    Line(u"- [ ] call Ann", std::nullopt),
};

// A view reads only the start of each line it shows: read that far, a long line that begins like
// a mark without its space ("- [ ]x…") must not pass for the empty item "- [ ]".
TEST(NoteActions, MarkAtReadsTheLineStartOnly)
{
    // The tail is longer than any mark, so the lines carrying it run well past the start that
    // decides their kind.
    const std::u16string longTail(40, u'y');
    const std::u16string text = u"- [ ]\n- [ ]x" + longTail + u"\n**Decision:**" + longTail +
                                u"\n**Decision:** " + longTail + u"\n- [X] " + longTail +
                                u"\n- [ ] a";
    const StringTextSource source(text);
    std::vector<LineMark> found;
    std::int64_t start = 0;
    // The loop runs one step past the last character, because the final line has no line feed to
    // end it; the size test comes first for that step.
    for (std::size_t end = 0; end <= text.size(); ++end) {
        if (end < text.size() && text[end] != u'\n')
            continue;
        found.push_back(
            NoteActions::markAt(source, {start, static_cast<std::int64_t>(end) - start}));
        start = static_cast<std::int64_t>(end) + 1;
    }
    EXPECT_EQ(found, (std::vector<LineMark>{LineMark::openAction, LineMark::none, LineMark::none,
                                            LineMark::decision, LineMark::doneAction,
                                            LineMark::openAction}));
    // A range that starts beyond the end of the text gives no mark.
    EXPECT_EQ(NoteActions::markAt(source, {static_cast<std::int64_t>(text.size()) + 5, 3}),
              LineMark::none);
}

TEST(NoteActions, ListsOpenActionsFirstThenDoneThenDecisions)
{
    const std::vector<NoteActions::Item> items = NoteActions::items(meeting);
    ASSERT_EQ(items.size(), 4u);
    // An item's line is its zero-based index in the note, here 3, not its place in the list. The
    // text has lost its mark but keeps the soft break.
    EXPECT_EQ(items[0], (NoteActions::Item{3, LineMark::openAction,
                                           u"send the minutes\u2028to everyone", countdown(2800)}));
    EXPECT_EQ(items[1].line, 4);
    EXPECT_EQ(items[2],
              (NoteActions::Item{2, LineMark::doneAction, u"book the room", countdown(2900)}));
    EXPECT_EQ(items[3].text, u"ship on Friday");
}

TEST(NoteActions, WritesTheListAsMarkdown)
{
    // The soft break turns into a space so that the item stays on one Markdown line, and an item
    // without a stamp gets no parentheses.
    EXPECT_EQ(testing::printable(NoteActions::markdown(meeting, StampFormat::clock)),
              testing::printable(u"## Actions\n\n"
                                 u"- [ ] send the minutes to everyone (00:46:40)\n"
                                 u"- [ ] call Ann\n"
                                 u"- [x] book the room (00:48:20)\n"
                                 u"\n## Decisions\n\n"
                                 u"- ship on Friday (00:50:00)\n"));
    EXPECT_EQ(NoteActions::markdown({Line(u"nothing", std::nullopt)}, StampFormat::clock), u"");
}

// A stamped action is written with its stamp after the mark, so the file is a task list to any
// Markdown tool, and it reads back exactly; text that only looks like one is escaped.
TEST(NoteActions, ActionsSurviveTheNoteFile)
{
    NoteSnapshot note = NoteSnapshot::withDefaults({
        Line(u"- [ ] call Ann", countdown(3000)),
        Line(u"- [x] done\u2028second part", countdown(2990)),
        Line(u"- [X] [00:10:00.000] typed stamp", countdown(2980)),
        Line(u"- [ ] [00:10:00.000] typed, unstamped", std::nullopt),
        Line(u"- [ ]", countdown(2970)),
        Line(u"- [ ] plain action", std::nullopt),
        Line(u"**Decision:** yes", countdown(2960)),
    });
    const std::u16string file = MarkdownNote::text(note);
    EXPECT_NE(file.find(u"\n- [ ] [00:50:00.000] call Ann\n"), std::u16string::npos)
        << testing::printable(file);
    // The continuation is indented by 21 columns, the width of "- [x] [00:49:50.000] ", so it
    // lines up under the item's text.
    EXPECT_NE(file.find(u"\n- [x] [00:49:50.000] done\n"
                        u"                     second part\n"),
              std::u16string::npos)
        << testing::printable(file);
    // Without the backslash, this typed text would read back as an action stamped 00:10:00.000.
    EXPECT_NE(file.find(u"\n\\- [ ] [00:10:00.000] typed, unstamped\n"), std::u16string::npos);
    // An action with no text, like a decision, keeps its stamp in front of the mark.
    EXPECT_NE(file.find(u"\n[00:49:30.000] - [ ]\n"), std::u16string::npos);
    EXPECT_NE(file.find(u"\n[00:49:20.000] **Decision:** yes\n"), std::u16string::npos);
    EXPECT_EQ(MarkdownNote::snapshot(file), note);
    EXPECT_EQ(MarkdownNote::text(MarkdownNote::snapshot(file)), file);
}

} // namespace
} // namespace tavrinol
