// MediaAttacher: Media → Attach Media File… and media files dropped on the window.
#include "MediaAttacher.h"

#include "AttachedMediaSource.h"
#include "FollowRecordingAction.h"
#include "MediaFileReopener.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "NoteWindow.h"
#include "TimedNoteDocument.h"
#include "VideoPanel.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace tavrinol {

// Attaches an audio or video file as the follower's source and keeps the note's media key in step
// with it. A path from the file dialog or a drop goes to attach(), which loads a source and hands
// it to the follower only once it has loaded. Until then the source is pending_; afterwards
// attached_ and file_ describe it, until the follower changes to another source and letGo() clears
// them. keyFor() turns a path into the key stored in the note, and resolve() turns a key back into
// a path.
MediaAttacher *MediaAttacher::install(NoteWindow &window, MediaMenu &menu)
{
    auto *attacher = new MediaAttacher(window, menu.follower());
    // First in the menu, then following the recording, before following a player; Show Video
    // after Stop Following.
    const QList<QAction *> items = menu.actions();
    menu.insertAction(items.value(0), attacher->attach_);
    const qsizetype stop = items.indexOf(menu.stopFollowingAction());
    attacher->panel_ = new VideoPanel(menu.follower(), window);
    // The list was taken before any insertion, so its positions still refer to the original items.
    // If Stop Following is last, value() gives null and the action is appended.
    menu.insertAction(items.value(stop + 1), attacher->panel_->showVideoAction());
    // Goes before the original first item, hence after Attach Media File, which was inserted there
    // earlier.
    menu.insertAction(items.value(0), new FollowRecordingAction(window, menu.follower(), menu));
    new MediaFileReopener(*attacher, window);
    return attacher;
}

MediaAttacher::MediaAttacher(NoteWindow &window, MediaFollower &follower)
    : QObject(&window), window_(window), follower_(follower),
      attach_(new QAction(tr("A&ttach Media File…"), this))
{
    attach_->setToolTip(tr("Stamp new lines with the position of an audio or video file"));
    connect(attach_, &QAction::triggered, this, [this] { chooseAndAttach(); });
    // The attached file let go (Stop Following, another source): the note names it no more.
    connect(&follower_, &MediaFollower::sourceChanged, this, [this] {
        if (attached_ && follower_.source() != attached_)
            letGo();
    });
}

void MediaAttacher::letGo()
{
    attached_ = nullptr;
    file_.clear();
    window_.document().session().setMediaFile(std::nullopt);
}

void MediaAttacher::chooseAndAttach()
{
    const QString note = window_.filePath();
    const QString folder = note.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)
                               : QFileInfo(note).absolutePath();
    auto *dialog = new QFileDialog(&window_, tr("Attach Media File"), folder);
    // open() returns at once, so the dialog must outlive this method and deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(
        {tr("Audio and video files (*.webm *.mkv *.mp4 *.m4v *.mov *.avi *.ogv *.mpg *.mpeg "
            "*.mp3 *.ogg *.oga *.opus *.flac *.wav *.m4a *.aac *.wma *.wmv)"),
         tr("All files (*)")});
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &path) { attach(path); });
    dialog->open();
}

void MediaAttacher::attach(const QString &path, Reason reason)
{
    // At most one file loads at a time: a newer choice drops the unfinished one, whose signals can
    // then no longer arrive.
    delete pending_;
    auto *source = new AttachedMediaSource(path, this);
    pending_ = source;
    const QString absolute = source->file();
    connect(source, &AttachedMediaSource::loadFailed, this,
            [this, source, absolute](const QString &message) {
                if (pending_ == source)
                    pending_.clear();
                // Deleted later because the source is still emitting the signal handled here.
                source->deleteLater();
                emit follower_.notice(message);
                emit attachFailed(absolute, message);
            });
    connect(source, &AttachedMediaSource::loaded, this, [this, source, absolute, reason] {
        // Without this the next attach() would delete a source that the follower owns by then.
        pending_.clear();
        // From here on a loadFailed from this source must not reach the handler above, which would
        // delete it under the follower.
        source->disconnect(this);
        // The unique_ptr below becomes the owner, so the parent must give the source up.
        source->setParent(nullptr);
        NoteSession &session = window_.document().session();
        // Set before follow(), so that the sourceChanged handler finds its own source and does not
        // let go of the new file.
        attached_ = source;
        file_ = absolute;
        follower_.follow(std::unique_ptr<MediaSource>(source));
        // For another reason the note's stamp mode and media key stay as they are.
        if (reason == Reason::chosen) {
            session.editor().setStampMode(StampMode::media);
            session.setMediaFile(keyFor(absolute, window_.filePath()).toStdU16String());
        }
        emit follower_.notice(
            tr("Following %1: new lines are stamped with its position.").arg(source->name()));
        emit attached(absolute);
    });
}

void MediaAttacher::dropFile(const QUrl &url)
{
    if (url.isLocalFile() && isMediaFile(url.toLocalFile()))
        attach(url.toLocalFile());
    else
        window_.document().importDroppedFile(url);
}

void MediaAttacher::placeFor(const QString &notePath)
{
    // Without an attached file the note's key is left alone. Otherwise it is worked out anew, as a
    // relative key depends on the note's folder.
    if (file_.isEmpty())
        return;
    window_.document().session().setMediaFile(keyFor(file_, notePath).toStdU16String());
}

bool MediaAttacher::isMediaFile(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    const QString name = type.name();
    // Ogg files may be reported as application/ogg, which has neither prefix.
    return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")) ||
           type.inherits(QStringLiteral("application/ogg"));
}

QString MediaAttacher::keyFor(const QString &mediaPath, const QString &notePath)
{
    const QString media = QDir::cleanPath(QFileInfo(mediaPath).absoluteFilePath());
    if (notePath.isEmpty())
        return media;
    const QString relative = QFileInfo(notePath).absoluteDir().relativeFilePath(media);
    // For a note in /n/a, /n/a/m/t.ogg gives "m/t.ogg" and is stored so, while /n/b/t.ogg gives
    // "../b/t.ogg" and is stored as its full path. The last test covers a file on another drive,
    // where no relative path exists.
    const bool below = !relative.startsWith(QLatin1String("../")) &&
                       relative != QLatin1String("..") && QFileInfo(relative).isRelative();
    return below ? relative : media;
}

QString MediaAttacher::resolve(const QString &key, const QString &notePath)
{
    // A relative key without a note path is taken from the working directory; with a note in /n/a,
    // "m/t.ogg" becomes /n/a/m/t.ogg.
    if (QFileInfo(key).isAbsolute() || notePath.isEmpty())
        return QDir::cleanPath(QFileInfo(key).absoluteFilePath());
    return QDir::cleanPath(QFileInfo(notePath).absoluteDir().absoluteFilePath(key));
}

} // namespace tavrinol
