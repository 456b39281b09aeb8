// PlaybackSettings: the playback lead, kept in the settings file.
#include "PlaybackSettings.h"

#include "Settings.h"

#include <algorithm>
#include <cmath>

namespace tavrinol {

// Reads and writes one number in the settings file, opened afresh for each call. Both directions
// apply the same limits, so a value edited by hand in the file is held to the same range as a
// stored one.
double PlaybackSettings::lead()
{
    bool ok = false;
    const double seconds =
        Settings::open()->value(QLatin1String(leadKey), defaultLead).toDouble(&ok);
    // The finite test has to come first, because NaN would pass through std::clamp unchanged. A
    // stored 90 gives 60, while "inf" or text that is no number gives the default.
    return ok && std::isfinite(seconds) ? std::clamp(seconds, 0.0, longestLead) : defaultLead;
}

void PlaybackSettings::setLead(double seconds)
{
    const std::unique_ptr<QSettings> settings = Settings::open();
    settings->setValue(QLatin1String(leadKey), std::isfinite(seconds)
                                                   ? std::clamp(seconds, 0.0, longestLead)
                                                   : defaultLead);
    settings->sync();
}

} // namespace tavrinol
