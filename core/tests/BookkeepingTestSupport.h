// Shared by the bookkeeping tests: readable printing of stamps and lines in failure messages.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/NoteSnapshot.h"

#include <ostream>
#include <string>

namespace tavrinol {

inline std::string utf8Ish(const std::u16string &text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c == u'\n')
            out += "\\n";
        else if (c == u'\r')
            out += "\\r";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

// GoogleTest finds this through the argument's namespace. Stamps that differ only in wall clock or
// mode print alike.
inline void PrintTo(const LineStamp &stamp, std::ostream *out)
{
    *out << "stamp(" << (stamp.remaining ? std::to_string(*stamp.remaining) : "-") << ")";
}

inline void PrintTo(const NoteSnapshot::Line &line, std::ostream *out)
{
    *out << "\"" << utf8Ish(line.text) << "\" ";
    if (line.stamp)
        PrintTo(*line.stamp, out);
    else
        *out << "(none)";
}

} // namespace tavrinol
