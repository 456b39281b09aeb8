// PlaybackSettings: the user's choices for listening to a note's recording.
#pragma once

namespace tavrinol {

/// Read from QSettings each time, so a change in the preferences applies to the next click.
struct PlaybackSettings {
    /// The settings key of the lead, in seconds.
    static constexpr const char *leadKey = "playback/leadSeconds";
    /// How long before a line's instant playing starts: people write a line after it was said.
    static constexpr double defaultLead = 5;

    /// The lead from the settings: a number from 0 to 600, else the default.
    static double lead();
    static void setLead(double seconds);
};

} // namespace tavrinol
