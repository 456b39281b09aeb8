// MediaFollower: the media source one note follows, bound to its editor's media-position stamps.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrinol {

class MediaSource;
class NoteEditorController;

/// Holds at most one source for a note and hands its position to the editor, so that lines
/// typed in media-position mode are stamped with it. While the source is gone (a player that
/// quit) the editor gets no position: new lines take no stamp, those taken stay. Says what
/// happens through notice(): the player leaving and returning, and the commands it refuses.
class MediaFollower final : public QObject {
    Q_OBJECT
public:
    static constexpr double slowest = 0.5;
    static constexpr double fastest = 2.0;

    /// Follows nothing yet, for \a editor (which may go first: the window's destruction order).
    explicit MediaFollower(NoteEditorController &editor, QObject *parent = nullptr);
    ~MediaFollower() override;

    /// Follows \a source from now on (null: nothing); the one followed before is let go.
    void follow(std::unique_ptr<MediaSource> source);
    /// The source followed, or null.
    MediaSource *source() const { return source_.get(); }

    /// Seeks the source to \a line's media stamp less \a lead seconds and plays. Returns false
    /// (doing nothing) when the line has no media stamp or nothing is followed; a source that
    /// cannot seek gets a notice.
    bool playLine(std::int64_t line, double lead);
    /// Pauses a playing source; resumes a paused one the preferences' rewind back
    /// (PlaybackSettings::rewind(); none when 0 or when it cannot seek), so the words cut off
    /// by the pause are heard again.
    void togglePlaying();
    /// Moves back (\a direction negative) or forward by the preferences' step
    /// (PlaybackSettings::step()), read at each call so a change applies at once.
    void step(int direction);
    /// Slower (negative) or faster by a quarter of normal speed, within slowest…fastest.
    void changeRate(int quarters);

signals:
    /// Another source is followed, or none.
    void sourceChanged();
    /// Something the status bar should say.
    void notice(const QString &message);

private:
    void bindEditor();
    /// Tells the editor which track the source plays, when that changed.
    void noteTrack();

    QPointer<NoteEditorController> editor_;
    std::unique_ptr<MediaSource> source_;
    /// The track the editor was last told of; nothing before the first.
    std::optional<QString> followedKey_;
    QString followedTitle_;
};

} // namespace tavrinol
