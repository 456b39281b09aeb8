// Preferences: reading and writing the settings file.
#include "Preferences.h"

#include "Settings.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace tavrinol {

namespace {

// The longest default duration the timer's set-up offers: 99 hours.
constexpr double longestDuration = 99 * 3600;

} // namespace

// The static is built on the first call, so the settings file is read then and not at program
// start. Later calls return the same object without touching the file.
Preferences &Preferences::shared()
{
    static Preferences preferences;
    return preferences;
}

Preferences::Preferences()
{
    reload();
}

void Preferences::reload()
{
    const std::unique_ptr<QSettings> settings = Settings::open();
    // Emptied first because reload() may run on an object that already has a font. A missing or
    // unreadable entry then leaves none set, which effectiveTextFont() turns into the desktop's
    // font.
    m_textFont.reset();
    QFont font;
    if (const QString text = settings->value(QStringLiteral("text/font")).toString();
        !text.isEmpty() && font.fromString(text))
        m_textFont = font;
    // The 100 is used just for a missing key. A stored value outside the limits moves to the
    // nearest one, so 500 becomes 400.
    m_zoom = std::clamp(settings->value(QStringLiteral("text/zoom"), 100).toInt(), minimumZoom,
                        maximumZoom);
    const double duration = settings->value(QStringLiteral("newNotes/duration"), 3600).toDouble();
    // Unlike the zoom, a duration out of range is replaced and not clamped: 0.4 gives 3600, and so
    // does anything above 356400. A fraction within range is rounded, so 90.6 gives 91.
    m_duration = std::isfinite(duration) && duration >= 1 && duration <= longestDuration
                     ? std::round(duration)
                     : 3600;
    // Any text other than "clock", a missing entry included, means countdown.
    m_stampMode =
        settings->value(QStringLiteral("newNotes/stamps")).toString() == QStringLiteral("clock")
            ? StampMode::clock
            : StampMode::countdown;
    // "h:m:s.1" splits into "h", "m" and "s.1". A missing or empty entry gives no fields at all,
    // which selects the clock format below.
    const QStringList fields = settings->value(QStringLiteral("newNotes/detail"))
                                   .toString()
                                   .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    m_format = fields.isEmpty() ? StampFormat::clock
                                : StampFormat(fields.contains(QStringLiteral("h")),
                                              fields.contains(QStringLiteral("m")),
                                              fields.contains(QStringLiteral("s")) ||
                                                  fields.contains(QStringLiteral("s.1")),
                                              fields.contains(QStringLiteral("s.1")));
    if (fields == QStringList{QStringLiteral("none")})
        m_format = StampFormat(false, false, false, false);
    m_reopen = settings->value(QStringLiteral("session/reopen"), false).toBool();
}

// The setters that use this assign their member first, so a slot on changed() already reads the
// new value. The sync comes before the signal so that a slot opening the settings file again also
// finds it there. The signal goes out even when the value is the same as before.
void Preferences::store(const QString &key, const QVariant &value)
{
    const std::unique_ptr<QSettings> settings = Settings::open();
    settings->setValue(key, value);
    settings->sync();
    Q_EMIT changed();
}

void Preferences::setTextFont(const std::optional<QFont> &font)
{
    m_textFont = font;
    // No font is stored as an empty string, which reload() reads back as no font.
    store(QStringLiteral("text/font"), font ? font->toString() : QString());
}

QFont Preferences::effectiveTextFont() const
{
    return m_textFont.value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void Preferences::setZoom(int percent)
{
    m_zoom = std::clamp(percent, minimumZoom, maximumZoom);
    store(QStringLiteral("text/zoom"), m_zoom);
}

void Preferences::setDefaultDuration(double seconds)
{
    // Rounding comes before the limits, so 0.2 rounds to 0 and is then raised to 1.
    m_duration = std::clamp(std::round(seconds), 1.0, longestDuration);
    store(QStringLiteral("newNotes/duration"), m_duration);
}

void Preferences::setDefaultStampMode(StampMode mode)
{
    m_stampMode = mode;
    store(QStringLiteral("newNotes/stamps"),
          mode == StampMode::clock ? QStringLiteral("clock") : QStringLiteral("countdown"));
}

void Preferences::setDefaultFormat(StampFormat format)
{
    // Written as a note file's "detail:" line writes it.
    QStringList fields;
    if (format.hours)
        fields << QStringLiteral("h");
    if (format.minutes)
        fields << QStringLiteral("m");
    // Subseconds have no field of their own: "s.1" stands for both flags, and reload() sets both
    // from it.
    if (format.seconds)
        fields << (format.subseconds ? QStringLiteral("s.1") : QStringLiteral("s"));
    m_format = format;
    // An empty string would read back as no choice and bring the clock format, so a format without
    // any field is stored as the word "none".
    store(QStringLiteral("newNotes/detail"),
          fields.isEmpty() ? QStringLiteral("none") : fields.join(QLatin1Char(':')));
}

void Preferences::setReopensNotes(bool reopen)
{
    m_reopen = reopen;
    store(QStringLiteral("session/reopen"), reopen);
}

QStringList Preferences::notesOpenAtQuit() const
{
    return Settings::open()->value(QStringLiteral("session/openNotes")).toStringList();
}

// Written without store(), so changed() is not emitted. The list has no member either:
// notesOpenAtQuit() takes it from the file when asked.
void Preferences::setNotesOpenAtQuit(const QStringList &paths)
{
    const std::unique_ptr<QSettings> settings = Settings::open();
    settings->setValue(QStringLiteral("session/openNotes"), paths);
    settings->sync();
}

} // namespace tavrinol
