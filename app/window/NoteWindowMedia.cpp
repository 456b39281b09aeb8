// NoteWindow's media parts: the follower of a player, an attached file or the recording, the
// Media menu, the toolbar's media clock, and seeking from a line. Kept apart from NoteWindow.cpp,
// which installs them with buildMedia().
#include "NoteWindow.h"

#include "MediaAttacher.h"
#include "MediaClock.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "MediaReopenOffer.h"
#include "PlaybackSettings.h"
#include "RecordingPlayback.h"
#include "StampClock.h"
#include "StatusBar.h"
#include "TimedNoteDocument.h"

#include <QMenuBar>
#include <QToolBar>

namespace tavrinol {

void NoteWindow::buildMedia()
{
    auto *media = new MediaFollower(document_->session().editor(), this);
    connect(media, &MediaFollower::notice, statusBar_, &StatusBar::showNotice);
    connect(media, &MediaFollower::sourceChanged, this, &NoteWindow::showRecordingState);
    mediaMenu_ = new MediaMenu(*media, document_->session().editor(), this);
    MediaClock::addTo(*toolBar_, *stampClock_, *media, document_->session().editor());
    menuBar()->addMenu(mediaMenu_);
    mediaAttacher_ = MediaAttacher::install(*this, *mediaMenu_);
    connect(new MediaReopenOffer(*document_, *mediaMenu_, this), &MediaReopenOffer::notice,
            statusBar_, &StatusBar::showNotice);
}

void NoteWindow::dropFile(const QUrl &url)
{
    mediaAttacher_->dropFile(url);
}

void NoteWindow::placeMedia(const QString &notePath)
{
    mediaAttacher_->placeFor(notePath);
}

void NoteWindow::playLine(std::int64_t line)
{
    if (mediaMenu_->follower().playLine(line, PlaybackSettings::lead()))
        return;
    const QString problem = playback_->playLine(line);
    if (!problem.isEmpty())
        statusBar_->showNotice(problem);
}

void NoteWindow::showNotice(const QString &message)
{
    statusBar_->showNotice(message);
}

} // namespace tavrinol
