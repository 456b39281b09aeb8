// Tests of CommittedText, the editor's copy of the text before each edit: after any run of edits
// it must read back exactly as a plain string given the same edits, whichever units it holds, and
// it must hold a text with a few units above U+00FF in about a byte per unit.
#include "CommittedText.h"

#include "tavrinol/StringTextSource.h"

#include <QTest>

#include <random>
#include <string>

using namespace tavrinol;

namespace {

// Units a note holds: Latin-1 letters and a line feed, and wider ones (a curly quote, a dash, a
// CJK letter, half of a surrogate pair, U+0000).
constexpr char16_t narrowUnits[] = {u'a', u'b', u' ', u'\n', u'\u00e9', u'\u00a0'};
constexpr char16_t wideUnits[] = {u'\u201c', u'\u2014', u'\u4e2d', u'\xd83d', u'\xde00', u'\0'};

// A number from 0 to \a bound less one.
std::int64_t below(std::mt19937 &random, std::int64_t bound)
{
    return static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(bound));
}

// A text of \a length units, one in \a wideEvery above U+00FF (none when 0).
std::u16string sample(std::mt19937 &random, std::size_t length, std::size_t wideEvery)
{
    std::u16string text(length, u'a');
    for (std::size_t i = 0; i < length; ++i) {
        const bool wide = wideEvery > 0 && random() % wideEvery == 0;
        text[i] = wide ? wideUnits[random() % std::size(wideUnits)]
                       : narrowUnits[random() % std::size(narrowUnits)];
    }
    return text;
}

} // namespace

class CommittedTextTest : public QObject {
    Q_OBJECT

private slots:
    // Random edits from a fixed seed, each checked against a plain string: the whole text and a
    // range around the edit read back the same.
    void readsBackEveryEditExactly_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("wideEvery");
        QTest::addColumn<int>("wideEditEvery");
        QTest::addColumn<int>("longestEdit");
        QTest::newRow("narrow text, narrow keys") << 1 << 30000 << 0 << 0 << 2;
        QTest::newRow("a wide unit now and then, keys of both") << 2 << 30000 << 3000 << 20 << 2;
        QTest::newRow("pastes over pieces, some wide") << 3 << 30000 << 1000 << 4 << 9000;
        QTest::newRow("wide keys until pieces turn wide") << 4 << 20000 << 0 << 1 << 40;
        QTest::newRow("mostly wide text, narrow keys") << 5 << 20000 << 2 << 0 << 30;
        QTest::newRow("from empty, pastes and cuts") << 6 << 0 << 0 << 3 << 5000;
    }
    void readsBackEveryEditExactly()
    {
        QFETCH(int, seed);
        QFETCH(int, length);
        QFETCH(int, wideEvery);
        QFETCH(int, wideEditEvery);
        QFETCH(int, longestEdit);
        std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
        std::u16string model = sample(random, std::size_t(length), std::size_t(wideEvery));
        CommittedText text{StringTextSource(model)};
        QCOMPARE(text.copy({0, text.length()}), model);
        for (int step = 0; step < 600; ++step) {
            const auto size = static_cast<std::int64_t>(model.size());
            const std::int64_t position = below(random, size + 1);
            const std::int64_t removed =
                std::min<std::int64_t>(size - position, below(random, longestEdit + 1));
            const std::int64_t insertedLength = below(random, longestEdit + 1);
            const std::u16string inserted =
                sample(random, std::size_t(insertedLength), std::size_t(wideEditEvery));
            text.replace(position, removed, inserted);
            model.replace(std::size_t(position), std::size_t(removed), inserted);
            QCOMPARE(text.length(), static_cast<std::int64_t>(model.size()));
            const std::int64_t from = std::max<std::int64_t>(0, position - 5000);
            const std::int64_t to =
                std::min<std::int64_t>(text.length(), position + insertedLength + 5000);
            QCOMPARE(text.copy({from, to - from}),
                     model.substr(std::size_t(from), std::size_t(to - from)));
            if (step % 50 == 0)
                QCOMPARE(text.copy({0, text.length()}), model);
        }
        QCOMPARE(text.copy({0, text.length()}), model);
    }

    // A note with a curly quote or a dash every few hundred units, as prose has, is held in about
    // a byte per unit, and joined() gives the lines with LF between them.
    void holdsProseWithAFewWideUnitsInAboutAByteAUnit()
    {
        std::mt19937 random(7);
        std::vector<NoteSnapshot::Line> lines;
        std::u16string joined;
        for (int i = 0; i < 20000; ++i) {
            const std::u16string line = sample(random, 60, 300);
            if (i > 0)
                joined += u'\n';
            joined += line;
            lines.push_back(NoteSnapshot::Line(line, std::nullopt));
        }
        const CommittedText text = CommittedText::joined(lines);
        QCOMPARE(text.copy({0, text.length()}), joined);
        const double perUnit = double(text.bytesHeld()) / double(text.length());
        QVERIFY2(perUnit < 1.2, qPrintable(QStringLiteral("%1 bytes a unit").arg(perUnit)));
    }
};

QTEST_APPLESS_MAIN(CommittedTextTest)
#include "CommittedTextTest.moc"
