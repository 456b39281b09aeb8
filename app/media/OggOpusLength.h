// OggOpusLength: how much sound an Ogg Opus file holds, read from its pages, and what it takes
// to continue its stream.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tavrinol {

/// What the pages of an Ogg Opus file with one stream say: its playing time, and the stream's
/// serial number, last page and count of decoded samples, which a continuation carries on from.
/// A page cut short by a crash, or anything after the last complete page, is not counted.
struct OggOpusLength {
    /// Seconds of sound: the last granule position less the pre-skip, at 48 kHz.
    double seconds = 0;
    std::int64_t samples = 0;
    std::int64_t preSkip = 0;
    /// Samples the stream's packets decode to, pre-skip included: where a continuation's granule
    /// positions start.
    std::int64_t decodedSamples = 0;
    std::uint32_t serial = 0;
    std::uint32_t lastSequence = 0;
    /// Where the last complete page begins and ends.
    std::int64_t lastPageAt = 0;
    std::int64_t completeBytes = 0;

    /// The length of the file at \a path; nothing when it cannot be read, holds no Opus stream or
    /// more than one.
    static std::optional<OggOpusLength> of(const QString &path);
};

} // namespace tavrinol
