// Tests of TextMatcher and NoteSearch: matching by case and whole words, moving forwards and
// backwards with wrapping, and the sliced count that follows edits.
#include "tavrinol/editor/TextMatcher.h"
#include "tavrinol/StringTextSource.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/NoteSearch.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <limits>
#include <utility>

using namespace tavrinol;

// QTest keeps row values in QVariants, so addColumn and QFETCH work with SearchOptions only once
// it is a declared metatype.
Q_DECLARE_METATYPE(tavrinol::SearchOptions)

namespace {

// "location+length" for each match, in order.
QStringList allMatches(const TextMatcher &matcher, const TextSource &text)
{
    // The callback returns true to ask for the next match. Plain strings such as "5+4" (four units
    // from position 5) let a failed comparison print the whole list.
    QStringList result;
    matcher.findAll(text, 0, text.length(), [&](TextRange match) {
        result << QStringLiteral("%1+%2").arg(match.location).arg(match.length);
        return true;
    });
    return result;
}

} // namespace

// The first tests run TextMatcher directly over a string, the later ones run NoteSearch over a
// live editor. The editing tests use a newly made search as the reference for one that had to
// follow the edits.
class TextMatcherTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls the slot ending in _data first and then runs the slot of the same name once for
    // each row.
    void findsEveryMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QStringList>("expected");
        // The first flag of SearchOptions demands equal case, the second whole words.
        const SearchOptions anyCase{false, false};
        const SearchOptions sameCase{true, false};
        const SearchOptions words{false, true};
        QTest::newRow("case ignored") << "Note note NOTE"
                                      << "note" << anyCase << QStringList{"0+4", "5+4", "10+4"};
        QTest::newRow("case matched") << "Note note NOTE"
                                      << "note" << sameCase << QStringList{"5+4"};
        QTest::newRow("non-ASCII case") << "Äpfel äpfel"
                                        << "ÄPFEL" << anyCase << QStringList{"0+5", "6+5"};
        // Only the words at 0 and 18 count: "catalog" goes on with a letter and "cat_x" with an
        // underscore, which is a word character too, while the full stop after the last "cat" is
        // not.
        QTest::newRow("whole words") << "cat catalog cat_x cat."
                                     << "cat" << words << QStringList{"0+3", "18+3"};
        // The hyphens match although letters touch them, because a phrase edge that is no word
        // character needs no word border. At 5 and 6 two matches stand side by side.
        QTest::newRow("whole word at a phrase edge that is not a word character")
            << "a-b a--b"
            << "-" << words << QStringList{"1+1", "5+1", "6+1"};
        // The search goes on from the end of a match, not one unit after its start, so 1+2 is not
        // reported.
        QTest::newRow("matches do not overlap") << "aaaa"
                                                << "aa" << anyCase << QStringList{"0+2", "2+2"};
        // A line feed and U+2028 each take one unit, so the lines start at 0, 3 and 6.
        QTest::newRow("on every line") << "ab\nab\u2028ab"
                                       << "ab" << anyCase << QStringList{"0+2", "3+2", "6+2"};
        // An empty phrase matches nowhere, rather than at every position.
        QTest::newRow("empty phrase") << "abc"
                                      << "" << anyCase << QStringList{};
        QTest::newRow("phrase longer than the text") << "ab"
                                                     << "abc" << anyCase << QStringList{};
    }

    void findsEveryMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(SearchOptions, options);
        QFETCH(QStringList, expected);
        // The string has a name so that it lives as long as the source built on it.
        const std::u16string units = text.toStdU16String();
        const StringTextSource source(units);
        QCOMPARE(allMatches(TextMatcher(phrase, options), source), expected);
    }

    // A text longer than one slice: matches across the slice borders are neither lost nor
    // counted twice, and the word test sees the unit before a slice.
    void findsMatchesAcrossSlices()
    {
        // Each pair "word xword " is 11 units long, so the text has 220000 units. If the unit
        // before a slice went unseen, a border between "x" and "word" would make that "word" look
        // whole.
        std::u16string text;
        for (int i = 0; i < 40000; ++i)
            text += i % 2 == 0 ? u"word " : u"xword ";
        const StringTextSource source(text);
        int plain = 0;
        int words = 0;
        TextMatcher(QStringLiteral("word"), {}).findAll(source, 0, source.length(), [&](TextRange) {
            ++plain;
            return true;
        });
        TextMatcher(QStringLiteral("word"), {false, true})
            .findAll(source, 0, source.length(), [&](TextRange) {
                ++words;
                return true;
            });
        QCOMPARE(plain, 40000);
        QCOMPARE(words, 20000);
        // The last "word" in the text belongs to "xword", so the backward search has to reject it
        // and go on to the start of the last pair, 11 units before the end.
        const TextMatcher matcher(QStringLiteral("word"), {false, true});
        const auto last = matcher.findBackward(source, source.length());
        QVERIFY(last);
        QCOMPARE(last->location, static_cast<std::int64_t>(text.size()) - 11);
    }

    // A forward search takes the first match that starts at or after the given position, a
    // backward one the last match that ends at or before it.
    void movesForwardAndBackward_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("wrapped");
        // "ab_ab_ab": matches at 0, 3 and 6.
        QTest::newRow("next from the start") << true << 0 << 0 << false;
        QTest::newRow("next after the first") << true << 2 << 3 << false;
        QTest::newRow("next past the last wraps") << true << 7 << 0 << true;
        QTest::newRow("previous before the end") << false << 8 << 6 << false;
        // The match at 3 ends at 5, beyond position 4, so the one at 0 is the answer.
        QTest::newRow("previous inside a match") << false << 4 << 0 << false;
        // The match at 0 ends at 2, beyond position 1, so nothing is left before it and the search
        // wraps to the last match.
        QTest::newRow("previous before the first wraps") << false << 1 << 6 << true;
    }

    void movesForwardAndBackward()
    {
        QFETCH(bool, forward);
        QFETCH(int, from);
        QFETCH(int, expected);
        QFETCH(bool, wrapped);
        NoteEditorController editor;
        editor.appendText(u"ab_ab_ab");
        NoteSearch search(editor);
        search.setQuery(QStringLiteral("ab"), {});
        // Starting from the opposite of the expected value makes the test fail if the search
        // leaves the flag unwritten, also when no wrap happens.
        bool didWrap = !wrapped;
        const std::optional<TextRange> match =
            forward ? search.next(from, &didWrap) : search.previous(from, &didWrap);
        QVERIFY(match);
        QCOMPARE(match->location, expected);
        QCOMPARE(didWrap, wrapped);
    }

    // With nothing to find, both directions have to give up after wrapping instead of going round
    // again, and a finished count with no matches still has to report itself complete.
    void noMatchAnywhere()
    {
        NoteEditorController editor;
        editor.appendText(u"nothing here");
        NoteSearch search(editor);
        search.setQuery(QStringLiteral("absent"), {true, false});
        QVERIFY(!search.next(0));
        QVERIFY(!search.previous(12));
        search.completeNow();
        QVERIFY(search.isComplete());
        QVERIFY(search.matches().empty());
    }

    // The count runs from the event loop in slices and follows edits.
    void countsInSlicesAndFollowsEdits()
    {
        NoteEditorController editor;
        std::u16string text;
        for (int i = 0; i < 200000; ++i)
            text += u"the line\n";
        editor.appendText(text);
        NoteSearch search(editor);
        QSignalSpy changes(&search, &NoteSearch::matchesChanged);
        search.setQuery(QStringLiteral("line"), {});
        // Nothing has run the event loop since setQuery, so a count that is already complete here
        // would have blocked the caller for all 1.8 million units.
        QVERIFY(!search.isComplete());
        QTRY_VERIFY(search.isComplete());
        QCOMPARE(search.matches().size(), 200000u);
        // Each line has 9 units with "line" at offset 4, so the second match is at 9 + 4 = 13 and
        // has index 1. Position 12 is no match and has no index.
        QCOMPARE(search.indexOf({13, 4}), std::optional<std::int64_t>(1));
        QCOMPARE(search.indexOf({12, 4}), std::nullopt);

        // A new cursor stands at position 0, so the inserted word becomes the first match and all
        // the others shift by 5.
        QTextCursor cursor(editor.document());
        cursor.insertText(QStringLiteral("line "));
        search.completeNow();
        QCOMPARE(search.matches().size(), 200001u);
        QCOMPARE(search.matches().front(), (TextRange{0, 4}));
    }

    // After each edit, the matches kept up to date around it are those a count from scratch
    // finds.
    void editsKeepTheMatchesExact_data()
    {
        // Each row replaces the "removed" units at "position" with "inserted"; zero removed units
        // make it a plain insertion.
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        // The note: "cat cat\ncatalog cat\nthe cat sat" (matches of "cat" at 0, 4, 8, 16, 24).
        const SearchOptions plain{};
        const SearchOptions words{false, true};
        QTest::newRow("type inside a match") << "cat" << plain << 1 << 0 << "x";
        QTest::newRow("type a new match") << "cat" << plain << 29 << 0 << " cat";
        // The "t" is replaced by another "t": the text stays the same, but the edit touches the
        // match at 0, so the test below requires the signalled span to cover it.
        QTest::newRow("complete a match from its halves") << "cat" << plain << 2 << 1 << "t";
        QTest::newRow("delete a line break") << "cat" << plain << 7 << 1 << "";
        // Positions 5 to 17 go, from inside the match at 4 to inside the one at 16. The "c" left
        // in front and the "at" left behind form a new match at 4.
        QTest::newRow("delete across lines") << "cat" << plain << 5 << 12 << "";
        // Joining gives "catcat", so the matches on both sides stop being whole words although
        // none of their own units were removed.
        QTest::newRow("join words ends a whole word") << "cat" << words << 3 << 1 << "";
        // The space turns "catalog" into "cat alog", which makes a whole word at 8 that ends
        // exactly where the edit begins.
        QTest::newRow("split a word makes one") << "cat" << words << 11 << 0 << " ";
        QTest::newRow("paste lines with matches") << "cat" << plain << 0 << 0 << "cat\ncat\n";
        // The note now starts with "aaacat", which holds one match at 0; a second one at 1 would
        // overlap it.
        QTest::newRow("self-overlapping phrase") << "aa" << plain << 0 << 0 << "aaa";
        QTest::newRow("replace everything") << "cat" << plain << 0 << 31 << "cat";
    }

    void editsKeepTheMatchesExact()
    {
        QFETCH(QString, phrase);
        QFETCH(SearchOptions, options);
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        NoteEditorController editor;
        editor.appendText(u"cat cat\ncatalog cat\nthe cat sat");
        NoteSearch search(editor);
        search.setQuery(phrase, options);
        search.completeNow();
        const std::vector<TextRange> before = search.matches();
        QSignalSpy changes(&search, &NoteSearch::matchesChanged);

        QTextCursor cursor(editor.document());
        cursor.setPosition(position);
        // Keeping the anchor selects the units to remove, and insertText then replaces them in a
        // single edit.
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        QTRY_VERIFY(search.isComplete());
        NoteSearch fresh(editor);
        fresh.setQuery(phrase, options);
        fresh.completeNow();
        QCOMPARE(search.matches(), fresh.matches());
        // The signals' spans hold every match that came or went, apart from those that lay in
        // the removed text: outside them nothing changed.
        QVERIFY(!changes.isEmpty());
        // These start values give way to the first signal, after which the pair grows to one span
        // around all the signalled ones.
        qint64 from = std::numeric_limits<qint64>::max();
        qint64 to = 0;
        for (const QList<QVariant> &change : changes) {
            from = std::min(from, change.at(0).toLongLong());
            to = std::max(to, change.at(1).toLongLong());
        }
        // This is where the old matches would be if the edit had only shifted text. With 12 units
        // removed at 5, the match at 0 stays, those at 4, 8 and 16 are dropped, and the one at 24
        // moves to 12.
        std::vector<TextRange> moved;
        for (TextRange match : before) {
            if (match.location >= position + removed)
                match.location += inserted.size() - removed;
            else if (match.end() > position)
                continue;
            moved.push_back(match);
        }
        const std::vector<TextRange> after = search.matches();
        using Side = std::pair<const std::vector<TextRange> *, const std::vector<TextRange> *>;
        // The comparison runs both ways: a shifted match missing from the new list went away, and
        // a new match missing from the shifted list came into being. Either has to lie within the
        // span.
        for (const auto &[these, others] : {Side(&moved, &after), Side(&after, &moved)})
            for (const TextRange &match : *these)
                if (std::find(others->begin(), others->end(), match) == others->end())
                    QVERIFY2(match.location >= from && match.end() <= to,
                             qPrintable(QStringLiteral("%1+%2 changed outside %3-%4")
                                            .arg(match.location)
                                            .arg(match.length)
                                            .arg(from)
                                            .arg(to)));
        // And once more after undoing the edit in one burst with another.
        editor.undoStack()->undo();
        QTRY_VERIFY(search.isComplete());
        fresh.completeNow();
        QCOMPARE(search.matches(), fresh.matches());
    }

    // The same over many thousands of matches, which are kept in chunks: edits inside a chunk,
    // across chunk borders and at the ends.
    void editsInALongNoteKeepTheMatchesExact()
    {
        // Every line is 8 units long, so the matches start at the multiples of 8 up to 95992.
        NoteEditorController editor;
        std::u16string text;
        for (int i = 0; i < 12000; ++i)
            text += u"cat dog\n";
        editor.appendText(text);
        NoteSearch search(editor);
        search.setQuery(QStringLiteral("cat"), {});
        search.completeNow();
        // The edits build on each other, so each position refers to the note as the previous edits
        // left it. The second removes 25 whole lines' worth of text from the middle of a line, the
        // fifth the very first match.
        const struct {
            int position;
            int removed;
            const char *inserted;
        } edits[] = {
            {40000, 0, "cat"},   {16380, 200, ""}, {8, 0, "cat cat"},
            {50000, 30000, "x"}, {0, 4, ""},       {20001, 0, "\ncat\n"},
        };
        for (const auto &edit : edits) {
            QTextCursor cursor(editor.document());
            cursor.setPosition(edit.position);
            cursor.setPosition(edit.position + edit.removed, QTextCursor::KeepAnchor);
            cursor.insertText(QString::fromUtf8(edit.inserted));
            QTRY_VERIFY(search.isComplete());
            NoteSearch fresh(editor);
            fresh.setQuery(QStringLiteral("cat"), {});
            fresh.completeNow();
            QCOMPARE(search.matches(), fresh.matches());
            // The index of the last match depends on the count of all the matches before it, so
            // this also catches a wrong position within the whole when the list itself is right.
            QCOMPARE(search.indexOf(fresh.matches().back()),
                     std::optional<std::int64_t>(fresh.matchCount() - 1));
        }
    }
};

// The include that follows is needed because a Q_OBJECT class defined in a source file has its
// generated code in the .moc file.
QTEST_MAIN(TextMatcherTest)
#include "TextMatcherTest.moc"
