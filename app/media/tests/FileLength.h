// FileLength: the playing time of an Ogg Opus file, read from its pages, for the tests.
#pragma once

#include "OggOpusLength.h"

#include <QString>

#include <optional>

namespace tavrinol::testing {

/// Seconds of sound in the Ogg Opus file at \a path, all its chained streams together; nothing
/// when it holds no Opus stream. A page cut short by a crash is not counted, as a player would
/// not play it.
inline std::optional<double> oggOpusLength(const QString &path)
{
    const std::optional<OggOpusLength> length = OggOpusLength::of(path);
    if (!length || length->samples == 0)
        return std::nullopt;
    return length->seconds;
}

} // namespace tavrinol::testing
