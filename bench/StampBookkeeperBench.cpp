// Benchmarks of the stamp bookkeeper: one keystroke's bookkeeping on notes of growing length, and
// the memory that undo copies hold.
#include "tavrinol/StampBookkeeper.h"

#include "tavrinol/StringTextSource.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <string>
#include <vector>

namespace {

// Live heap bytes as the C library's allocator counts them. (Replacing the global operator new to
// count would be exact too, but GCC then reports a mismatched free on its own inlined allocations.)
std::int64_t liveBytes()
{
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

} // namespace

namespace {

using namespace tavrinol;

/// A note of \a lineCount lines of about 50 characters, every other one stamped.
std::vector<NoteSnapshot::Line> note(std::int64_t lineCount)
{
    std::vector<NoteSnapshot::Line> lines;
    lines.reserve(static_cast<std::size_t>(lineCount));
    for (std::int64_t i = 0; i < lineCount; ++i) {
        std::u16string text(45 + static_cast<std::size_t>(i % 11),
                            u'a' + static_cast<char16_t>(i % 26));
        std::optional<LineStamp> stamp;
        if (i % 2 == 0)
            stamp = LineStamp(double(i), std::nullopt, std::nullopt);
        lines.emplace_back(std::move(text), stamp);
    }
    return lines;
}

std::u16string joined(const std::vector<NoteSnapshot::Line> &lines)
{
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? u"\n" : u"") + lines[i].text;
    return text;
}

/// A text with one character inserted at one position, seen without building it.
class InsertedText final : public TextSource {
public:
    InsertedText(std::u16string_view base, std::int64_t position, std::u16string_view inserted)
        : m_base(base), m_position(position), m_inserted(inserted)
    {}
    std::int64_t length() const override { return std::ssize(m_base) + std::ssize(m_inserted); }
    std::u16string copy(TextRange range) const override
    {
        std::u16string out;
        for (auto i = range.location; i < range.end(); ++i) {
            if (i < m_position)
                out += m_base[static_cast<std::size_t>(i)];
            else if (i < m_position + std::ssize(m_inserted))
                out += m_inserted[static_cast<std::size_t>(i - m_position)];
            else
                out += m_base[static_cast<std::size_t>(i - std::ssize(m_inserted))];
        }
        return out;
    }

private:
    std::u16string_view m_base;
    std::int64_t m_position;
    std::u16string_view m_inserted;
};

const LineStamp stamp(12.5, std::nullopt, std::nullopt);

// Typing a character in the middle of the note and deleting it again, with the whole text
// handed over each time (as an editor that copies its document's text out would).
void keystrokeWholeText(benchmark::State &state)
{
    const auto lines = note(state.range(0));
    auto text = joined(lines);
    StampBookkeeper keeper(lines);
    const auto position = keeper.paragraphs().range(state.range(0) / 2).location + 10;
    bool inserted = false;
    for (auto _ : state) {
        if (!inserted) {
            keeper.prepareEdit(text, {position, 0}, u"x", stamp);
            text.insert(static_cast<std::size_t>(position), 1, u'x');
        } else {
            keeper.prepareEdit(text, {position, 1}, u"", stamp);
            text.erase(static_cast<std::size_t>(position), 1);
        }
        keeper.commitEdit(text);
        inserted = !inserted;
    }
}

// The same keystrokes through the path that reads only around the edit; with state.range(1)
// set, each keystroke also keeps a copy of the bookkeeper for undo, as the editor does.
void keystrokeIncremental(benchmark::State &state)
{
    const auto lines = note(state.range(0));
    const auto text = joined(lines);
    StampBookkeeper keeper(lines);
    const auto position = keeper.paragraphs().range(state.range(0) / 2).location + 10;
    const StringTextSource plain(text);
    const InsertedText typed(text, position, u"x");
    StampBookkeeper saved;
    bool inserted = false;
    for (auto _ : state) {
        if (state.range(1) != 0)
            saved = keeper;
        if (!inserted) {
            keeper.prepareEdit(plain, {position, 0}, u"x", stamp);
            keeper.commitEdit(typed, {position, 1}, 0);
        } else {
            keeper.prepareEdit(typed, {position, 1}, u"", stamp);
            keeper.commitEdit(plain, {position, 0}, 1);
        }
        inserted = !inserted;
        benchmark::DoNotOptimize(saved);
    }
}

// Memory held by 1,000 undo copies of the bookkeeper of a 100,000-line note, each taken before a
// one-character edit (a letter, every 20th a Return), compared with one full copy.
void undoCopies(benchmark::State &state)
{
    const auto lines = note(100'000);
    auto text = joined(lines);
    text.reserve(text.size() + 2000); // so that editing the text allocates nothing
    for (auto _ : state) {
        const auto beforeBuild = liveBytes();
        StampBookkeeper keeper(lines);
        const auto fullCopy = liveBytes() - beforeBuild;

        std::vector<StampBookkeeper> copies;
        copies.reserve(1000);
        const auto beforeCopies = liveBytes();
        std::uint64_t seed = 7;
        for (int i = 0; i < 1000; ++i) {
            copies.push_back(keeper);
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            const auto line = static_cast<std::int64_t>(seed >> 33) % keeper.lineCount();
            const auto position = keeper.paragraphs().range(line).location;
            const std::u16string typed = i % 20 == 19 ? u"\n" : u"y";
            keeper.prepareEdit(StringTextSource(text), {position, 0}, typed, stamp);
            text.insert(static_cast<std::size_t>(position), typed);
            keeper.commitEdit(StringTextSource(text), {position, 1}, 0);
        }
        const auto held = liveBytes() - beforeCopies;
        state.counters["fullCopyMB"] = double(fullCopy) / 1e6;
        state.counters["thousandCopiesMB"] = double(held) / 1e6;
        state.counters["perCopyKB"] = double(held) / 1000 / 1e3;
        state.counters["naiveThousandCopiesMB"] = double(fullCopy) * 1000 / 1e6;
    }
}

} // namespace

BENCHMARK(keystrokeWholeText)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(keystrokeIncremental)
    ->ArgsProduct({{1'000, 10'000, 100'000}, {0, 1}})
    ->ArgNames({"lines", "undoCopy"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(undoCopies)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
