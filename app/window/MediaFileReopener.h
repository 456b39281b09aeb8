// MediaFileReopener: the media file a note's file names, attached again when the note opens.
#pragma once

#include <QObject>

namespace tavrinol {

class MediaAttacher;
class NoteWindow;

/// When the window of a note is first shown (its file known by then), and again once a note
/// read in the background is in (its header may have gone on past the first bytes), attaches
/// the media file the note's media-file key names, once. A file that is missing, moved or
/// renamed is reported in the status bar; one that cannot be played is reported by the
/// attacher. Either way the note keeps its key, so a save loses nothing.
class MediaFileReopener final : public QObject {
    Q_OBJECT
public:
    MediaFileReopener(MediaAttacher &attacher, NoteWindow &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reopen();

    MediaAttacher &attacher_;
    NoteWindow &window_;
    bool shown_ = false;
    bool done_ = false;
};

} // namespace tavrinol
