// Tests of printing: a note exported as PDF and read back with pdftotext holds every line and
// stamp in order, with the header; a PDF that cannot be written says why, leaves no file behind
// and keeps an older one.
#include "NotePrinter.h"
#include "AppTesting.h"
#include "FileLimits.h"

#include "tavrinol/StampFormatter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::ScriptedPrompts;

namespace {

NoteSnapshot::Line line(std::u16string text, std::optional<double> remaining)
{
    std::optional<LineStamp> stamp;
    if (remaining)
        stamp = LineStamp(remaining, std::nullopt, StampMode::countdown);
    return NoteSnapshot::Line(std::move(text), stamp);
}

// The PDF's text as pdftotext lays it out, one string per row, blank rows dropped.
QStringList pdfRows(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {QStringLiteral("pdftotext is missing (Debian package poppler-utils)")};
    QProcess process;
    process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {QStringLiteral("pdftotext did not finish")};
    QStringList rows;
    for (const QString &row : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (!row.trimmed().isEmpty())
            rows << row.trimmed().replace(QRegularExpression(QStringLiteral("\\s+")), " ");
    return rows;
}

} // namespace

class NotePrinterTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;
    ScriptedPrompts prompts_;
    QTemporaryDir folder_;

    std::unique_ptr<NoteWindow> makeWindow(const std::vector<NoteSnapshot::Line> &lines)
    {
        auto window =
            std::make_unique<NoteWindow>(std::make_unique<TimedNoteDocument>(time_.environment()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setPrompts(&prompts_);
        window->setFile(folder_.filePath(QStringLiteral("review.md")), true);
        window->document().session().editor().load(lines);
        return window;
    }

private slots:
    void init() { prompts_ = ScriptedPrompts(); }

    void exportedPdfHoldsEveryLineAndStampInOrder_data()
    {
        QTest::addColumn<StampFormat>("format");
        QTest::addColumn<QStringList>("stamps");
        QTest::newRow("h:m:s") << StampFormat::clock
                               << QStringList{"00:44:58", "00:39:47", "00:12:05"};
        QTest::newRow("minutes only") << StampFormat::minutesOnly << QStringList{"44", "39", "12"};
    }

    void exportedPdfHoldsEveryLineAndStampInOrder()
    {
        QFETCH(StampFormat, format);
        QFETCH(QStringList, stamps);
        const auto window =
            makeWindow({line(u"Design review, sprint 14", 2698.1),
                        line(u"Search is slow\u2028Maria measured 2 s", 2387.2),
                        line(u"no stamp here", std::nullopt), line(u"Questions", 725.4)});
        window->document().session().editor().setFormat(format);
        const QString path = folder_.filePath(QStringLiteral("review.pdf"));
        QVERIFY(window->exportAsPdf(path));
        QVERIFY(prompts_.errors.isEmpty());

        const QStringList rows = pdfRows(path);
        QCOMPARE(rows.value(0), QStringLiteral("review.md Page 1 of 1"));
        QCOMPARE(rows.mid(1), (QStringList{stamps[0] + " Design review, sprint 14",
                                           stamps[1] + " Search is slow", "Maria measured 2 s",
                                           "no stamp here", stamps[2] + " Questions"}));
    }

    // On paper, in black and white, a time of day must not pass for a time left: it is printed
    // after its mark.
    void timeOfDayIsMarkedOnPaper()
    {
        const Instant morning{std::chrono::milliseconds(1'767'432'703'400)};
        const LineStamp clock(3598.6, morning, StampMode::clock);
        const auto window = makeWindow(
            {NoteSnapshot::Line(u"countdown", LineStamp(3598.6, morning, StampMode::countdown)),
             NoteSnapshot::Line(u"time of day", clock)});
        const QString path = folder_.filePath(QStringLiteral("kinds.pdf"));
        QVERIFY(window->exportAsPdf(path));
        const QString time =
            QString::fromStdU16String(StampFormatter::string(clock, StampFormat::clock));
        QCOMPARE(pdfRows(path).mid(1),
                 (QStringList{"00:59:58 countdown", "@" + time + " time of day"}));
    }

    // On paper, in black and white, an open action, a done one and a decision each have their
    // sign beside the stamp (a sign of its own without one); the text keeps its Markdown marks.
    void actionsAndDecisionsAreSignedOnPaper()
    {
        const auto window =
            makeWindow({line(u"- [ ] call Ann", 3000), line(u"- [x] book the room", 2990),
                        line(u"**Decision:** ship on Friday", 2980), line(u"plain", 2970),
                        line(u"- [ ] no stamp", std::nullopt)});
        const QString path = folder_.filePath(QStringLiteral("actions.pdf"));
        QVERIFY(window->exportAsPdf(path));
        QCOMPARE(pdfRows(path).mid(1),
                 (QStringList{QStringLiteral("\u2610 00:50:00 - [ ] call Ann"),
                              QStringLiteral("\u2611 00:49:50 - [x] book the room"),
                              QStringLiteral("\u25c6 00:49:40 **Decision:** ship on Friday"),
                              QStringLiteral("00:49:30 plain"),
                              QStringLiteral("\u2610 - [ ] no stamp")}));
    }

    // A long note goes on over pages, each with its header; no line is lost or doubled.
    void longNotesGoOnOverPages()
    {
        std::vector<NoteSnapshot::Line> lines;
        for (int i = 0; i < 150; ++i)
            lines.push_back(line(u"line " + QString::number(i).toStdU16String(), 3000 - i));
        const auto window = makeWindow(lines);
        const QString path = folder_.filePath(QStringLiteral("long.pdf"));
        QVERIFY(window->exportAsPdf(path));
        const QStringList rows = pdfRows(path);
        QStringList headers;
        QStringList texts;
        for (const QString &row : rows) {
            if (row.startsWith(QStringLiteral("review.md Page")))
                headers << row;
            else
                texts << row.section(QLatin1Char(' '), 1);
        }
        QVERIFY(headers.size() >= 3);
        for (int page = 0; page < headers.size(); ++page)
            QCOMPARE(headers[page],
                     QStringLiteral("review.md Page %1 of %2").arg(page + 1).arg(headers.size()));
        QCOMPARE(texts.size(), 150);
        for (int i = 0; i < 150; ++i)
            QCOMPARE(texts[i], QStringLiteral("line %1").arg(i));
    }

    // A long note tells how far it got, from the start to the end of both passes, and Cancel
    // stops it with no PDF at all: partway through counting the pages or painting them.
    void progressGoesToTheEndAndCancelStops_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("never") << -1;
        QTest::newRow("while counting pages") << 300;
        QTest::newRow("while painting") << 1300;
    }

    void progressGoesToTheEndAndCancelStops()
    {
        QFETCH(int, cancelAt);
        std::vector<NoteSnapshot::Line> lines;
        for (int i = 0; i < 1000; ++i)
            lines.push_back(line(u"line " + QString::number(i).toStdU16String(), 3000 - i));
        NotePrinter printer(QStringLiteral("long.md"), lines, StampFormat::clock, QFont());
        QList<int> steps;
        int total = 0;
        printer.setProgress([&](int done, int of) {
            steps << done;
            total = of;
            return cancelAt < 0 || done < cancelAt;
        });
        const std::optional<QByteArray> pdf = printer.pdf();
        QCOMPARE(total, 2000);
        QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
        if (cancelAt < 0) {
            QVERIFY(pdf && pdf->startsWith("%PDF"));
            QVERIFY(!printer.wasCancelled());
            QCOMPARE(steps.constFirst(), 0);
            QVERIFY(steps.constLast() > 1000);
        } else {
            QVERIFY(!pdf);
            QVERIFY(printer.wasCancelled());
            // Stopped at the first report past the cancel, in the pass it came in.
            QVERIFY(steps.constLast() >= cancelAt);
            QCOMPARE(steps.constLast() < 1000, cancelAt < 1000);
            QCOMPARE(steps.count(steps.constLast()), 1);
        }
    }

    void unwritablePdfSaysWhyAndLeavesNothing()
    {
        const auto window = makeWindow({line(u"text", 60)});
        const QString existing = folder_.filePath(QStringLiteral("old.pdf"));
        tavrinol::testing::writeFile(existing, "old bytes");
        const QString path = folder_.filePath(QStringLiteral("missing/folder/note.pdf"));
        QVERIFY(!window->exportAsPdf(path));
        QCOMPARE(prompts_.errors.size(), 1);
        QCOMPARE(prompts_.errors.first().message,
                 "“" + QDir::toNativeSeparators(path) + "” could not be written.");
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(tavrinol::testing::readFile(existing), QByteArray("old bytes"));
    }

    // Past a file-size limit (`ulimit -f`) the older PDF stays whole and the reason is the
    // system's, as for every other file the program writes: whether the first bytes already fail,
    // or only the last ones, which a buffered writer would still have held when it renamed the
    // short file over the older one.
    void fileSizeLimitKeepsTheOlderPdfAndSaysWhy_data()
    {
        QTest::addColumn<qint64>("shortBy");
        QTest::newRow("nothing fits") << qint64(-1);
        QTest::newRow("all but the last byte") << qint64(1);
    }

    void fileSizeLimitKeepsTheOlderPdfAndSaysWhy()
    {
        QFETCH(qint64, shortBy);
        const auto window = makeWindow({line(u"Design review, sprint 14", 2698.1),
                                        line(u"Search is slow on large notes", 2387.2)});
        const QString path = folder_.filePath(QStringLiteral("limited.pdf"));
        QVERIFY(window->exportAsPdf(path));
        const qint64 size = QFileInfo(path).size();
        tavrinol::testing::writeFile(path, "%PDF older");
        {
            const testing::FileSizeLimit limit(shortBy < 0 ? 0 : size - shortBy);
            QVERIFY(!window->exportAsPdf(path));
        }

        QCOMPARE(prompts_.errors.size(), 1);
        QCOMPARE(prompts_.errors.first().message,
                 "“" + QDir::toNativeSeparators(path) + "” could not be written.");
        QCOMPARE(prompts_.errors.first().reason, qt_error_string(EFBIG));
        QCOMPARE(tavrinol::testing::readFile(path), QByteArray("%PDF older"));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(folder_.path())
                     .entryList({QStringLiteral("limited*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("limited.pdf")});
    }
};

TAVRINOL_TEST_MAIN(NotePrinterTest)
#include "NotePrinterTest.moc"
