// MediaFileReopener: the media file a note's file names, attached again when the note opens.
#include "MediaFileReopener.h"

#include "MediaAttacher.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "NoteWindow.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"

#include "tavrinol/editor/CoreText.h"

#include <QEvent>
#include <QFileInfo>

namespace tavrinol {

MediaFileReopener::MediaFileReopener(MediaAttacher &attacher, NoteWindow &window)
    : QObject(&attacher), attacher_(attacher), window_(window)
{
    window.installEventFilter(this);
    connect(&window.document(), &TimedNoteDocument::readFinished, this, [this] {
        if (shown_)
            reopen();
    });
}

bool MediaFileReopener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window_ && event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        window_.removeEventFilter(this);
        reopen();
    }
    return QObject::eventFilter(watched, event);
}

void MediaFileReopener::reopen()
{
    if (done_)
        return;
    const std::optional<std::u16string> &key = window_.document().session().mediaFile();
    // The header of a note still read may go on past the bytes read so far: asked again once
    // the note is in.
    if (!key) {
        done_ = !window_.document().isReading();
        return;
    }
    done_ = true;
    // A file attached meanwhile (while the note was read) is not replaced by the file's.
    if (attacher_.pending() || window_.mediaMenu()->follower().source())
        return;
    const QString written = CoreText::toQString(*key);
    const QString path = MediaAttacher::resolve(written, window_.filePath());
    attacher_.rememberFile(path);
    if (!QFileInfo(path).isFile()) {
        window_.noteStatusBar()->showNotice(
            tr("The media file “%1” of this note cannot be found: it may have been moved, "
               "renamed or deleted.")
                .arg(written));
        return;
    }
    attacher_.attach(path, MediaAttacher::Reason::reopened);
}

} // namespace tavrinol
