// PlaybackSettings: the playback lead and the transcription keys' step and rewind, kept in the
// settings file.
#include "PlaybackSettings.h"

#include "Settings.h"

#include <algorithm>
#include <cmath>

namespace tavrinol {

namespace {

// A number of seconds kept under \a key: within lowest ... highest (one outside is taken as the
// nearest end), else \a fallback.
double readSeconds(const char *key, double fallback, double lowest, double highest)
{
    bool ok = false;
    const double seconds = Settings::open()->value(QLatin1String(key), fallback).toDouble(&ok);
    return ok && std::isfinite(seconds) ? std::clamp(seconds, lowest, highest) : fallback;
}

void writeSeconds(const char *key, double seconds, double fallback, double lowest, double highest)
{
    const std::unique_ptr<QSettings> settings = Settings::open();
    settings->setValue(QLatin1String(key),
                       std::isfinite(seconds) ? std::clamp(seconds, lowest, highest) : fallback);
    settings->sync();
}

} // namespace

double PlaybackSettings::lead()
{
    return readSeconds(leadKey, defaultLead, 0, longestLead);
}

void PlaybackSettings::setLead(double seconds)
{
    writeSeconds(leadKey, seconds, defaultLead, 0, longestLead);
}

double PlaybackSettings::step()
{
    return readSeconds(stepKey, defaultStep, shortestStep, longestStep);
}

void PlaybackSettings::setStep(double seconds)
{
    writeSeconds(stepKey, seconds, defaultStep, shortestStep, longestStep);
}

double PlaybackSettings::rewind()
{
    return readSeconds(rewindKey, defaultRewind, 0, longestRewind);
}

void PlaybackSettings::setRewind(double seconds)
{
    writeSeconds(rewindKey, seconds, defaultRewind, 0, longestRewind);
}

} // namespace tavrinol
