// MediaTrack: one track (a video, an episode) that a note's media stamps were taken against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace tavrinol {

/// A track in a note's table of media tracks. A media stamp names its track by its index in that
/// table (LineStamp::mediaTrack), so that each line costs two bytes, not a string.
struct MediaTrack {
    /// What tells the track apart: the URL a player reports (`xesam:url`), a file's path, or
    /// whatever else the source gives; empty when unknown.
    std::u16string location;
    /// What the track is called, empty when it has no title.
    std::u16string title;

    friend bool operator==(const MediaTrack &, const MediaTrack &) = default;
};

/// How many tracks a note's table can hold (the largest LineStamp::mediaTrack plus one).
inline constexpr std::size_t maxMediaTracks = std::numeric_limits<std::uint16_t>::max() + 1;

} // namespace tavrinol
