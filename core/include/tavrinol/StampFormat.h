// StampFormat: which fields of a stamp are shown.
#pragma once

namespace tavrinol {

struct StampFormat {
    constexpr StampFormat(bool hours, bool minutes, bool seconds, bool subseconds)
        : hours(hours), minutes(minutes), seconds(seconds), subseconds(subseconds)
    {}

    bool hours;
    bool minutes;
    bool seconds;
    /// A tenths digit after the seconds; has no effect without `seconds`.
    bool subseconds;

    /// True when none of hours, minutes and seconds is shown (subseconds alone shows nothing).
    constexpr bool isEmpty() const { return !hours && !minutes && !seconds; }
    /// True when the tenths digit is shown: seconds and subseconds are both set.
    constexpr bool showsFraction() const { return seconds && subseconds; }

    friend constexpr bool operator==(const StampFormat &, const StampFormat &) = default;

    static const StampFormat exact;       ///< h m s and tenths
    static const StampFormat clock;       ///< h m s
    static const StampFormat minutesOnly; ///< m
};

inline constexpr StampFormat StampFormat::exact{true, true, true, true};
inline constexpr StampFormat StampFormat::clock{true, true, true, false};
inline constexpr StampFormat StampFormat::minutesOnly{false, true, false, false};

} // namespace tavrinol
