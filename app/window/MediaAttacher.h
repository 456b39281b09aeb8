// MediaAttacher: Media → Attach Media File… and media files dropped on the window.
#pragma once

#include "AttachedMediaSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QUrl;

namespace tavrinol {

class MediaFollower;
class MediaMenu;
class NoteWindow;
class VideoPanel;

/// Attaches an audio or video file to a note: the file is loaded first, and only once it plays
/// does the note follow it (new lines stamped with its position) and name it in its file's
/// media-file key. A file that is missing or cannot be played is reported in the status bar and
/// the note is left as it was, following what it followed. Letting the attached file go (Stop
/// Following, or following another source) takes the key away again.
class MediaAttacher final : public QObject {
    Q_OBJECT
public:
    /// Why a file is attached.
    enum class Reason {
        /// The user chose or dropped it: the note turns to media-position stamps.
        chosen,
        /// The note's file names it: the note keeps its stamp mode and its key as written.
        reopened,
    };

    /// Adds "Attach Media File…", "Follow Recording", "Show Video" and the video panel to
    /// \a window, whose Media menu is \a menu, and attaches the note's media file again whenever
    /// the note is opened.
    static MediaAttacher *install(NoteWindow &window, MediaMenu &menu);

    MediaAttacher(NoteWindow &window, MediaFollower &follower);

    QAction *attachAction() const { return attach_; }
    VideoPanel *videoPanel() const { return panel_; }
    /// The file being loaded to be attached, null when none.
    AttachedMediaSource *pending() const { return pending_; }

    /// Asks for a file (audio and video files, all files allowed) and attaches it.
    void chooseAndAttach();
    /// Loads \a path and, once it plays, follows it; replaces a file still loading.
    void attach(const QString &path, Reason reason = Reason::chosen);
    /// Takes in a file dropped on the window: a local media file is attached, anything else
    /// goes to the note (TimedNoteDocument::importDroppedFile()).
    void dropFile(const QUrl &url);
    /// Called before the note is written to \a notePath: the media-file key is made relative
    /// to the new folder (or absolute), so the note still finds the file from there.
    void placeFor(const QString &notePath);

    /// True for a file whose type (by its name, else its contents) is audio or video.
    static bool isMediaFile(const QString &path);
    /// How the note file at \a notePath names \a mediaPath: relative to its folder when the
    /// media file lies in it or below, else absolute (also for a note without a file).
    static QString keyFor(const QString &mediaPath, const QString &notePath);
    /// The absolute path the key \a key names for the note file at \a notePath.
    static QString resolve(const QString &key, const QString &notePath);

    /// Tells which file the note's key names, though it could not be attached (missing at
    /// reopening), so that a save elsewhere still names it.
    void rememberFile(const QString &absolutePath) { file_ = absolutePath; }

signals:
    /// \a path is followed now.
    void attached(const QString &path);
    /// \a path could not be attached; \a message says why (also shown in the status bar).
    void attachFailed(const QString &path, const QString &message);

private:
    void letGo();

    NoteWindow &window_;
    MediaFollower &follower_;
    QAction *attach_;
    VideoPanel *panel_ = nullptr;
    QPointer<AttachedMediaSource> pending_;
    // The attached source the note follows (compared only: the follower may have deleted it
    // by the time it says so), and the absolute path its key names.
    const MediaSource *attached_ = nullptr;
    QString file_;
};

} // namespace tavrinol
