// PlaybackSettings: the playback lead, kept in QSettings.
#include "PlaybackSettings.h"

#include <QSettings>

namespace tavrinol {

double PlaybackSettings::lead()
{
    bool ok = false;
    const double seconds = QSettings().value(leadKey, defaultLead).toDouble(&ok);
    return ok && seconds >= 0 && seconds <= 600 ? seconds : defaultLead;
}

void PlaybackSettings::setLead(double seconds)
{
    QSettings().setValue(leadKey, seconds);
}

} // namespace tavrinol
