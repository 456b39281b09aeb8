// RecordingPlayback: plays a note's recording from a line's instant and follows the played line.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavrinol {

class NoteRecording;
class NoteSession;
class RecordingPlayer;

/// Maps lines to places in the note's recording and back. playLine() starts the player at the
/// line's instant less the lead (PlaybackSettings); while it plays, the played line (the line
/// said in the file being played, stamped last at or before the instant being heard; none
/// before the first) is marked in the gutter and scrolled into view, until the text scrolls by
/// other means (the user, or typing); the next playLine() follows again. Main thread only; session,
/// recording and player must outlive it.
class RecordingPlayback final : public QObject {
    Q_OBJECT
public:
    RecordingPlayback(NoteSession &session, NoteRecording &recording, RecordingPlayer &player,
                      QObject *parent = nullptr);

    /// True when the note has a recording file to play.
    bool hasRecording() const;
    /// Plays from line \a line. Empty when it plays; otherwise why it cannot, as a sentence for
    /// the status bar (no recording, no instant, before the recording began, still recording).
    QString playLine(std::int64_t line);
    /// The line being played; nothing when nothing plays or no line was stamped by then.
    std::optional<std::int64_t> playedLine() const { return playedLine_; }
    /// False once the user scrolled away from the played line.
    bool followsPlayedLine() const { return following_; }

    /// Marks the line heard at \a seconds into the recording and, while following, scrolls the
    /// text to it when it is out of sight. Run on each position the player reports.
    void follow(double seconds);

    /// The lead used by playLine(), in seconds; the settings' value unless set here.
    std::function<double()> lead;

signals:
    void playedLineChanged(std::optional<std::int64_t> line);

private:
    void setPlayedLine(std::optional<std::int64_t> line);
    void scrollToPlayedLine();
    void scrollTo(std::int64_t line);

    NoteSession &session_;
    NoteRecording &recording_;
    RecordingPlayer &player_;
    std::optional<std::int64_t> playedLine_;
    // The file being played, as the header names it (empty: the recording's own).
    std::u16string playingFile_;
    bool following_ = true;
    bool scrolling_ = false;
};

} // namespace tavrinol
