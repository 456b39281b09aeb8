// CsvExporter: every line of a note with its stamp's times, as an RFC 4180 table.
#include "tavrinol/CsvExporter.h"

#include "tavrinol/Calendar.h"

#include "DateTimeText.h"
#include "ExportText.h"

#include <cmath>
#include <cstdlib>

namespace tavrinol {

namespace {

void appendField(std::u16string &out, std::u16string_view text)
{
    std::u16string field(text);
    for (char16_t &c : field)
        if (c == u'\u2028' || c == u'\u2029')
            c = u'\n';
    // A soft line break at the end of a line (Shift+Return typed last) shows nothing; in a field
    // it would leave a stray line break that spreadsheets show as an empty second line.
    while (!field.empty() && field.back() == u'\n')
        field.pop_back();
    if (field.find_first_of(u"\",\r\n") == std::u16string::npos) {
        out += field;
        return;
    }
    out += u'"';
    for (const char16_t c : field) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

void appendDateTime(std::u16string &out, const Calendar &calendar, Instant instant)
{
    const Calendar::Components c = calendar.components(instant);
    civil::appendDateTime(out, c.year, c.month, c.day, c.hour, c.minute, c.second,
                          c.nanosecond / 1000000);
    out += c.utcOffsetSeconds < 0 ? u'-' : u'+';
    // The sign is already written, so hours and minutes come from the absolute value: -12600
    // seconds are 210 minutes, written -03:30.
    const std::int64_t minutes = std::llabs(c.utcOffsetSeconds) / 60;
    decimal::append(out, minutes / 60, 2);
    out += u':';
    decimal::append(out, minutes % 60, 2);
}

} // namespace

std::u16string CsvExporter::text(const std::vector<NoteSnapshot::Line> &lines,
                                 const StampTimeline &timeline)
{
    const Calendar calendar = Calendar::current();
    const std::vector<std::optional<double>> &moments = timeline.lineSeconds();
    std::u16string out = u"\uFEFFElapsed (s),Time Left (s),Time of Day,Kind,Text\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<LineStamp> &stamp = lines[i].stamp;
        if (i < moments.size() && moments[i])
            exporttext::appendFixed(out, *moments[i], 3);
        out += u',';
        if (stamp && stamp->remaining && std::isfinite(*stamp->remaining))
            exporttext::appendFixed(out, *stamp->remaining, 3);
        out += u',';
        if (stamp && stamp->wallClock)
            appendDateTime(out, calendar, *stamp->wallClock);
        out += u',';
        if (stamp)
            exporttext::appendAscii(out, rawValue(stamp->kind));
        out += u',';
        appendField(out, lines[i].text);
        out += u"\r\n";
    }
    return out;
}

} // namespace tavrinol
