// PlaybackSettings: the user's choices for listening to a note's recording.
#pragma once

namespace tavrinol {

/// Kept in the program's settings file (Settings) and read from it each time, so a change in the
/// preferences applies to the next click in every open window.
struct PlaybackSettings {
    /// The settings key of the lead, in seconds.
    static constexpr const char *leadKey = "playback/leadSeconds";
    /// How long before a line's instant playing starts: people write a line after it was said.
    static constexpr double defaultLead = 5;
    /// The longest lead the preferences offer, in seconds.
    static constexpr double longestLead = 60;

    /// The lead from the settings, in seconds: a number within 0 ... longestLead (one outside
    /// is taken as the nearest end), else the default.
    static double lead();
    /// Stores \a seconds, brought within 0 ... longestLead, as the lead.
    static void setLead(double seconds);
};

} // namespace tavrinol
