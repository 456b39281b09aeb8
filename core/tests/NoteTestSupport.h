// Helpers shared by the note file tests: instants in local time, ASCII texts, a scoped time zone.
#pragma once

#include "tavrinol/Instant.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinol::testing {

/// The instant of a local civil time in the process zone, by the C library's own mktime.
inline Instant localInstant(int year, int month, int day, int hour, int minute, int second,
                            int millisecond = 0)
{
    tzset();
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return Instant(std::chrono::seconds(t)) + std::chrono::milliseconds(millisecond);
}

inline Instant utcInstant(int year, int month, int day, int hour, int minute, int second,
                          int millisecond = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return Instant(std::chrono::seconds(timegm(&tm))) + std::chrono::milliseconds(millisecond);
}

/// ASCII (and any BMP text written with \u escapes) as UTF-16, for readable expectations.
inline std::u16string u16(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            out += static_cast<char16_t>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
            i += 1;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < text.size()) {
            out += static_cast<char16_t>(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) |
                                         (text[i + 2] & 0x3F));
            i += 2;
        }
    }
    return out;
}

/// The parts one after the other (built by appending, which keeps GCC's -Wrestrict quiet).
inline std::u16string joined(std::initializer_list<std::u16string_view> parts)
{
    std::u16string out;
    for (const std::u16string_view part : parts)
        out.append(part);
    return out;
}

/// Non-ASCII units shown as \uXXXX, for failure messages.
inline std::string printable(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

/// Sets TZ for the life of the object and puts the previous value back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<std::string> m_old;
};

} // namespace tavrinol::testing
