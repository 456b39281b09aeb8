// NoteWindow: the window of one note: editor, find bar, status bar, toolbar and the File, Edit,
// View, Timer and Help menus.
#pragma once

#include "NoticeTarget.h"
#include "TimedExportChoice.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>

class QToolBar;
class QUndoStack;

namespace tavrinol {

class CopyStampsButton;
class DocumentPrompts;
class NoteRecording;
class PlayerBar;
class RecordingControls;
class RecordingPlayback;
class RecordingPlayer;
class FindBar;
class GoToLineDialog;
class GoToTimeDialog;
class LoadProgress;
class StampClock;
class StampModePicker;
class StatusBar;
class TimedNoteDocument;
class TimerMenu;
class MediaMenu;
class MediaAttacher;
class ZoomController;

/// Shows one TimedNoteDocument, which it owns: closing the window ends the note's session and
/// its timer. It wires the editor, the toolbar and the status bar to the session and turns the
/// File menu into requests that DocumentManager carries out. It knows the file it shows, but
/// neither reads nor writes it.
class NoteWindow final : public QMainWindow, public NoticeTarget {
    Q_OBJECT
public:
    /// Content width from which the reset button shows.
    static constexpr int resetButtonWidth = 620;
    /// Content width from which the stamp mode picker shows titles beside its symbols.
    static constexpr int pickerTitlesWidth = 700;

    /// A window for \a document, not yet shown and without a file.
    explicit NoteWindow(std::unique_ptr<TimedNoteDocument> document, QWidget *parent = nullptr);
    ~NoteWindow() override;

    /// The note shown here.
    TimedNoteDocument &document() const { return *document_; }
    /// The window's undo stack, which the editor records its steps on.
    QUndoStack *undoStack() const { return undoStack_; }

    /// The file the note was opened from or last saved to; empty for a new note.
    QString filePath() const { return filePath_; }
    /// False when the file is not a note file (a plain text file): saving must ask for a name.
    bool writesNoteFormat() const { return writesNoteFormat_; }
    /// Records the note's file and whether saving may write to it; updates the title, which
    /// follows the desktop convention "meeting.md — Tavrinol" with Qt's modified marker.
    void setFile(const QString &path, bool writesNoteFormat);
    /// Marks the note's file as moved, renamed or deleted by another program (\a gone) or back;
    /// the title says so. setFile() clears the mark.
    void setFileGone(bool gone);
    /// True while the mark set by setFileGone() stands.
    bool isFileGone() const { return fileGone_; }
    /// The file name; for a note without a file "Untitled", or "Untitled 2" and on when
    /// setUntitledNumber() gave it a number above 1.
    QString displayName() const;
    /// Which of the open notes without a file this is, counted from 1; updates the title.
    void setUntitledNumber(int number);
    int untitledNumber() const { return untitledNumber_; }

    /// Asked before the window closes; closing goes ahead only when it returns true.
    std::function<bool()> closeGuard;

    /// Puts the stamped selection (the whole note when the selection yields no lines) on the
    /// clipboard as plain text.
    void copyWithTimestamps();
    /// "Export as Text…": asks where, then writes the whole note with its stamps, whatever is
    /// selected. A failed write is shown. Returns true when the file was written.
    bool exportAsText();
    /// "File → Export…": asks for a format and where the export starts, then where to write it,
    /// and writes the note's stamped lines in that format. The next export proposes the same
    /// format and offset. A failed write is shown. Returns true when the file was written.
    bool exportTimed();
    /// "Timer → Shift Stamps…": asks by how much, then shifts the stamps of the selected lines,
    /// or of every line when nothing is selected, as one undo step. Tells the user when those
    /// lines have no stamp to move. Returns the number of stamps moved.
    std::int64_t shiftStamps();
    /// "Export as PDF…" without its question: writes the note as printed to \a path, replacing
    /// the file there only once the whole PDF is written. A long note shows its progress, with
    /// Cancel. A failure is shown. Returns true when the file was written.
    bool exportAsPdf(const QString &path);
    /// "Print…": opens the print dialog over the window (without blocking it); once accepted,
    /// prints the note, and shows a failure.
    void print();
    /// The prompts the export asks through (it must outlive the window); until set, dialogs.
    void setPrompts(DocumentPrompts *prompts) { prompts_ = prompts; }

    /// Called before the note is written to \a path: moves a recording kept for an unsaved note
    /// beside it and binds it relative to the note. A recording that cannot move is reported
    /// and stays bound where it is.
    void placeRecording(const QString &path);
    /// Plays the recording from line \a line, or says in the status bar why it cannot.
    void playLine(std::int64_t line);
    /// Shows \a message in the status bar, where it takes no key from the note.
    void showNotice(const QString &message) override;

    /// The recording, its controls, the player bar and the playback, for tests.
    NoteRecording *recording() const { return recording_; }
    RecordingControls *recordingControls() const { return recordingControls_; }
    PlayerBar *playerBar() const { return playerBar_; }
    RecordingPlayer *player() const { return player_; }
    RecordingPlayback *playback() const { return playback_; }

    /// The toolbar and status bar parts, for tests.
    StampModePicker *stampModePicker() const { return picker_; }
    StampClock *stampClock() const { return stampClock_; }
    CopyStampsButton *copyButton() const { return copyButton_; }
    StatusBar *noteStatusBar() const { return statusBar_; }
    /// The Timer menu, for tests.
    TimerMenu *timerMenu() const { return timerMenu_; }
    /// The "Media" menu, which follows a player for the note.
    MediaMenu *mediaMenu() const { return mediaMenu_; }
    /// Attaches media files to the note (Media → Attach Media File…, drops, reopening).
    MediaAttacher *mediaAttacher() const { return mediaAttacher_; }
    /// The find and replace bar under the text, for tests.
    FindBar *findBar() const { return findBar_; }
    /// The zoom of the text, for tests.
    ZoomController *zoom() const { return zoom_; }
    /// The bar shown while a note that takes long to open comes in, for tests.
    LoadProgress *loadProgress() const { return loadProgress_; }
    /// The dialogs of "Go to Line…" and "Go to Time…", made on first use.
    GoToLineDialog *goToLineDialog();
    GoToTimeDialog *goToTimeDialog();

    /// No menu of toolbars: the one toolbar cannot be hidden, so the menu would hold only a
    /// disabled, checked item.
    QMenu *createPopupMenu() override { return nullptr; }

signals:
    /// The File menu's requests, carried out by DocumentManager.
    void newRequested();
    void openRequested();
    void saveRequested();
    void saveAsRequested();
    void quitRequested();
    /// File → Open Recent chose the note at \a path.
    void openRecentRequested(const QString &path);
    /// Find in Notes chose the note at \a path, at its 0-based line \a line.
    void openAtLineRequested(const QString &path, qint64 line);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Whether a drag or drop carries something the window adds to the note (not a selection
    // dragged out of the note's own text).
    bool takesDrop(const QDropEvent *event) const;
    void buildContent();
    void buildToolBar();
    void buildMenus();
    // The Media menu, the media clock and what follows, attaches and reopens media
    // (NoteWindowMedia.cpp).
    void buildMedia();
    void dropFile(const QUrl &url);
    void placeMedia(const QString &notePath);
    void orderFocus();
    void applyContentWidth(int width);
    void buildRecording();
    void addRecordingActions();
    void showRecordingState();
    DocumentPrompts &prompts();
    // Waits for a file still being read; false when reading it failed.
    bool holdsWholeNote();

    std::unique_ptr<TimedNoteDocument> document_;
    QUndoStack *undoStack_;
    QToolBar *toolBar_ = nullptr;
    StampModePicker *picker_ = nullptr;
    StampClock *stampClock_ = nullptr;
    CopyStampsButton *copyButton_ = nullptr;
    StatusBar *statusBar_ = nullptr;
    TimerMenu *timerMenu_ = nullptr;
    MediaMenu *mediaMenu_ = nullptr;
    MediaAttacher *mediaAttacher_ = nullptr;
    FindBar *findBar_ = nullptr;
    ZoomController *zoom_ = nullptr;
    LoadProgress *loadProgress_ = nullptr;
    GoToLineDialog *goToLineDialog_ = nullptr;
    GoToTimeDialog *goToTimeDialog_ = nullptr;
    DocumentPrompts *prompts_ = nullptr;
    NoteRecording *recording_ = nullptr;
    RecordingPlayer *player_ = nullptr;
    RecordingPlayback *playback_ = nullptr;
    RecordingControls *recordingControls_ = nullptr;
    PlayerBar *playerBar_ = nullptr;
    QAction *recordAction_ = nullptr;
    QAction *playFromHereAction_ = nullptr;
    TimedExportChoice timedExport_;
    QString filePath_;
    bool writesNoteFormat_ = true;
    bool fileGone_ = false;
    int untitledNumber_ = 1;
    bool shownOnce_ = false;
};

} // namespace tavrinol
