// Fuzz target: reading any text as a note, then saving and reading it again.
//
// The second read must agree with the first up to what the file keeps: the settings to the file's
// precision (whole seconds for the timer, milliseconds for times), every header line that is not a
// setting, every line of text but for the spaces at its end and blank lines before the first;
// and a note read once is stable: saving it again gives the same snapshot and file. Written a line
// at a time the file is the same, and a file said to read back gives back exactly its lines.
// Read a line at a time straight from the bytes, the note is the same as read whole from the
// decoded text; and the commands that go from a file's bytes to their output's (normalizing,
// the plain text) give the same bytes as the whole note written and encoded.
#include "FuzzText.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/NoteExporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using tavrinol::MarkdownNote;
using tavrinol::NoteSnapshot;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

bool sameTime(std::optional<double> a, std::optional<double> b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a || std::isnan(*a) || std::isnan(*b) || !(std::fabs(*a) < 1e12))
        return !a || sameNumber(*a, *b);
    return std::llround(*a * 1000) == std::llround(*b * 1000);
}

// Field by field, a not-a-number equal to another.
bool same(const NoteSnapshot &a, const NoteSnapshot &b)
{
    if (a.version != b.version || !sameNumber(a.duration, b.duration) ||
        a.heldRemaining.has_value() != b.heldRemaining.has_value() ||
        (a.heldRemaining && !sameNumber(*a.heldRemaining, *b.heldRemaining)) ||
        a.format != b.format || a.stampMode != b.stampMode ||
        a.extraHeaderLines != b.extraHeaderLines || a.mediaTracks != b.mediaTracks ||
        a.followedTrack != b.followedTrack || a.lines.size() != b.lines.size())
        return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const auto &x = a.lines[i];
        const auto &y = b.lines[i];
        if (x.text != y.text || x.stamp.has_value() != y.stamp.has_value())
            return false;
        if (x.stamp &&
            (x.stamp->kind != y.stamp->kind || x.stamp->wallClock != y.stamp->wallClock ||
             x.stamp->remaining.has_value() != y.stamp->remaining.has_value() ||
             (x.stamp->remaining && !sameNumber(*x.stamp->remaining, *y.stamp->remaining)) ||
             x.stamp->mediaTrack != y.stamp->mediaTrack ||
             x.stamp->mediaPosition.has_value() != y.stamp->mediaPosition.has_value() ||
             (x.stamp->mediaPosition &&
              !sameNumber(*x.stamp->mediaPosition, *y.stamp->mediaPosition))))
            return false;
    }
    return true;
}

// Tab and the Unicode space separators, as the reader trims them.
bool isWhiteSpace(char16_t c)
{
    return c == u'\t' || c == u' ' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

// The texts of \a lines as a save keeps them: without spaces and carriage returns at the end of
// each piece between soft breaks, and without blank lines before the first line of text.
std::vector<std::u16string> keptTexts(const std::vector<NoteSnapshot::Line> &lines)
{
    std::vector<std::u16string> out;
    for (const NoteSnapshot::Line &line : lines) {
        std::u16string text;
        for (const char16_t c : line.text) {
            if (c == u'\u2028')
                while (!text.empty() && (text.back() == u' ' || text.back() == u'\r'))
                    text.pop_back();
            text += c;
        }
        while (!text.empty() && (text.back() == u' ' || text.back() == u'\r'))
            text.pop_back();
        bool blank = true;
        for (const char16_t c : text)
            blank = blank && isWhiteSpace(c);
        if (out.empty() && !line.stamp && blank)
            continue;
        out.push_back(std::move(text));
    }
    if (out.empty())
        out.emplace_back();
    return out;
}

// \a text in UTF-8, a surrogate without its pair as "?".
std::string utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            else
                c = u'?';
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::u16string text = tavrinol::fuzz::utf16FromBytes(data, size);
    const NoteSnapshot first = MarkdownNote::snapshot(text);
    check(first.version == 1 && !first.lines.empty());

    const std::u16string saved = MarkdownNote::text(first);
    const NoteSnapshot second = MarkdownNote::snapshot(saved);
    check(second.version == 1 && !second.lines.empty());
    const double duration = std::fabs(first.duration);
    check(std::isnan(duration) ? std::isnan(second.duration)
          : duration < 9e15    ? std::round(duration) == second.duration
                               : duration == second.duration);
    check(sameTime(first.heldRemaining, second.heldRemaining));
    check(second.format == first.format && second.stampMode == first.stampMode);
    // Another program's header lines come back, every one, in order; so does every line of text.
    check(second.extraHeaderLines == first.extraHeaderLines);
    // So does the table of media tracks (a carriage return inside a value becomes a space).
    check(second.mediaTracks.size() == first.mediaTracks.size() &&
          second.followedTrack == first.followedTrack);
    check(keptTexts(first.lines) == keptTexts(second.lines));

    // Written a line at a time, as a save writes it, the file is the same; and where every line
    // is said to read back, reading the file gives those lines' texts and stamps back.
    MarkdownNote::PieceWriter writer;
    for (const NoteSnapshot::Line &line : first.lines)
        writer.scanLine(line.text, line.stamp.has_value());
    std::u16string byLine;
    writer.appendHeader(byLine, first);
    bool readsBack = true;
    for (const NoteSnapshot::Line &line : first.lines)
        readsBack = writer.appendLine(byLine, line.text, line.stamp) && readsBack;
    const std::size_t linesEnd = byLine.size();
    writer.finish(byLine);
    readsBack = readsBack && byLine.size() == linesEnd;
    check(byLine == saved);
    if (readsBack) {
        check(second.lines.size() == first.lines.size());
        for (std::size_t i = 0; i < first.lines.size(); ++i)
            check(second.lines[i].text == first.lines[i].text &&
                  second.lines[i].stamp.has_value() == first.lines[i].stamp.has_value() &&
                  (!first.lines[i].stamp ||
                   first.lines[i].stamp->mediaTrack == second.lines[i].stamp->mediaTrack));
    }

    // Written as a save writes it, most lines straight into UTF-8 (with the scan in the same
    // pass), the bytes are the same as the file's text in UTF-8.
    {
        MarkdownNote::PieceWriter direct;
        std::u16string header;
        direct.appendHeader(header, first);
        std::string bytes = utf8(header);
        bool escaped = false;
        bool directReadsBack = true;
        for (const NoteSnapshot::Line &line : first.lines) {
            const bool narrow = std::all_of(line.text.begin(), line.text.end(),
                                            [](char16_t c) { return c <= 0xFF; });
            std::string latin1(line.text.size(), '\0');
            std::transform(line.text.begin(), line.text.end(), latin1.begin(),
                           [](char16_t c) { return static_cast<char>(c); });
            const std::size_t at = bytes.size();
            bytes.resize(at + MarkdownNote::PieceWriter::directRoom(line.text.size()));
            bool exact = true;
            char *end =
                narrow ? direct.appendLatin1Line(bytes.data() + at, latin1, line.stamp, exact)
                       : direct.appendUtf16Line(bytes.data() + at, line.text, line.stamp, exact);
            if (end) {
                bytes.resize(static_cast<std::size_t>(end - bytes.data()));
                directReadsBack = exact && directReadsBack;
                continue;
            }
            bytes.resize(at);
            direct.scanLine(line.text, line.stamp.has_value());
            if (direct.needsEscapes()) {
                escaped = true;
                break;
            }
            std::u16string out;
            directReadsBack = direct.appendLine(out, line.text, line.stamp) && directReadsBack;
            bytes += utf8(out);
        }
        if (!escaped) {
            std::u16string out;
            direct.finish(out);
            directReadsBack = directReadsBack && out.empty();
            bytes += utf8(out);
            check(bytes == utf8(saved));
            check(directReadsBack == readsBack);
        }
    }

    // The reader a line at a time, over the bytes themselves (malformed ones read as U+FFFD,
    // as they were decoded above): the same header and lines.
    {
        MarkdownNote::LineReader reader(
            std::string_view(reinterpret_cast<const char *>(data), size));
        NoteSnapshot streamed = reader.header();
        check(streamed.lines.empty());
        std::optional<tavrinol::LineStamp> stamp;
        std::string_view lineText;
        while (reader.next(stamp, lineText))
            streamed.lines.emplace_back(
                tavrinol::fuzz::utf16FromBytes(
                    reinterpret_cast<const std::uint8_t *>(lineText.data()), lineText.size()),
                stamp);
        check(same(first, streamed));
        check(streamed.recording.has_value() == first.recording.has_value());
    }
    // From the file's bytes to the output's, as the command line does it.
    {
        const std::string bytes = utf8(text);
        tavrinol::StringSink file;
        MarkdownNote::normalize(bytes, file);
        check(file.written() == utf8(saved));
        tavrinol::StringSink plain;
        tavrinol::NoteExporter::plainTextOfFile(bytes, std::nullopt, plain);
        check(plain.written() ==
              utf8(tavrinol::NoteExporter::plainText(first.lines, first.format)));
        tavrinol::StringSink shown;
        const tavrinol::StampFormat detail(true, false, true, true);
        tavrinol::NoteExporter::plainTextOfFile(bytes, detail, shown);
        check(shown.written() == utf8(tavrinol::NoteExporter::plainText(first.lines, detail)));
    }

    const std::u16string savedAgain = MarkdownNote::text(second);
    const NoteSnapshot third = MarkdownNote::snapshot(savedAgain);
    check(same(second, third));
    check(MarkdownNote::text(third) == savedAgain);
    return 0;
}
