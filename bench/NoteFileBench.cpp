// Benchmarks of the note file: reading and writing a generated note of about 10 MB, against a plain
// split of the same text into lines, the floor for any reader. Prints reader/split and
// writer/split ratios after the run.
#include "tavrinol/MarkdownNote.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using tavrinol::Instant;
using tavrinol::LineStamp;
using tavrinol::MarkdownNote;
using tavrinol::NoteSnapshot;
using tavrinol::StampMode;

// 200,000 lines, half stamped, a third of the stamps with a time of day; texts of about 45 units
// with a soft break now and then.
const NoteSnapshot &note()
{
    static const NoteSnapshot snapshot = [] {
        std::vector<NoteSnapshot::Line> lines;
        lines.reserve(200'000);
        const Instant start = Instant(std::chrono::seconds(1'709'630'102));
        for (int i = 0; i < 200'000; ++i) {
            std::u16string text = u"line " +
                                  std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                  u" of the generated note with some words in it";
            if (i % 17 == 0)
                text += u"\u2028  and a second part";
            std::optional<LineStamp> stamp;
            if (i % 2 == 0) {
                const double remaining = 3600 - i * 0.137;
                if (i % 6 == 0)
                    stamp = LineStamp(remaining, start + std::chrono::milliseconds(i * 1370LL),
                                      StampMode::countdown);
                else
                    stamp = LineStamp(remaining, std::nullopt, StampMode::countdown);
            }
            lines.emplace_back(std::move(text), std::move(stamp));
        }
        return NoteSnapshot(1, 3600, 1200.5, tavrinol::StampFormat::clock, StampMode::countdown,
                            std::move(lines));
    }();
    return snapshot;
}

const std::u16string &file()
{
    static const std::u16string text = MarkdownNote::text(note());
    return text;
}

void record(benchmark::State &state, const char *name)
{
    const auto bytes = static_cast<std::int64_t>(file().size() * sizeof(char16_t));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    (void)name;
}

void split(benchmark::State &state)
{
    const std::u16string_view text = file();
    for (auto _ : state) {
        std::vector<std::u16string> lines;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find(u'\n', start);
            lines.emplace_back(text.substr(start, end - start));
            if (end == std::u16string_view::npos)
                break;
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    record(state, "split");
}

void read(benchmark::State &state)
{
    for (auto _ : state) {
        NoteSnapshot snapshot = MarkdownNote::snapshot(file());
        benchmark::DoNotOptimize(snapshot.lines.data());
    }
    record(state, "read");
}

void write(benchmark::State &state)
{
    for (auto _ : state) {
        std::u16string text = MarkdownNote::text(note());
        benchmark::DoNotOptimize(text.data());
    }
    record(state, "write");
}

BENCHMARK(split)->Name("SplitIntoLines")->Unit(benchmark::kMillisecond);
BENCHMARK(read)->Name("ReadNote")->Unit(benchmark::kMillisecond);
BENCHMARK(write)->Name("WriteNote")->Unit(benchmark::kMillisecond);

// Keeps each run's real time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double mb = static_cast<double>(file().size() * sizeof(char16_t)) / 1e6;
    const auto &t = reporter.seconds;
    if (t.count("SplitIntoLines") && t.count("ReadNote") && t.count("WriteNote")) {
        // Times are per iteration in milliseconds; speed ratios are inverse time ratios.
        std::printf("note: %.1f MB as UTF-16, %zu lines\n", mb, note().lines.size());
        std::printf("split  %.0f MB/s\nread   %.0f MB/s\nwrite  %.0f MB/s\n",
                    mb / t.at("SplitIntoLines") * 1e3, mb / t.at("ReadNote") * 1e3,
                    mb / t.at("WriteNote") * 1e3);
        std::printf("reader/split %.2f\nwriter/split %.2f\n",
                    t.at("SplitIntoLines") / t.at("ReadNote"),
                    t.at("SplitIntoLines") / t.at("WriteNote"));
    }
    benchmark::Shutdown();
    return 0;
}
