// DetailArgument: reads a stamp format written as in a note file's "detail:" line, strictly.
#include "DetailArgument.h"

#include <QStringList>

namespace tavrinol {

// Trims and lowercases the text, takes "none" as a whole, and otherwise sets flags for each part
// between colons, giving up at the first unknown one.
std::optional<StampFormat> DetailArgument::parse(const QString &text)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("none"))
        return StampFormat(false, false, false, false);

    StampFormat format(false, false, false, false);
    // Empty parts are kept, so "h::m" and an empty text both yield an empty field, which is
    // refused.
    const QStringList fields = value.split(QLatin1Char(':'));
    for (const QString &untrimmed : fields) {
        const QString field = untrimmed.trimmed();
        if (field == QLatin1String("h")) {
            format.hours = true;
        } else if (field == QLatin1String("m")) {
            format.minutes = true;
        } else if (field == QLatin1String("s")) {
            format.seconds = true;
        } else if (field == QLatin1String("s.1")) {
            // Tenths bring their seconds along.
            format.seconds = true;
            format.subseconds = true;
        } else {
            return std::nullopt;
        }
    }
    return format;
}

} // namespace tavrinol
