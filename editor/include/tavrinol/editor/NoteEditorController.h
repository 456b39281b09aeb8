// NoteEditorController: the editor of one note: text, stamps, gutter, undo and published state.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/MediaTrack.h"
#include "tavrinol/NoteEdit.h"
#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/Signal.h"
#include "tavrinol/StampBookkeeper.h"
#include "tavrinol/StampFormat.h"
#include "tavrinol/StampMode.h"
#include "tavrinol/TextRange.h"
#include "tavrinol/TextSource.h"
#include "tavrinol/editor/NoteClipboard.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QMimeData;
class QTimer;
class QTextBlock;
class QTextDocument;
class QWidget;

namespace tavrinol {

class HeldKeys;

class CommittedText;
class DocumentEditTracker;
class LinePieces;
class LineWrapGuard;
class NoteEditorContainerView;
class StampGutterView;
class StampedEditCommand;
class TimedTextView;
class TimerEngine;
struct TextChange;

/// Owns a note's text system (a QTextDocument shown by a TimedTextView), its stamp gutter, the
/// container placing both, an own undo stack and the StampBookkeeper that keeps the stamps on
/// their lines. A window shows the note by placing `editorView()` directly; no bridging wrapper is
/// needed. The timer and the window's undo stack are held weakly: when either goes away the
/// controller carries on without it. Main thread only.
///
/// Every user edit (typing, paste, cut, drop of text, appendText) is stamped at the moment it
/// happens: with the timer's time left in countdown mode (only while the timer is not idle), with
/// the time of day in clock mode. Text and stamps undo and redo together, one step per edit, runs
/// of typing merged into one step.
///
/// Observable properties notify on every assignment, also when the value does not change.
class NoteEditorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavrinol::StampFormat format READ format WRITE setFormat NOTIFY formatChanged)
    Q_PROPERTY(
        tavrinol::StampMode stampMode READ stampMode WRITE setStampMode NOTIFY stampModeChanged)
    Q_PROPERTY(std::int64_t caretLine READ caretLine NOTIFY caretLineChanged)
    Q_PROPERTY(
        std::optional<tavrinol::LineStamp> caretStamp READ caretStamp NOTIFY caretStampChanged)
    Q_PROPERTY(std::int64_t lineCount READ lineCount NOTIFY lineCountChanged)

public:
    /// A ready editor holding one empty, unstamped line; format clock, mode countdown, no timer,
    /// no host undo stack, no callbacks.
    explicit NoteEditorController(QObject *parent = nullptr);
    /// Deletes the editor's widgets if a window has not already deleted them.
    ~NoteEditorController() override;

    /// The widget a window places for this note (gutter and text side by side). Owned by the
    /// controller; a window may reparent it. Null once the window has deleted it.
    QWidget *editorView() const;
    /// The text view; null once the window has deleted the editor's widgets.
    TimedTextView *textView() const;
    /// The stamp gutter; null once the window has deleted the editor's widgets.
    StampGutterView *gutter() const;
    /// The note's text document, owned by the controller (its own undo is off).
    QTextDocument *document() const;

    /// How stamps are shown in the gutter and in stamped text. Assigning always notifies; a new
    /// value also resizes and redraws the gutter.
    StampFormat format() const { return m_format; }
    void setFormat(StampFormat format);
    /// What new lines are stamped with. Assigning always notifies; a new value also refreshes
    /// the gutter.
    StampMode stampMode() const { return m_stampMode; }
    void setStampMode(StampMode mode);
    /// Where the followed media is now, in seconds, or nothing while no media is followed or its
    /// position is unknown (a player that quit). Asked once per stamp in media mode, so it must
    /// answer at once. Null (the default): media-position stamps take no stamp. Set it again
    /// when the media comes or goes, so that the gutter shows whether the caret's line waits
    /// for a stamp.
    using MediaPosition = std::function<std::optional<double>()>;
    void setMediaPosition(MediaPosition position);
    /// The note's table of media tracks, which its media stamps name by index
    /// (LineStamp::mediaTrack), and the one it follows now (nothing: none).
    const std::vector<MediaTrack> &mediaTracks() const { return m_mediaTracks; }
    std::optional<std::uint16_t> followedMediaTrack() const { return m_followedMediaTrack; }
    /// Replaces the table and the track followed, as a note's file names them. Not a change of
    /// the note: no signal.
    void setMediaTracks(std::vector<MediaTrack> tracks, std::optional<std::uint16_t> followed);
    /// The index of the track whose location is \a track's, added to the table when it holds
    /// none (a full table gives its last). A note whose media stamps were taken before it had a
    /// table keeps them apart: its first track is then added as an unnamed, unknown one.
    std::uint16_t mediaTrackIndex(const MediaTrack &track);
    /// From now on the note follows \a track (its title taken when the note has none for it) and
    /// media stamps are taken against it; nothing: the note follows no track. Sends
    /// mediaTracksChanged() when the table or the track followed changed.
    void followMediaTrack(const std::optional<MediaTrack> &track);
    /// The line holding the caret (the selection's start).
    std::int64_t caretLine() const { return m_caretLine; }
    /// The caret line's stamp.
    std::optional<LineStamp> caretStamp() const { return m_caretStamp; }
    /// The number of lines, at least 1.
    std::int64_t lineCount() const { return m_lineCount; }

    /// The note's timer, held weakly; null when none is set or it is gone.
    std::shared_ptr<TimerEngine> timer() const { return m_timer.lock(); }
    /// Sets (or with null clears) the timer and follows its phase and duration to keep the
    /// gutter current. Always resizes and redraws the gutter, also for the same timer.
    void setTimer(const std::shared_ptr<TimerEngine> &timer);

    /// The window's undo stack, held weakly; null when none is set or it is gone.
    QUndoStack *hostUndoStack() const { return m_hostUndoStack.data(); }
    /// Later edits register their undo steps on \a stack (null: on the controller's own stack).
    /// Steps already registered stay where they are.
    void setHostUndoStack(QUndoStack *stack);
    /// The stack edits go to now: the host stack while it is set and alive, else the own one.
    /// The application's Edit menu acts on this stack.
    QUndoStack *undoStack() const;

    /// Run after every committed change: each edit, undo and redo (not after load()).
    std::function<void()> onChange() const { return m_onChange; }
    void setOnChange(std::function<void()> callback) { m_onChange = std::move(callback); }
    /// Run after every committed change of the text (each edit, undo and redo, not load()), once
    /// its stamps are settled, with the change as a journal records it; with null when the change
    /// could not be told apart and the whole text was taken as the document holds it, and for a
    /// change of stamps alone (Shift Stamps, its undo and redo), which no edit describes.
    using EditObserver = std::function<void(const NoteEdit *edit)>;
    void setOnEditCommitted(EditObserver observer) { m_onEditCommitted = std::move(observer); }
    /// Receives the first local file dropped on the text view.
    std::function<void(const QUrl &)> onFileDrop() const { return m_onFileDrop; }
    void setOnFileDrop(std::function<void(const QUrl &)> callback);

    /// Shows the text in \a font and the stamps in the desktop's fixed-width font at the same
    /// size, each stamp on its line's baseline. A default-constructed QFont returns to the
    /// desktop's font, which the text then follows when the desktop changes it. The stamp font
    /// follows the desktop's fixed-width font either way. Resizes and redraws the gutter.
    void setTextFont(const QFont &font);
    /// The font the text is shown in now.
    QFont textFont() const;
    /// The font stamps are drawn in beside text in \a textFont: the desktop's fixed-width font,
    /// regular weight, at \a textFont's size.
    static QFont stampFontFor(const QFont &textFont);

    /// Gives the text view keyboard focus when it is in a window; otherwise nothing.
    void focus();
    /// One record per line: its text (soft breaks kept) and stamp.
    std::vector<NoteSnapshot::Line> lines() const;
    /// The records of lines \a first up to \a first + \a count (clamped to the note): what
    /// lines() holds there, without building the rest, so a large note can be read in pieces.
    std::vector<NoteSnapshot::Line> lines(std::int64_t first, std::int64_t count) const;

    /// The note's lines as they are at one moment, kept apart from the editor: taking them costs
    /// a pointer per piece of the text and per chunk of the stamps and of the line index (all
    /// shared until changed), later edits never reach them, and they may be read on any thread
    /// while the note goes on changing, for as long as they are kept.
    class FrozenLines {
    public:
        /// The number of lines.
        std::int64_t count() const { return m_stamps.lineCount(); }
        /// What lines(first, count) of the editor gave when these were taken.
        std::vector<NoteSnapshot::Line> lines(std::int64_t first, std::int64_t count) const;
        /// The number of units of their text, line breaks included.
        std::int64_t length() const;
        /// Calls \a visit(text, stamp) for every line in order until it returns false, the text
        /// in a buffer reused from line to line (valid during the call only): one walk through
        /// the text and the stamps, with no search and no allocation per line.
        void forEach(const std::function<bool(std::u16string_view,
                                              const std::optional<LineStamp> &)> &visit) const;
        /// A line as forEachLine() hands it over: \a latin1 is set (a byte a unit, straight
        /// from the text's compact pieces, no copy) for a line with no unit above U+00FF that
        /// lies in one piece, which is most lines; \a text holds any other line.
        struct LineText {
            bool isLatin1 = false;
            std::string_view latin1;
            std::u16string_view text;
        };
        /// forEach() with the line's units in place where they can be: valid during the call.
        void forEachLine(const std::function<bool(const LineText &,
                                                  const std::optional<LineStamp> &)> &visit) const;
        /// forEachLine() of lines \a first up to \a first + \a count only (clamped to the
        /// lines); several threads may read different lines at once.
        void forEachLine(std::int64_t first, std::int64_t count,
                         const std::function<bool(const LineText &,
                                                  const std::optional<LineStamp> &)> &visit) const;

    private:
        friend class NoteEditorController;
        std::shared_ptr<const CommittedText> m_text;
        StampBookkeeper m_stamps;
    };
    /// The lines as they are now, to be read later on any thread. Outside an edit (not from a
    /// listener of the document's changes).
    FrozenLines frozenLines() const;
    /// Replaces text and stamps with \a lines (in the note's normal form, NormalText::lines, and
    /// joined by line feeds), puts the caret at the
    /// end and empties the undo history. Not an edit: nothing is stamped, onChange is not run.
    /// An empty list changes nothing, history included.
    /// A note longer than loadPieceSize() units goes into the view in pieces, one per turn of the
    /// event loop, so its window shows and answers while the rest arrives. Until loadFinished(),
    /// isLoading() is true, the view is read-only, edits (appendText(), shiftStamps(), cut and
    /// paste) do nothing, and lines() already returns the whole note. A later load() or the
    /// controller's destruction cancels the pieces not yet shown.
    void load(const std::vector<NoteSnapshot::Line> &lines);

    /// A note's lines made ready for loadPrepared(): in the note's normal form, joined by line
    /// feeds into the text the view takes, and indexed with their stamps. Building it is most of a
    /// load's work, and it touches no widget and no QObject, so a large note's reader builds it on
    /// its own thread and the GUI thread only swaps it in. Movable between threads; copying it is
    /// disabled, as it holds the whole note.
    class PreparedLoad {
    public:
        /// Prepared from no lines: loading it changes nothing.
        PreparedLoad() = default;
        /// Moving leaves \a other empty.
        PreparedLoad(PreparedLoad &&other) noexcept { *this = std::move(other); }
        PreparedLoad &operator=(PreparedLoad &&other) noexcept
        {
            if (this == &other)
                return *this;
            m_bookkeeper = std::move(other.m_bookkeeper);
            m_text = std::exchange(other.m_text, nullptr);
            m_hasLines = std::exchange(other.m_hasLines, false);
            m_hasLongLine = std::exchange(other.m_hasLongLine, false);
            return *this;
        }
        PreparedLoad(const PreparedLoad &) = delete;
        PreparedLoad &operator=(const PreparedLoad &) = delete;
        ~PreparedLoad() = default;

        /// True when it was prepared from no lines.
        bool isEmpty() const { return !m_hasLines; }

    private:
        friend class NoteEditorController;

        StampBookkeeper m_bookkeeper;
        // The lines joined by LF, held compactly: it becomes the editor's committed text.
        std::shared_ptr<CommittedText> m_text;
        bool m_hasLines = false;
        // Whether a line is long enough to turn the view's wrapping off (LineWrapGuard).
        bool m_hasLongLine = false;
    };
    /// Prepares \a lines for loadPrepared(). Safe on any thread: it reads only \a lines.
    static PreparedLoad prepareLoad(const std::vector<NoteSnapshot::Line> &lines);
    /// Loads what prepareLoad() made from some lines exactly as load() of those lines would, and
    /// empties \a prepared; an empty one changes nothing. The costly part was done in
    /// prepareLoad(): what is left is the view's share, at once or in pieces.
    void loadPrepared(PreparedLoad &&prepared);
    /// Holds the note as a load in pieces does, before its lines are known (its file is still
    /// being read): isLoading() is true, the view is read-only and edits do nothing, until the
    /// next load() has put all its text into the view. Already loading: nothing changes.
    void holdForLoad();
    /// True while a load() is still putting its text into the view, or holdForLoad() waits for
    /// one.
    bool isLoading() const { return m_isLoading; }
    /// Notes longer than this many UTF-16 units load in pieces of about this size.
    std::int64_t loadPieceSize() const { return m_loadPieceSize; }
    void setLoadPieceSize(std::int64_t units)
    {
        m_loadPieceSize = std::max<std::int64_t>(units, 1);
    }
    /// Note lines longer than this many units are shown in the view as several blocks (pieces)
    /// of about half as many, while the note holds them as one line: Qt lays out and paints a
    /// whole block after each change in it. Takes effect at the next load and edit.
    std::int64_t linePieceBound() const { return m_linePieceBound; }
    void setLinePieceBound(std::int64_t units)
    {
        m_linePieceBound = std::max<std::int64_t>(units, 4);
    }
    /// The note position of a position in document(), and back (the same for a note without a
    /// line in pieces). Every position the controller takes or gives is a note position.
    std::int64_t notePosition(std::int64_t documentPosition) const;
    std::int64_t documentPosition(std::int64_t notePosition) const;
    /// The note line that \a block of document() is part of.
    std::int64_t lineOfBlock(const QTextBlock &block) const;
    /// True when \a block continues the note line of the block before it.
    static bool continuesLine(const QTextBlock &block);
    /// The first block of note line \a line (clamped to the note; the last block while a load
    /// in pieces has not yet put that line into the view).
    QTextBlock firstBlockOfLine(std::int64_t line) const;

    /// Appends \a text (in the note's normal form, NormalText::of) at the end as a user edit, on a
    /// new line when the text does not end with one: stamped like typing, undoable. Scrolls to the
    /// end and focuses the text view. An empty \a text changes nothing.
    void appendText(std::u16string_view text);
    /// Puts the selection on the clipboard (as copy does) and removes it as one user edit. The
    /// cut lines' stamps go with them: cutting whole lines from a line's start leaves the line
    /// after them its own stamp (StampBookkeeper::prepareCut). Nothing without a selection, when
    /// read-only, or once the view is gone.
    void cut();
    /// Inserts the clipboard's text over the selection as one user edit and undo step. Text
    /// copied or cut in Tavrinol goes in with the stamps its lines had (see
    /// StampBookkeeper::prepareStampedEdit; a cut line pasted at a line's start is the line
    /// moved); text from elsewhere is pasted as Paste does. Nothing when the view is read-only
    /// or gone.
    void pasteWithStamps();
    /// The clipboard data of the selection: the exact text and the stamps of its lines beside
    /// plain text (NoteClipboard); null when nothing is selected. The caller owns it.
    QMimeData *selectionMimeData() const;
    /// The plain text with stamps for copying and export, in the current format: of the lines
    /// the selection touches when \a selectionOnly and the selection yields any, else of all lines.
    std::u16string stampedText(bool selectionOnly) const;
    /// The note's text as it is now, for reading parts of it (searching). Valid until the next
    /// edit; positions are note positions (documentPosition() maps them into the view).
    const TextSource &text() const;

    /// Puts the caret at the start of line \a line (clamped to the note's lines), scrolls it into
    /// view and focuses the text view.
    void moveCaretToLine(std::int64_t line);

    /// Replaces \a range with \a replacement as one user edit, stamped by the usual rules (a
    /// replacement inside a line keeps that line's stamp) and never merged with typing; the
    /// replacement is selected afterwards. False (and nothing changes) when \a range does not lie
    /// within the text.
    bool replace(TextRange range, std::u16string_view replacement);
    /// Replaces every range of \a ranges (in text order, not overlapping) with \a replacement,
    /// each as an edit stamped by the usual rules, all together one undo step named \a stepName:
    /// one Undo puts back every text and every touched line's stamp. Ranges outside the text are
    /// skipped. Returns the number of replacements made.
    std::int64_t replaceAll(const std::vector<TextRange> &ranges, std::u16string_view replacement,
                            const QString &stepName);

    /// Moves the value each stamp shows by \a seconds (StampShift::shifted): on the lines the
    /// selection touches, or on every line when nothing is selected. One undo step; onChange runs
    /// once. Returns how many stamps moved; with none (no stamped line there, or \a seconds 0)
    /// nothing happens, no step is recorded and onChange does not run.
    std::int64_t shiftStamps(double seconds);
    /// True when shiftStamps() would act on the selected lines only.
    bool hasSelection() const;

    /// Resizes the gutter for the widest stamp when \a resize (or while its width is 0), lets the
    /// pending line blink when there is one, and redraws the gutter.
    void refreshGutter(bool resize);
    /// Redraws the gutter, nothing else.
    void redrawGutter();

    /// The stamp of line \a forLine; nothing outside the note.
    std::optional<LineStamp> stamp(std::int64_t forLine) const;
    /// Every line's stamp, in line order (linear in the line count).
    std::vector<std::optional<LineStamp>> stamps() const { return m_bookkeeper.table().stamps(); }
    /// The line paragraphs of the text as of the last change.
    const ParagraphIndex &paragraphs() const { return m_bookkeeper.paragraphs(); }
    /// True when new text is stamped now: in clock mode always, in countdown mode while the
    /// timer runs or is in overtime.
    bool isStampingLive() const;
    /// The empty, unstamped caret line that the next typed character will stamp, while stamping
    /// is live; nothing otherwise.
    std::optional<std::int64_t> pendingStampLine() const;

Q_SIGNALS:
    /// After every assignment of `format`.
    void formatChanged(tavrinol::StampFormat format);
    /// After every assignment of `stampMode`.
    void stampModeChanged(tavrinol::StampMode mode);
    /// After each change of the note's text in the document, as QTextDocument::contentsChange
    /// reports it but in note positions (documentPosition()); the counts may include the
    /// document's final separator. Not for the view's pieces being cut or joined, which leaves
    /// the note as it was.
    void noteTextChange(qint64 position, qint64 removed, qint64 added);
    /// When a load() that went in pieces has all its text in the view and accepts edits.
    void loadFinished();
    /// After the table of media tracks or the track followed changed (not setMediaTracks()).
    void mediaTracksChanged();
    /// When a key typed while the note loads is held, to be typed once the note is in: the
    /// note is changed as far as the user can tell.
    void keysHeld();
    /// After every caret update (each edit, undo, redo, selection change and load).
    void caretLineChanged(std::int64_t line);
    /// After every caret update, with the caret line's stamp.
    void caretStampChanged(std::optional<tavrinol::LineStamp> stamp);
    /// After every caret update, with the number of lines.
    void lineCountChanged(std::int64_t count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class StampedEditCommand;
    friend class StampChangeCommand;

    void buildWidgets();
    void applyStampFont();
    // The note's whole text, as its stamps are indexed: the text being loaded while a load in
    // pieces goes on, else the committed text when it is in step with the document, else the
    // document itself.
    const TextSource &noteText() const;
    // Loading: what follows once the lines are in the document, at once or in pieces.
    void finishLoad(bool caretToEnd);
    void startLoadInPieces(std::shared_ptr<CommittedText> text, std::int64_t before);
    void loadNextPiece();
    // \a text as the view shows it, its long lines cut into pieces, with the offsets of the
    // joins added to \a joins; empty when it has no line to cut. markJoins() marks the blocks
    // after the joins once the text is in the document from \a base on.
    QString shownText(QStringView text, std::vector<qsizetype> &joins) const;
    void markJoins(int base, const std::vector<qsizetype> &joins);
    // Long lines: after a change that may have made a piece too long or a line short enough to
    // be one block again, the lines in the changed note range are cut or joined anew.
    void notePieceChange(int position, int added, std::int64_t noteFrom, std::int64_t noteTo);
    void repiece();
    // Inside a report of a change: whether the document's \a length units from \a position are
    // the ones it held before (a change of formats alone), read against the committed text.
    bool keepsShownText(int position, int length) const;
    void repieceLine(QTextBlock first, const QTextBlock &last);
    void handleContentsChange(int position, int removed, int added);
    // Returns whether \a edit changed nothing the gutter shows (see QuietEdit).
    bool recordEdit(const TextChange &edit);
    // The gutter's share of a repaint of the text view's \a rect (scrolled by \a dy).
    void followTextRepaint(const QRect &rect, int dy);
    // Whether \a edit merges into the open step as QUndoStack would merge it, with nothing on
    // the stack after that step and the stack not marked clean there.
    bool extendsOpenStep(const TextChange &edit, bool mergeable) const;
    // Gives the open step its end state, a copy of m_bookkeeper, kept as m_recordedState.
    void settleOpenStep();
    void resynchronise();
    std::optional<LineStamp> stampForEdit() const;
    // The stamps of \a content with their media tracks found in this note's table.
    std::vector<std::optional<LineStamp>> pastedStamps(const NoteClipboard::Content &content);
    // Types the keys held while the note loaded, once it is in.
    void replayHeldKeys();
    bool updateCaretState();
    // The part of a journal edit known before the change: where it starts in the old text.
    NoteEdit beginNoteEdit(const TextChange &edit) const;
    // Completes \a edit with the stamps and the shape of the text after it, and reports it.
    void reportNoteEdit(NoteEdit edit);
    // Undo and redo of a recorded edit: puts the text back and then the whole bookkeeper value.
    bool applyHistoryStep(std::int64_t position, const std::u16string &expected,
                          const std::u16string &replacement, const StampBookkeeper &bookkeeper);

    // Undo and redo of a change to the stamps alone; false when the text is no longer the one
    // \a bookkeeper was made for.
    bool applyStampStep(const StampBookkeeper &bookkeeper);

    QTextDocument *m_document;
    std::unique_ptr<LinePieces> m_pieces;
    std::unique_ptr<DocumentEditTracker> m_tracker;
    StampBookkeeper m_bookkeeper;
    // m_bookkeeper as the last recorded undo step left it; null once anything else changed it,
    // and while that step is open.
    std::shared_ptr<const StampBookkeeper> m_recordedState;
    // The newest undo step when its end state is m_bookkeeper itself, not yet copied: the keys
    // of a typing run merge into it without a copy of the stamp state each (which costs in
    // proportion to the note's length). Settled before m_bookkeeper changes otherwise.
    StampedEditCommand *m_openStep = nullptr;
    QUndoStack *m_ownUndoStack;
    QPointer<QUndoStack> m_hostUndoStack;
    QPointer<NoteEditorContainerView> m_container;
    QPointer<StampGutterView> m_gutter;
    QPointer<TimedTextView> m_textView;
    LineWrapGuard *m_wrapGuard = nullptr;

    StampFormat m_format = StampFormat::clock;
    StampMode m_stampMode = StampMode::countdown;
    std::int64_t m_caretLine = 0;
    std::optional<LineStamp> m_caretStamp;
    std::int64_t m_lineCount = 1;

    std::weak_ptr<TimerEngine> m_timer;
    MediaPosition m_mediaPosition;
    std::vector<MediaTrack> m_mediaTracks;
    std::optional<std::uint16_t> m_followedMediaTrack;
    Connection m_timerPhaseConnection;
    Connection m_timerDurationConnection;
    std::function<void()> m_onChange;
    std::function<void(const QUrl &)> m_onFileDrop;
    EditObserver m_onEditCommitted;
    // The start of the undo or redo step's text change, reported once its stamps are back.
    std::optional<NoteEdit> m_historyEdit;
    bool m_historyEditUnknown = false;

    // The last edit, when it stayed inside one line and left its stamp, the caret line, the
    // pending line and the line count as they were: the gutter looks the same after it, unless
    // the edited block's first row moved its baseline (a taller or deeper glyph, a row re-wrapped)
    // while the block kept its height. A block whose height changes makes Qt repaint the whole
    // view, and the gutter with it. Its block's rows and first baseline are those of the layout
    // before the edit, read while Qt reports the edit.
    struct QuietEdit {
        int revision = 0; // QTextDocument::revision() of the edit
        QTextBlock block;
        int rows = 0;
        qreal baseline = 0;
    };
    std::optional<QuietEdit> m_quietEdit;

    // The caret position the last edit published. Qt reports the caret's move right after the
    // edit; publishing the same state again would refresh every listener twice per keystroke.
    std::optional<std::int64_t> m_caretPublishedByEdit;
    bool m_isLoading = false;
    // True while Qt reports an edit (contentsChange), before its layout has taken the edit in.
    bool m_isInContentsChange = false;
    // The text a load in pieces puts into the view (its lines joined by LF), the first unit not
    // yet in it, and whether the view was read-only before the load made it so. Once all of it is
    // in, the text is the committed text the edits start from.
    std::shared_ptr<CommittedText> m_loadText;
    std::int64_t m_loadNext = 0;
    bool m_loadWasReadOnly = false;
    QTimer *m_loadTimer = nullptr;
    std::int64_t m_loadPieceSize = std::int64_t(1) << 20;
    // As LineWrapGuard::longBlock: no block the view holds is then too long to wrap.
    std::int64_t m_linePieceBound = 20000;
    // Whether the text being loaded may hold a line to show in pieces.
    bool m_loadCutsLines = false;
    // True while the view's pieces are being cut or joined: the note does not change.
    bool m_isRepiecing = false;
    QTimer *m_repieceTimer = nullptr;
    // The note range whose lines are looked at by the next repiece().
    std::int64_t m_repieceFrom = 0;
    std::int64_t m_repieceTo = -1;
    bool m_isApplyingHistory = false;
    bool m_isAppending = false;
    bool m_isReplacing = false;
    bool m_isReplacingAll = false;
    bool m_isCutting = false;
    // Keys typed while the note loads, typed again once it is in (from the event loop, so
    // never inside the load's caller), and the stamp of the moment the key being typed again
    // was typed; keys wait from the end of the load until they are all typed.
    HeldKeys *m_heldKeys = nullptr;
    bool m_keysWaiting = false;
    bool m_isInLoadCall = false; // inside loadPrepared()
    std::optional<std::optional<LineStamp>> m_heldStamp;
    // The stamps of the pieces Paste with Stamps is inserting, while it inserts them.
    std::optional<std::vector<std::optional<LineStamp>>> m_pasteStamps;
};

} // namespace tavrinol
