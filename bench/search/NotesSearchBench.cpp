// NotesSearchBench [NOTES [RUNS]]: how soon Edit → Find in Notes… shows its first hits and when it
// is done, over a folder of NOTES notes (default 10,000) of 10 KB each in folders of 100, searched
// from the GUI thread's point of view: the background search is started, and the time until the
// first batch of hits arrives on the event loop and until finished() arrives is taken, for a phrase
// in one note of a hundred, for a word in every line and for a phrase in no note, with and without
// "Match case" and "Whole words". The files are in the page cache (they were just written), as
// they are for notes the user works with; each figure is the median of RUNS runs (default 5),
// with the lowest and highest.
#include "BackgroundNotesSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavrinol;

namespace {

// A 10 KB meeting note with stamped lines; every hundredth note mentions the budget.
QByteArray note(int number)
{
    QByteArray text = "---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n";
    for (int line = 0; text.size() < 10 * 1024; ++line) {
        text += "[00:" + QByteArray::number(59 - line % 60).rightJustified(2, '0') +
                ":12.300] the team went through item " + QByteArray::number(line) +
                " of the agenda and agreed on the next steps\n";
        if (number % 100 == 7 && line == 40)
            text += "[00:30:00.000] Quarterly budget approved by everyone present\n";
    }
    return text;
}

struct Timing {
    double firstHits = -1; // ms, -1: none
    double finished = 0;   // ms
    int hits = 0;
};

Timing searchOnce(const QString &folder, const NotesQuery &query)
{
    BackgroundNotesSearch search;
    Timing timing;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&search, &BackgroundNotesSearch::hitsFound, &loop,
                     [&](const QList<NoteHit> &hits) {
                         if (timing.firstHits < 0)
                             timing.firstHits = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                         timing.hits += static_cast<int>(hits.size());
                     });
    QObject::connect(&search, &BackgroundNotesSearch::finished, &loop,
                     [&](const NotesSearch::Summary &) {
                         timing.finished = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                         loop.quit();
                     });
    clock.start();
    search.start(folder, QString(), query);
    loop.exec();
    return timing;
}

QString spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty() || values.front() < 0)
        return QStringLiteral("—");
    return QStringLiteral("%1 ms [%2–%3]")
        .arg(values[values.size() / 2], 0, 'f', 1)
        .arg(values.front(), 0, 'f', 1)
        .arg(values.back(), 0, 'f', 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int notes = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    qint64 bytes = 0;
    for (int n = 0; n < notes; ++n) {
        const QString folder =
            dir.filePath(QStringLiteral("f%1").arg(n / 100, 3, 10, QLatin1Char('0')));
        if (n % 100 == 0)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/note-%1.md").arg(n, 5, 10, QLatin1Char('0')));
        const QByteArray text = note(n);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        bytes += text.size();
    }
    std::printf("%d notes, %.1f MB, %d runs each\n", notes, static_cast<double>(bytes) / 1e6, runs);
    std::printf("%-42s %8s  %-26s %-26s\n", "query", "hits", "first hits", "finished");
    const struct {
        const char *name;
        NotesQuery query;
    } queries[] = {
        {"\"quarterly budget\" (1 note in 100)", {QStringLiteral("quarterly budget")}},
        {"\"Quarterly\", match case, whole words", {QStringLiteral("Quarterly"), true, true}},
        {"\"agenda\" (every line)", {QStringLiteral("agenda")}},
        {"\"zebra\" (no note)", {QStringLiteral("zebra")}},
    };
    for (const auto &[name, query] : queries) {
        std::vector<double> first;
        std::vector<double> done;
        int hits = 0;
        for (int run = 0; run < runs; ++run) {
            const Timing timing = searchOnce(dir.path(), query);
            first.push_back(timing.firstHits);
            done.push_back(timing.finished);
            hits = timing.hits;
        }
        std::printf("%-42s %8d  %-26s %-26s\n", name, hits, qPrintable(spread(first)),
                    qPrintable(spread(done)));
    }
    return 0;
}
