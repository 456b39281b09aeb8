// RecoveryJournal: records read back as written, and a journal cut or damaged anywhere gives
// back exactly the records before the damage.
#include "RecoveryJournal.h"

#include <QTest>

#include <chrono>

using namespace tavrinol;

namespace {

NoteSnapshot base()
{
    return NoteSnapshot(1, 600, std::nullopt, StampFormat::clock, StampMode::countdown,
                        {NoteSnapshot::Line(u"first", std::nullopt)});
}

// Three records: a line added with stamps of both kinds, the header, a removal across lines.
struct Journal {
    QByteArray bytes;
    std::vector<qsizetype> recordEnds; // where each record ends, begin record first
    std::vector<NoteSnapshot> after;   // the note after each record

    Journal()
    {
        using namespace std::chrono;
        const Instant at = Instant(milliseconds(1'709'630'102'250));
        bytes = RecoveryJournal::start(QStringLiteral("gen-1"));
        recordEnds.push_back(bytes.size());
        NoteReplay replay(base());
        after.push_back(replay.note());

        NoteEdit added;
        added.line = 0;
        added.column = 5;
        added.inserted = u" \U0001F600\nsecond\u2028line\nwatched";
        added.stamps = {LineStamp(-12.5, at, StampMode::countdown),
                        LineStamp(std::nullopt, at + seconds(3), StampMode::clock),
                        LineStamp::media(754.5, at, 2)};
        added.lineCount = 3;
        added.textLength = 5 + std::int64_t(added.inserted.size());
        add(RecoveryJournal::edit(added), replay, &added, nullptr);

        NoteSnapshot header(1, 1500, 750.5, StampFormat::exact, StampMode::media, {});
        header.mediaTracks = {{u"file:///v/talk.webm", u"The talk"}, {u"", u""}};
        header.followedTrack = 1;
        header.recording =
            RecordingTimeline{u"meeting 2.opus", {{at, 0}, {at + minutes(2), 61.25}}};
        header.mediaFile = u"videos/talk 2.webm";
        add(RecoveryJournal::header(header), replay, nullptr, &header);

        NoteEdit removed;
        removed.line = 0;
        removed.column = 2;
        removed.removedLength = 13; // "rst 😀", the break and "second"
        removed.removedLineBreaks = 1;
        removed.stamps = {LineStamp(-12.5, at, StampMode::countdown)};
        removed.lineCount = 2;
        removed.textLength = added.textLength - 13;
        add(RecoveryJournal::edit(removed), replay, &removed, nullptr);
    }

    void add(const QByteArray &record, NoteReplay &replay, const NoteEdit *edit,
             const NoteSnapshot *header)
    {
        bytes += record;
        recordEnds.push_back(bytes.size());
        if (edit)
            QVERIFY(replay.apply(*edit));
        if (header)
            replay.applyHeader(*header);
        after.push_back(replay.note());
    }
};

} // namespace

class RecoveryJournalTest : public QObject {
    Q_OBJECT

private slots:
    void recordsReadBackAsWritten()
    {
        const Journal journal;
        NoteReplay replay(base());
        QCOMPARE(RecoveryJournal::generation(journal.bytes), std::optional<QString>("gen-1"));
        QCOMPARE(RecoveryJournal::replay(journal.bytes, "gen-1", replay), std::optional<int>(3));
        QCOMPARE(replay.note(), journal.after.back());
        QCOMPARE(replay.note().lines.front().text, u"fi\u2028line");
        QCOMPARE(replay.note().duration, 1500.0);
        QVERIFY(replay.note().recording);
        QCOMPARE(replay.note().recording->segments.size(), 2u);
        QCOMPARE(replay.note().mediaFile, std::optional<std::u16string>(u"videos/talk 2.webm"));
        // Media stamps, their tracks and the note's table come back too.
        QCOMPARE(replay.note().lines.back().text, u"watched");
        QVERIFY(replay.note().lines.back().stamp);
        QCOMPARE(replay.note().lines.back().stamp->kind, StampMode::media);
        QCOMPARE(replay.note().lines.back().stamp->mediaTrack, 2);
        QCOMPARE(replay.note().lines.back().stamp->mediaPosition, 754.5);
        QCOMPARE(replay.note().stampMode, StampMode::media);
        QCOMPARE(replay.note().mediaTracks.size(), 2u);
        QCOMPARE(replay.note().followedTrack, std::optional<std::uint16_t>(1));
    }

    // A crash in the middle of an append leaves a record cut anywhere: every cut gives back the
    // records before it, whole, and nothing of the cut one.
    void journalCutAnywhereGivesTheRecordsBeforeTheCut()
    {
        const Journal journal;
        for (qsizetype cut = journal.recordEnds.front(); cut < journal.bytes.size(); ++cut) {
            const auto whole =
                std::upper_bound(journal.recordEnds.begin(), journal.recordEnds.end(), cut) -
                journal.recordEnds.begin() - 1;
            NoteReplay replay(base());
            QCOMPARE(RecoveryJournal::replay(journal.bytes.left(cut), "gen-1", replay),
                     std::optional<int>(int(whole)));
            QCOMPARE(replay.note(), journal.after[std::size_t(whole)]);
        }
    }

    // Damage inside a record (a flipped bit, zeros where the file system lost a block) ends the
    // journal before that record.
    void damagedRecordEndsTheJournal_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("offset"); // from the record's start
        QTest::addColumn<bool>("zeros");
        QTest::newRow("length of the first edit") << 1 << 0 << false;
        QTest::newRow("text of the first edit") << 1 << 60 << false;
        QTest::newRow("checksum of the header") << 2 << -1 << false;
        QTest::newRow("last edit zeroed") << 3 << 0 << true;
    }
    void damagedRecordEndsTheJournal()
    {
        QFETCH(int, record);
        QFETCH(int, offset);
        QFETCH(bool, zeros);
        const Journal journal;
        QByteArray bytes = journal.bytes;
        const qsizetype start = journal.recordEnds[std::size_t(record - 1)];
        const qsizetype end = journal.recordEnds[std::size_t(record)];
        if (zeros)
            bytes.replace(start, end - start, QByteArray(end - start, '\0'));
        else
            bytes[offset < 0 ? end + offset : start + offset] ^= 0x10;
        NoteReplay replay(base());
        QCOMPARE(RecoveryJournal::replay(bytes, "gen-1", replay), std::optional<int>(record - 1));
        QCOMPARE(replay.note(), journal.after[std::size_t(record - 1)]);
    }

    void otherGenerationsAndOtherFilesAreNotReplayed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("generation");
        const Journal journal;
        QTest::newRow("other generation") << journal.bytes << "gen-2";
        QTest::newRow("empty") << QByteArray() << "gen-1";
        QTest::newRow("magic only") << journal.bytes.left(8) << "gen-1";
        QTest::newRow("not a journal") << QByteArray("{\"recovery\": 1}") << "gen-1";
        QTest::newRow("begin record cut")
            << journal.bytes.left(journal.recordEnds[0] - 1) << "gen-1";
    }
    void otherGenerationsAndOtherFilesAreNotReplayed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, generation);
        NoteReplay replay(base());
        QCOMPARE(RecoveryJournal::replay(bytes, generation, replay), std::nullopt);
        QCOMPARE(replay.note(), base());
    }

    // An edit that does not fit the note it meets (its base was another text) is refused, and
    // so is everything after it.
    void editThatDoesNotFitEndsTheReplay()
    {
        const Journal journal;
        NoteReplay replay(NoteSnapshot(1, 600, std::nullopt, StampFormat::clock,
                                       StampMode::countdown,
                                       {NoteSnapshot::Line(u"other", std::nullopt),
                                        NoteSnapshot::Line(u"text", std::nullopt)}));
        const NoteSnapshot before = replay.note();
        QCOMPARE(RecoveryJournal::replay(journal.bytes, "gen-1", replay), std::optional<int>(0));
        QCOMPARE(replay.note(), before);
    }
};

QTEST_GUILESS_MAIN(RecoveryJournalTest)
#include "RecoveryJournalTest.moc"
