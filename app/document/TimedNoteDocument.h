// TimedNoteDocument: one open note: the snapshot read from its file, its live session, and the
// copy of its state that a save on another thread reads.
#pragma once

#include "NoteEnvironment.h"
#include "NoteFileReading.h"
#include "NoteSession.h"

#include "tavrinol/NoteEdit.h"
#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// The state of one note window and its conversion from and to the bytes of a note file. Knows
/// nothing of paths or dialogs: DocumentManager opens, saves and asks. The session is made on
/// first use and kept for the document's lifetime. Main thread only, except snapshot(), which
/// any thread may call, and fileContents(), which uses only its argument. Child objects are
/// deleted before the document's own state, so one that reads snapshot() from another thread
/// (the recovery writer) is gone before what it reads.
///
/// Other threads read a mirror of the session. Its timer, format and mode follow every change at
/// once; its lines cost a pass over the whole note and as much memory as the note, so they follow
/// edits only when updateMirror() is called. Until the first edit of an
/// opened note they are the file's bytes, read again by the thread that asks: a third of the
/// memory of the lines, which a note that is only read never needs.
class TimedNoteDocument final : public QObject {
    Q_OBJECT
public:
    /// A new, empty note.
    explicit TimedNoteDocument(NoteEnvironment environment = NoteEnvironment::system());
    ~TimedNoteDocument() override;

    /// How the bytes of a file are read.
    enum class FileKind {
        /// A Markdown note: header, stamps and continuation lines, as the note format says;
        /// another program's Markdown reads as lines without stamps.
        note,
        /// A plain text file: every line an unstamped line, nothing taken as note syntax.
        plainText,
    };

    /// The note held in \a contents, read as \a kind says. Null when there are no contents (not
    /// a regular file) or they are not valid UTF-8.
    static std::unique_ptr<TimedNoteDocument>
    fromContents(const std::optional<QByteArray> &contents,
                 NoteEnvironment environment = NoteEnvironment::system(),
                 FileKind kind = FileKind::note);

    /// The note whose file \a reading reads, read as \a kind says. Until the reading ends the
    /// note holds the header of the file's first bytes and no lines, and its editor, once made,
    /// takes no edits (NoteEditorController::holdForLoad); changes of the timer, format or mode
    /// made meanwhile are reported once the lines are in, so no copy or save is taken of the
    /// note without them. Then readFinished() is sent.
    static std::unique_ptr<TimedNoteDocument>
    fromReading(std::unique_ptr<NoteFileReading> reading,
                NoteEnvironment environment = NoteEnvironment::system(),
                FileKind kind = FileKind::note);

    /// True while the note's file is still being read (fromReading()).
    bool isReading() const { return reading_ != nullptr; }
    /// Waits for the file still being read, if it is, and takes its note in now (readFinished()
    /// is sent before this returns). False when reading it failed: the note then holds none of
    /// the file and must not be saved over it. GUI thread.
    bool finishReading();

    /// How the note's file was read (a note until it is saved in the note format).
    FileKind fileKind() const { return kind_; }

    /// The snapshot \a text holds, read as \a kind says.
    static NoteSnapshot read(std::u16string_view text, FileKind kind);

    /// \a bytes decoded as UTF-8, checked strictly (a byte-order mark is dropped); nothing when
    /// they are not valid UTF-8.
    static std::optional<std::u16string> decodeUtf8(const QByteArray &bytes);

    /// The bytes of the note file for \a snapshot: the Markdown note text in UTF-8, no byte-order
    /// mark. Safe on any thread.
    static QByteArray fileContents(const NoteSnapshot &snapshot);

    /// The bytes of the note file for the live note, the same as fileContents(snapshot()) but
    /// built a few thousand lines at a time, so saving a large note needs little more memory than
    /// the bytes themselves. Sets \a readsBack to whether reading the bytes gives back exactly
    /// the lines the editor holds (the note format drops some things, such as spaces at the end
    /// of a line). Waits for a file still being read (finishReading(); check it first, as a
    /// note whose reading failed gives the blank note's bytes). GUI thread.
    QByteArray fileBytes(bool *readsBack = nullptr);

    /// What a save writes, taken at one moment: the live timer, format and mode, and the lines.
    struct SaveSource {
        NoteSnapshot header;
        NoteEditorController::FrozenLines lines;
    };
    /// The note as it is now, to be saved later on any thread; costs about a pointer per few
    /// thousand units of the note, whatever its size. Waits for a file still being read, as
    /// fileBytes() does. GUI thread.
    SaveSource saveSource();
    /// fileBytes() of \a source. Safe on any thread.
    static QByteArray fileBytes(const SaveSource &source, bool *readsBack = nullptr);

    /// What a note that was never changed saves as: one empty line, a one-hour idle timer.
    static const NoteSnapshot &blankSnapshot();

    /// Where this document's sessions get their time, ticks and beep.
    const NoteEnvironment &environment() const { return environment_; }

    /// Raised by one for every change the session reports; starts at 0.
    int revision() const { return revision_; }
    /// The snapshot read when the document was opened, until the session is made from it; absent
    /// for a new note. For a note whose file is still read (fromReading()), its header alone.
    const std::optional<NoteSnapshot> &loaded() const { return loaded_; }
    /// True once the session exists.
    bool hasSession() const { return live_ != nullptr; }
    /// The live session, made from `loaded()` on first use.
    NoteSession &session();

    /// What to save. On the document's own (GUI) thread: the live state of timer and editor
    /// (a running timer as paused at this moment's time left), once the file still being read
    /// is in (finishReading()). On any other thread the session is never touched: the mirror,
    /// else `loaded()`, else the blank note; nothing asks for it there while the file is read.
    NoteSnapshot snapshot();

    /// The mirror as it is now, to be turned into a snapshot later on any thread: what snapshot()
    /// on another thread would give at this moment, whatever changes after. GUI thread; call
    /// updateMirror() first for the latest lines.
    std::function<NoteSnapshot()> frozenSnapshot();

    /// The live timer, format and mode with no lines (a running timer as paused at this
    /// moment's time left). GUI thread.
    NoteSnapshot header();

    /// Brings the mirror's lines up to the session's last edit now, so a snapshot() on another
    /// thread that starts after this returns is exact. Cheap when no edit is pending. GUI thread.
    void updateMirror();

    /// Replaces the note with \a snapshot (its file changed on disk and was read again), keeping
    /// the caret on the same line number where the new note has one. Reports no change.
    void reload(const NoteSnapshot &snapshot);

    /// Takes in a dropped file at \a url: its text is appended to the note; a blank note instead
    /// hands the file to `openAsDocument`. A file that cannot be read or is not UTF-8 beeps.
    void importDroppedFile(const QUrl &url);

    /// Opens a file as a document of its own; returns false when that fails. Set by the manager.
    std::function<bool(const QString &path)> openAsDocument;

signals:
    /// Sent for every committed change of the text (see NoteEditorController::EditObserver),
    /// before the change's revisionChanged; null for a change that could not be told apart.
    void editCommitted(const tavrinol::NoteEdit *edit);
    /// Sent after `revision` was raised, once per reported change. The mirror's timer, format and
    /// mode are current by then; its lines may still wait for updateMirror().
    void revisionChanged(int revision);
    /// The file being read (fromReading()) is read: its lines are in the editor, or are loading
    /// into it, unless \a read tells a failure. \a read holds the bytes and their fingerprint,
    /// not the note, which the editor now holds.
    void readFinished(const tavrinol::NoteFileRead &read);

private:
    using Lines = std::vector<NoteSnapshot::Line>;

    NoteSnapshot liveSnapshot(const NoteSession &session) const;
    /// The live timer, format and mode and the file's other header lines, with no lines.
    NoteSnapshot liveHeader(const NoteSession &session) const;
    void sessionChanged(NoteSession &session);
    void setMirror(std::optional<NoteSnapshot> header, std::shared_ptr<const Lines> lines);
    // Takes in what the reading gave, waiting for it when it is not done.
    void takeRead();
    bool mirrorHasLines() const { return mirrorLines_ || !openedBytes_.isNull(); }

    NoteEnvironment environment_;
    // How the opened bytes are read again on another thread; set once, before any thread asks.
    FileKind kind_ = FileKind::note;
    // Header lines of the file that the session has no place for, saved back with the note (GUI
    // thread; other threads read them in the mirror's header).
    std::vector<std::u16string> extraHeaderLines_;
    int revision_ = 0;
    std::unique_ptr<NoteSession> live_;
    // Guards loaded_ (moved out when the session is made) and the mirror, opened bytes included
    // (written on the GUI thread only, so read there without it); held while they are
    // swapped or their pointers copied, and while loaded_ is copied (only before a session
    // exists, when the GUI thread does not take it); never while mirrored lines are copied.
    std::mutex mirrorLock_;
    std::optional<NoteSnapshot> loaded_;
    // The header, its lines left empty; once set, the lines or the opened bytes are always there.
    std::optional<NoteSnapshot> mirrorHeader_;
    std::shared_ptr<const Lines> mirrorLines_;
    // The opened file's bytes, which stand for the lines until they are first mirrored.
    QByteArray openedBytes_;
    // The session's edit count the mirrored lines show (GUI thread only).
    std::uint64_t mirroredEdits_ = 0;
    // The file still being read, and what became of a reading that ended: the note holds none
    // of the file after a failure; changes made while it was read wait to be reported.
    // A child, deleted later once taken: its result may be taken inside its own signal.
    NoteFileReading *reading_ = nullptr;
    bool readFailed_ = false;
    bool changedWhileReading_ = false;
};

} // namespace tavrinol
