// PlaybackSettings: the user's choices for listening to a note's recording or its media source.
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

    /// The settings key of the transcription keys' step (Back and Forward), in seconds.
    static constexpr const char *stepKey = "media/stepSeconds";
    static constexpr double defaultStep = 5;
    /// The shortest and longest step the preferences offer, in seconds.
    static constexpr double shortestStep = 1;
    static constexpr double longestStep = 60;
    /// The settings key of how far Play/Pause goes back when it resumes, in seconds.
    static constexpr const char *rewindKey = "media/rewindSeconds";
    static constexpr double defaultRewind = 2;
    static constexpr double longestRewind = 30;

    /// The step from the settings, within shortestStep ... longestStep, else the default.
    static double step();
    static void setStep(double seconds);
    /// The rewind on resume from the settings, within 0 (off) ... longestRewind, else the
    /// default.
    static double rewind();
    static void setRewind(double seconds);
};

} // namespace tavrinol
