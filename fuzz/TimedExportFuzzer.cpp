// Fuzz target: any text read as a note, exported in every time-coded format with an offset taken
// from the input. Besides crashes and undefined behaviour it checks what the formats' readers rely
// on: in subtitles an arrow only on timing lines and never an empty line inside a cue, cue times
// of at least a second that never run backwards or overlap, chapters that start at 0:00 and go
// forward at least 10 s apart, one CSV row per line and no field ending in a line break. The
// subtitles written straight from the note's bytes are those of the note read whole.
#include "FuzzText.h"

#include "tavrinol/SubRipExporter.h"
#include "tavrinol/Utf8Text.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/TimedExport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tavrinol::TimedExport;
using Format = TimedExport::Format;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::u16string> splitLines(const std::u16string &text)
{
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    check(start == text.size()); // every line ends with a line feed
    return lines;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The milliseconds of "H…H:MM:SS,mmm" (or with a point), -1 when \a text is not in that form.
long long clockMs(std::u16string_view text)
{
    const std::size_t colon = text.find(u':');
    if (colon == 0 || colon == std::u16string_view::npos || text.size() != colon + 10)
        return -1;
    long long hours = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isDigit(text[i]))
            return -1;
        hours = hours * 10 + (text[i] - u'0');
    }
    const std::u16string_view rest = text.substr(colon);
    for (std::size_t i : {1u, 2u, 4u, 5u, 7u, 8u, 9u})
        if (!isDigit(rest[i]))
            return -1;
    const auto two = [&](std::size_t i) { return (rest[i] - u'0') * 10 + (rest[i + 1] - u'0'); };
    if (rest[3] != u':' || two(1) > 59 || two(4) > 59)
        return -1;
    return ((hours * 60 + two(1)) * 60 + two(4)) * 1000 + (rest[7] - u'0') * 100 +
           (rest[8] - u'0') * 10 + (rest[9] - u'0');
}

// Cues of a SubRip (header empty) or WebVTT ("WEBVTT") text: checks their shape and order.
void checkSubtitles(const std::u16string &text, bool webVtt)
{
    const std::vector<std::u16string> lines = splitLines(text);
    std::size_t i = 0;
    if (webVtt) {
        check(!lines.empty() && lines[0] == u"WEBVTT");
        i = 1;
    }
    long long previousEnd = 0;
    long long number = 0;
    while (i < lines.size()) {
        if (webVtt || number > 0) {
            check(lines[i].empty());
            ++i;
        }
        if (!webVtt) {
            check(i < lines.size() &&
                  lines[i] == tavrinol::fuzz::utf16FromBytes(reinterpret_cast<const std::uint8_t *>(
                                                                 std::to_string(++number).c_str()),
                                                             std::to_string(number).size()));
            ++i;
        }
        check(i < lines.size());
        const std::u16string &timing = lines[i++];
        const std::size_t arrow = timing.find(u" --> ");
        check(arrow != std::u16string::npos);
        const long long start = clockMs(std::u16string_view(timing).substr(0, arrow));
        const long long end = clockMs(std::u16string_view(timing).substr(arrow + 5));
        // Every cue lasts at least a second (a millisecond less by rounding) and none overlaps
        // the one before.
        check(start >= 0 && end - start >= 999 && start >= previousEnd);
        check((timing[arrow - 4] == u'.') == webVtt);
        previousEnd = end;
        std::size_t cueLines = 0;
        while (i < lines.size() && !lines[i].empty()) {
            check(lines[i].find(u"-->") == std::u16string::npos);
            if (webVtt)
                check(lines[i].find(u'<') == std::u16string::npos);
            ++cueLines;
            ++i;
        }
        check(cueLines > 0);
    }
}

void checkChapters(const std::u16string &text)
{
    const std::vector<std::u16string> lines = splitLines(text);
    long long previous = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u16string &line = lines[i];
        const std::size_t space = line.find(u' ');
        check(space != std::u16string::npos && space + 1 < line.size());
        long long seconds = 0;
        int colons = 0;
        long long field = 0;
        for (std::size_t k = 0; k < space; ++k) {
            if (line[k] == u':') {
                seconds = seconds * 60 + field;
                field = 0;
                ++colons;
            } else {
                check(isDigit(line[k]));
                field = field * 10 + (line[k] - u'0');
            }
        }
        seconds = seconds * 60 + field;
        check(colons == (seconds >= 3600 ? 2 : 1));
        check(i > 0 || seconds == 0);
        check(i == 0 || seconds >= previous + 10);
        previous = seconds;
    }
}

// Rows of an RFC 4180 text: CR LF outside quotes ends a row.
std::size_t csvRows(const std::u16string &text)
{
    check(text.rfind(u"\uFEFF", 0) == 0);
    std::size_t rows = 0;
    bool quoted = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (!quoted && text[i] == u'\r') {
            check(i + 1 < text.size() && text[i + 1] == u'\n');
            ++rows;
            ++i;
        } else if (!quoted) {
            check(text[i] != u'\n');
        }
    }
    check(!quoted);
    // No field ends in a line break (inside a quoted field every quote is doubled, so a line feed
    // before a lone closing quote ends the field).
    check(text.find(u"\n\",") == std::u16string::npos &&
          text.find(u"\n\"\r") == std::u16string::npos);
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    double offset = 0;
    if (size >= sizeof offset) {
        std::memcpy(&offset, data, sizeof offset);
        data += sizeof offset;
        size -= sizeof offset;
    }
    const tavrinol::NoteSnapshot note =
        tavrinol::MarkdownNote::snapshot(tavrinol::fuzz::utf16FromBytes(data, size));
    const std::u16string subRip = TimedExport::text(Format::subRip, note, offset);
    checkSubtitles(subRip, false);
    {
        const std::string bytes =
            tavrinol::Utf8Text::fromUtf16(tavrinol::fuzz::utf16FromBytes(data, size));
        tavrinol::StringSink file;
        tavrinol::SubRipExporter::fileOfNote(bytes, offset, file);
        check(file.written() == tavrinol::Utf8Text::fromUtf16(subRip));
    }
    checkSubtitles(TimedExport::text(Format::webVtt, note, offset), true);
    checkChapters(TimedExport::text(Format::chapters, note, offset));
    check(csvRows(TimedExport::text(Format::csv, note, offset)) == note.lines.size() + 1);
    const std::u16string labels = TimedExport::text(Format::audacityLabels, note, offset);
    for (const std::u16string &line : splitLines(labels))
        check(std::count(line.begin(), line.end(), u'\t') == 2);
    return 0;
}
