// NoteWindow: the window of one note: editor, find bar, status bar, toolbar and the File, Edit,
// View, Timer and Help menus.
#include "NoteWindow.h"

#include "AboutDialog.h"
#include "ActionMarks.h"
#include "ActionsPanel.h"
#include "AtomicFileWriter.h"
#include "CommandShortcuts.h"
#include "CopyStampsButton.h"
#include "DetailMenu.h"
#include "DialogPrompts.h"
#include "FindBar.h"
#include "FindInNotesDialog.h"
#include "GoToLineDialog.h"
#include "GoToTimeDialog.h"
#include "Icons.h"
#include "LoadProgress.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "NotePrinter.h"
#include "NoteRecording.h"
#include "PlayPauseButton.h"
#include "PlayerBar.h"
#include "Preferences.h"
#include "PreferencesDialog.h"
#include "RecentNotes.h"
#include "RecordingControls.h"
#include "RecordingPlayback.h"
#include "RecordingPlayer.h"
#include "ResetButton.h"
#include "ShortcutsDialog.h"
#include "StampClock.h"
#include "StampModePicker.h"
#include "StatusBar.h"
#include "TextExport.h"
#include "TimedExportCommand.h"
#include "TimedNoteDocument.h"
#include "TimerClock.h"
#include "TimerMenu.h"
#include "WindowPlacement.h"
#include "ZoomController.h"

#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteClipboard.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrinol {

NoteWindow::NoteWindow(std::unique_ptr<TimedNoteDocument> document, QWidget *parent)
    : QMainWindow(parent), document_(std::move(document)), undoStack_(new QUndoStack(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setWindowIcon(Icons::application());
    NoteEditorController &editor = document_->session().editor();
    editor.setHostUndoStack(undoStack_);
    // Files dropped on the text arrive here; they are taken in once the drop has finished.
    editor.setOnFileDrop(
        [this](const QUrl &url) { QTimer::singleShot(0, this, [this, url] { dropFile(url); }); });
    buildRecording();
    buildContent();
    buildToolBar();
    buildMenus();
    addRecordingActions();
    orderFocus();
    setFile(QString(), true);
    resize(720, 520);
    WindowPlacement::restore(*this);
}

// Left to Qt, the widgets deleted here would go in the base class destructor, which runs after
// document_ has been destroyed as a member. Deleting them by hand keeps their references to the
// session valid to the end.
NoteWindow::~NoteWindow()
{
    // The widgets refer to the session's editor and timer: they go first, then the document.
    delete toolBar_;
    // takeCentralWidget() gives up the window's ownership, so the widget must be deleted here. The
    // editor view, player bar, find bar and status bar go with it as its children.
    delete takeCentralWidget();
    // They hold the session too; the recording stops and closes its file here.
    delete playback_;
    // Comes after playback_, which was given references to both the recording and the player.
    delete recording_;
    delete player_;
    // undoStack_ is a child of the window and still exists at this point, so the editor that was
    // given it goes first.
    document_.reset();
}

// Stacks the content from top to bottom: text, player bar, find bar, load progress, a dividing
// line, status bar. Needs player_, so buildRecording() must have run.
void NoteWindow::buildContent()
{
    NoteSession &session = document_->session();
    auto *content = new QWidget(this);
    content->setMinimumSize(420, 320);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The only item with a stretch factor: extra height goes to the text, while the bars below
    // keep their natural height.
    layout->addWidget(session.editor().editorView(), 1);
    // Shown or hidden by showRecordingState(), depending on whether the note has a recording that
    // can be played.
    playerBar_ = new PlayerBar(*player_, content);
    layout->addWidget(playerBar_);
    if (TimedTextView *text = session.editor().textView())
        text->setAccessibleName(tr("Note text"));
    zoom_ = new ZoomController(session.editor(), this);
    findBar_ = new FindBar(session.editor(), content);
    layout->addWidget(findBar_);
    loadProgress_ = new LoadProgress(*document_, session.editor(), content);
    layout->addWidget(loadProgress_);
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    statusBar_ = new StatusBar(session.editor(), session.timer(), content);
    layout->addWidget(statusBar_);
    setCentralWidget(content);
}

void NoteWindow::buildToolBar()
{
    NoteSession &session = document_->session();
    toolBar_ = addToolBar(tr("Note"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->toggleViewAction()->setEnabled(false);

    picker_ = new StampModePicker(session.editor(), toolBar_);
    stampClock_ =
        new StampClock(session.editor(), session.timer(), document_->environment().clock, toolBar_);
    copyButton_ = new CopyStampsButton(
        session.editor(), [this] { copyWithTimestamps(); }, toolBar_);
    const auto spacer = [this] {
        auto *space = new QWidget(toolBar_);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return space;
    };
    toolBar_->addWidget(picker_);
    toolBar_->addWidget(spacer());
    toolBar_->addWidget(stampClock_);
    recordingControls_ = new RecordingControls(*recording_, toolBar_);
    recordingControls_->confirmAnew = [this] {
        // Recording anew forgets where the earlier lines were said, so ask first.
        const std::optional<RecordingTimeline> &bound = document_->session().recording();
        if (!bound)
            return true;
        static DialogPrompts dialogs;
        const QString name = QFileInfo(QString::fromStdU16String(bound->file)).fileName();
        return (prompts_ ? *prompts_ : dialogs).askToReplaceRecording(this, name);
    };
    toolBar_->addWidget(recordingControls_);
    toolBar_->addWidget(spacer());
    toolBar_->addWidget(copyButton_);
}

void NoteWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    const auto addFileAction = [this, file](const QString &title, QKeySequence::StandardKey key,
                                            const QKeySequence &usual, auto signal) {
        QAction *action = file->addAction(title);
        action->setShortcuts(CommandShortcuts::standard(key, usual));
        connect(action, &QAction::triggered, this, [this, signal] { emit(this->*signal)(); });
        return action;
    };
    addFileAction(tr("&New"), QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N),
                  &NoteWindow::newRequested);
    addFileAction(tr("&Open…"), QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O),
                  &NoteWindow::openRequested);
    QMenu *recent = file->addMenu(tr("Open &Recent"));
    // Made when opened, so it always shows what other windows opened and saved meanwhile.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        RecentNotes::shared().fillMenu(
            recent, [this](const QString &path) { emit openRecentRequested(path); });
    });
    file->addSeparator();
    addFileAction(tr("&Save"), QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S),
                  &NoteWindow::saveRequested);
    addFileAction(tr("Save &As…"), QKeySequence::SaveAs,
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &NoteWindow::saveAsRequested);
    file->addSeparator();
    QAction *exportTimedAction = file->addAction(tr("&Export…"));
    connect(exportTimedAction, &QAction::triggered, this, [this] { exportTimed(); });
    QAction *pdf = file->addAction(tr("Export as P&DF…"));
    connect(pdf, &QAction::triggered, this, [this] {
        const QFileInfo note(filePath_);
        const QString proposal =
            filePath_.isEmpty()
                ? QDir::home().filePath(QStringLiteral("Untitled.pdf"))
                : note.dir().filePath(note.completeBaseName() + QStringLiteral(".pdf"));
        QString path =
            QFileDialog::getSaveFileName(this, tr("Export as PDF"), proposal, tr("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        exportAsPdf(path);
    });
    QAction *printAction = file->addAction(tr("&Print…"));
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(printAction, &QAction::triggered, this, [this] { print(); });
    file->addSeparator();
    QAction *close = file->addAction(tr("&Close"));
    close->setShortcuts(
        CommandShortcuts::standard(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addFileAction(tr("&Quit"), QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q),
                  &NoteWindow::quitRequested);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    QAction *undo = undoStack_->createUndoAction(this, tr("&Undo"));
    undo->setShortcuts(
        CommandShortcuts::standard(QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    ShortcutsDialog::nameCommand(*undo, tr("Undo"));
    edit->addAction(undo);
    QAction *redo = undoStack_->createRedoAction(this, tr("&Redo"));
    redo->setShortcuts(CommandShortcuts::standard(QKeySequence::Redo,
                                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    ShortcutsDialog::nameCommand(*redo, tr("Redo"));
    edit->addAction(redo);
    edit->addSeparator();

    NoteEditorController &editor = document_->session().editor();
    const auto addTextAction =
        [this, edit, &editor](const QString &title, QKeySequence::StandardKey key,
                              const QKeySequence &usual, void (QPlainTextEdit::*slot)()) {
            QAction *action = edit->addAction(title);
            action->setShortcuts(CommandShortcuts::standard(key, usual));
            connect(action, &QAction::triggered, this, [&editor, slot] {
                if (TimedTextView *view = editor.textView())
                    (view->*slot)();
            });
        };
    QAction *cut = edit->addAction(tr("Cu&t"));
    cut->setShortcuts(
        CommandShortcuts::standard(QKeySequence::Cut, QKeySequence(Qt::CTRL | Qt::Key_X)));
    connect(cut, &QAction::triggered, this, [&editor] { editor.cut(); });
    addTextAction(tr("&Copy"), QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_C),
                  &QPlainTextEdit::copy);
    addTextAction(tr("&Paste"), QKeySequence::Paste, QKeySequence(Qt::CTRL | Qt::Key_V),
                  &QPlainTextEdit::paste);
    QAction *pasteStamped = edit->addAction(tr("Paste with &Stamps"));
    pasteStamped->setShortcut(CommandShortcuts::pasteWithStamps());
    connect(pasteStamped, &QAction::triggered, this, [&editor] { editor.pasteWithStamps(); });
    addTextAction(tr("Select &All"), QKeySequence::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A),
                  &QPlainTextEdit::selectAll);
    edit->addSeparator();
    QAction *copyStamped = edit->addAction(tr("Copy &with Timestamps"));
    copyStamped->setShortcut(CommandShortcuts::copyWithTimestamps());
    connect(copyStamped, &QAction::triggered, this, [this] {
        // With the list of actions and decisions focused, the list is what is copied.
        if (auto *panel = findChild<ActionsPanel *>(); !panel || !panel->copyListIfFocused())
            copyWithTimestamps();
    });
    // The text's context menu offers the stamped copy and paste beside Copy and Paste.
    if (TimedTextView *view = editor.textView()) {
        view->extendContextMenu = [copyStamped, pasteStamped](QMenu *menu) {
            const auto insertAfter = [menu](const char *name, QAction *item) {
                const QList<QAction *> items = menu->actions();
                const auto at = std::find_if(items.cbegin(), items.cend(), [name](QAction *a) {
                    return a->objectName() == QLatin1String(name);
                });
                // After the named item, that is before the one that follows it.
                QAction *before =
                    at != items.cend() && at + 1 != items.cend() ? *(at + 1) : nullptr;
                menu->insertAction(before, item);
            };
            insertAfter("edit-copy", copyStamped);
            insertAfter("edit-paste", pasteStamped);
        };
    }

    edit->addSeparator();
    edit->addAction(findBar_->findAction());
    edit->addAction(findBar_->findNextAction());
    edit->addAction(findBar_->findPreviousAction());
    edit->addAction(findBar_->replaceAction());
    QAction *findInNotes = edit->addAction(tr("Find in N&otes…"));
    findInNotes->setShortcut(CommandShortcuts::findInNotes());
    connect(findInNotes, &QAction::triggered, this, [this] {
        FindInNotesDialog *dialog = FindInNotesDialog::of(this, filePath_);
        connect(dialog, &FindInNotesDialog::openRequested, this, &NoteWindow::openAtLineRequested,
                Qt::UniqueConnection);
        dialog->present();
    });
    edit->addSeparator();
    edit->addActions((new ActionMarks(editor, this))->actions());
    edit->addSeparator();
    QAction *goToLine = edit->addAction(tr("Go to &Line…"));
    goToLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(goToLine, &QAction::triggered, this, [this] { goToLineDialog()->ask(); });
    QAction *goToTime = edit->addAction(tr("Go to T&ime…"));
    goToTime->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(goToTime, &QAction::triggered, this, [this] { goToTimeDialog()->ask(); });
    edit->addSeparator();
    QAction *preferences = edit->addAction(tr("Prefere&nces…"));
    preferences->setShortcut(QKeySequence::Preferences);
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, [] {
        // One dialog for all windows, as its settings are.
        static QPointer<PreferencesDialog> dialog;
        if (!dialog) {
            dialog = new PreferencesDialog;
            dialog->setAttribute(Qt::WA_DeleteOnClose);
        }
        dialog->present();
    });

    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->addAction(zoom_->zoomInAction());
    view->addAction(zoom_->zoomOutAction());
    view->addAction(zoom_->actualSizeAction());
    view->addSeparator();
    auto *actionsPanel = new ActionsPanel(editor, this);
    addDockWidget(Qt::RightDockWidgetArea, actionsPanel);
    view->addAction(actionsPanel->toggleViewAction());

    timerMenu_ = new TimerMenu(this);
    menuBar()->addMenu(timerMenu_);
    timerMenu_->setSession(&document_->session());
    connect(timerMenu_, &TimerMenu::exportRequested, this, [this] { exportAsText(); });
    connect(timerMenu_, &TimerMenu::shiftStampsRequested, this, [this] { shiftStamps(); });
    connect(timerMenu_, &TimerMenu::setDurationRequested, this,
            [this] { stampClock_->timerClock()->openDurationEditor(); });

    buildMedia();

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *shortcuts = help->addAction(tr("&Keyboard Shortcuts"));
    connect(shortcuts, &QAction::triggered, this, [this] {
        // Made anew each time from the menus as they are now.
        auto *dialog = new ShortcutsDialog(*menuBar(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
    QAction *about = help->addAction(tr("&About Tavrinol"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] { AboutDialog::show(this); });
}

void NoteWindow::orderFocus()
{
    // Left to right through the toolbar, then the text, then the status bar. Tab only, so that a
    // click on a control leaves the keys in the text. The picker is one stop (its checked
    // segment; the arrow keys choose the other), as an exclusive group of buttons is.
    StampModePicker *picker = picker_;
    const QList<QWidget *> order = {picker->countdownSegment(),
                                    picker->clockSegment(),
                                    picker->mediaSegment(),
                                    stampClock_->playPauseButton(),
                                    stampClock_->resetButton(),
                                    stampClock_->timerClock(),
                                    copyButton_,
                                    document_->session().editor().textView(),
                                    statusBar_->detailMenu()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (order[i] != document_->session().editor().textView())
            order[i]->setFocusPolicy(Qt::TabFocus);
        if (i > 0)
            setTabOrder(order[i - 1], order[i]);
    }
}

// Runs before the other build steps, so the handlers connected here can't count on widgets yet:
// statusBar_ is read only when a message arrives, and showRecordingState() returns early until its
// menu action exists.
void NoteWindow::buildRecording()
{
    NoteSession &session = document_->session();
    // The path is passed as a function and not as a value, so the recording sees the current file
    // after setFile() has changed it.
    recording_ = new NoteRecording(
        session, [this] { return filePath_; }, this);
    player_ = new RecordingPlayer(this);
    playback_ = new RecordingPlayback(session, *recording_, *player_, this);
    connect(recording_, &NoteRecording::recordingChanged, this, &NoteWindow::showRecordingState);
    connect(recording_, &NoteRecording::bindingChanged, this, &NoteWindow::showRecordingState);
    connect(player_, &RecordingPlayer::failed, this,
            [this](const QString &message) { statusBar_->showNotice(message); });
    // A reloaded file may name another recording, or none.
    connect(document_.get(), &TimedNoteDocument::revisionChanged, this,
            &NoteWindow::showRecordingState);
    if (StampGutterView *gutter = session.editor().gutter())
        connect(gutter, &StampGutterView::stampClicked, this, &NoteWindow::playLine);
}

void NoteWindow::addRecordingActions()
{
    timerMenu_->addSeparator();
    recordAction_ = timerMenu_->addAction(tr("Start Recordin&g"));
    recordAction_->setShortcut(CommandShortcuts::toggleRecording());
    ShortcutsDialog::nameCommand(*recordAction_, tr("Start or Stop Recording"));
    connect(recordAction_, &QAction::triggered, recordingControls_, &RecordingControls::toggle);
    timerMenu_->addActions({recordingControls_->pauseAction(), recordingControls_->anewAction()});
    ShortcutsDialog::nameCommand(*recordingControls_->pauseAction(),
                                 tr("Pause or Resume Recording"));
    playFromHereAction_ = timerMenu_->addAction(tr("P&lay from Here"));
    playFromHereAction_->setShortcut(CommandShortcuts::playFromHere());
    connect(playFromHereAction_, &QAction::triggered, this,
            [this] { playLine(document_->session().editor().caretLine()); });
    connect(recordingControls_, &RecordingControls::problem, this,
            [this](const QString &message) { statusBar_->showNotice(message); });
    showRecordingState();
}

void NoteWindow::showRecordingState()
{
    if (!recordAction_)
        return;
    const bool recording = recording_->isRecording();
    recordAction_->setText(recording ? tr("Stop Recordin&g") : tr("Start Recordin&g"));
    // A note bound to a recording that is missing still takes clicks, to say so.
    const bool bound = document_->session().recording().has_value() && !recording;
    const bool playable = bound && playback_->hasRecording();
    // A followed player is sought from a line's media stamp in the same ways.
    const bool following = mediaMenu_ && mediaMenu_->follower().source();
    playFromHereAction_->setEnabled(bound || following);
    playerBar_->setVisible(playable);
    // Also when the path is the same: a recording continued since has grown.
    player_->setFile(playable ? recording_->boundFile() : QString());
    if (StampGutterView *gutter = document_->session().editor().gutter())
        gutter->setStampsClickable(bound || following);
}

void NoteWindow::placeRecording(const QString &path)
{
    QString error;
    if (!recording_->placeFor(path, &error))
        statusBar_->showNotice(error);
    placeMedia(path);
}

// Made on first use and then kept as a child of the window, so later requests get the same dialog.
// goToTimeDialog() works the same way.
GoToLineDialog *NoteWindow::goToLineDialog()
{
    if (!goToLineDialog_)
        goToLineDialog_ = new GoToLineDialog(document_->session().editor(), this);
    return goToLineDialog_;
}

GoToTimeDialog *NoteWindow::goToTimeDialog()
{
    if (!goToTimeDialog_)
        goToTimeDialog_ = new GoToTimeDialog(document_->session().editor(), this);
    return goToTimeDialog_;
}

void NoteWindow::setFile(const QString &path, bool writesNoteFormat)
{
    filePath_ = path;
    writesNoteFormat_ = writesNoteFormat;
    fileGone_ = false;
    setWindowFilePath(path);
    //: The window title: the note's name, Qt's modified marker, the program's name.
    setWindowTitle(tr("%1[*] — Tavrinol").arg(displayName()));
    showRecordingState();
}

void NoteWindow::setFileGone(bool gone)
{
    fileGone_ = gone;
    setWindowTitle(gone ? tr("%1 (moved or deleted)[*] — Tavrinol").arg(displayName())
                        : tr("%1[*] — Tavrinol").arg(displayName()));
}

// Runs setFile() again with the unchanged path and format, just to build the title anew with the
// number.
void NoteWindow::setUntitledNumber(int number)
{
    untitledNumber_ = number;
    setFile(filePath_, writesNoteFormat_);
}

// Gives the file name without its folder, or a numbered title for a note without a file. The first
// one carries no number: 0 and 1 give "Untitled", 2 gives "Untitled 2".
QString NoteWindow::displayName() const
{
    if (!filePath_.isEmpty())
        return QFileInfo(filePath_).fileName();
    return untitledNumber_ > 1 ? tr("Untitled %1").arg(untitledNumber_) : tr("Untitled");
}

bool NoteWindow::holdsWholeNote()
{
    // Copies, exports and prints are of the note, not of the empty view shown while its file is
    // still read: they wait for the read, as a save does. A failed read leaves nothing to give.
    return !document_->isReading() || document_->finishReading();
}

void NoteWindow::copyWithTimestamps()
{
    if (!holdsWholeNote())
        return;
    const std::u16string text = document_->session().editor().stampedText(true);
    QApplication::clipboard()->setText(QString::fromStdU16String(text));
}

bool NoteWindow::exportAsText()
{
    // A window that was given no prompts asks the user through the usual dialogs.
    static DialogPrompts dialogs;
    if (!holdsWholeNote())
        return false;
    const std::u16string text = document_->session().editor().stampedText(false);
    return TextExport::run(this, prompts_ ? *prompts_ : dialogs, filePath_,
                           QString::fromStdU16String(text));
}

DocumentPrompts &NoteWindow::prompts()
{
    // A window that was given no prompts asks the user through the usual dialogs.
    static DialogPrompts dialogs;
    return prompts_ ? *prompts_ : dialogs;
}

bool NoteWindow::exportTimed()
{
    if (!holdsWholeNote())
        return false;
    NoteSession &session = document_->session();
    const NoteEditorController &editor = session.editor();
    NoteSnapshot note(1, session.timer().duration(), std::nullopt, editor.format(),
                      editor.stampMode(), editor.lines());
    // The recording's segments place each stamp in the audio file, on the recording's time base.
    note.recording = session.recording();
    note.followedTrack = editor.followedMediaTrack(); // the media time base's track
    return TimedExportCommand::run(this, prompts(), filePath_, note, timedExport_);
}

// Returns how many stamps were moved. Zero means either that the user cancelled, which shows
// nothing, or that there were no stamps to shift, which shows a notice. Whether there is a
// selection is read once, before the question, so question and notice speak of the same case.
std::int64_t NoteWindow::shiftStamps()
{
    NoteEditorController &editor = document_->session().editor();
    const bool selectionOnly = editor.hasSelection();
    const std::optional<double> seconds = prompts().askForStampShift(this, selectionOnly);
    if (!seconds)
        return 0;
    const std::int64_t moved = editor.shiftStamps(*seconds);
    if (moved == 0)
        prompts().showNotice(this, selectionOnly ? tr("The selected lines have no stamps to shift.")
                                                 : tr("The note has no stamps to shift."));
    return moved;
}

namespace {

// The note as the window shows it: its lines, its detail and the text font (without the zoom).
NotePrinter printerFor(const NoteWindow &window)
{
    NoteEditorController &editor = window.document().session().editor();
    return NotePrinter(window.displayName(), editor.lines(), editor.format(),
                       Preferences::shared().effectiveTextFont());
}

// Laying out a long note takes seconds: past half a second a progress dialog over \a window says
// so, with Cancel. It blocks the window (which keeps painting and ticking) while \a printer works
// on its own copy of the lines.
std::unique_ptr<QProgressDialog> showProgress(NotePrinter &printer, QWidget *window,
                                              const QString &label)
{
    // The range 0 to 1 only stands in until the first progress report brings the real total.
    auto progress =
        std::make_unique<QProgressDialog>(label, NoteWindow::tr("Cancel"), 0, 1, window);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    // Reaching the total would otherwise reset and hide the dialog by itself; both callers close
    // it once the printer has returned.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    QProgressDialog *dialog = progress.get();
    // Holds a plain pointer, so the caller must keep the returned dialog until the printer is
    // done. The maximum is set first so that the value fits: step 3 of 40 lies outside the
    // starting range of 0 to 1. In a modal dialog setValue() also handles pending events, which is
    // how a click on Cancel gets through.
    printer.setProgress([dialog](int done, int total) {
        dialog->setMaximum(total);
        dialog->setValue(done);
        return !dialog->wasCanceled();
    });
    return progress;
}

} // namespace

bool NoteWindow::exportAsPdf(const QString &path)
{
    DocumentPrompts &prompts = this->prompts();
    const QString message = tr("“%1” could not be written.").arg(QDir::toNativeSeparators(path));
    // Made in memory and written through the file layer, as every other file is: a full disk or
    // a failed write leaves an older PDF as it was and says why.
    if (!holdsWholeNote())
        return false;
    NotePrinter printer = printerFor(*this);
    const std::unique_ptr<QProgressDialog> progress =
        showProgress(printer, this, tr("Making the PDF of “%1”…").arg(displayName()));
    const std::optional<QByteArray> pdf = printer.pdf();
    progress->close();
    if (printer.wasCancelled())
        return false;
    if (!pdf) {
        prompts.showError(this, message, tr("The PDF could not be made."));
        return false;
    }
    if (const QString reason = AtomicFileWriter::write(path, *pdf); !reason.isEmpty()) {
        prompts.showError(this, message, reason);
        return false;
    }
    return true;
}

void NoteWindow::print()
{
    // Opened, not run: the window keeps painting and its timer keeps ticking meanwhile.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(displayName());
    auto *dialog = new QPrintDialog(printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Print “%1”").arg(displayName()));
    connect(dialog, &QDialog::accepted, this, [this, printer] {
        if (!holdsWholeNote())
            return;
        NotePrinter note = printerFor(*this);
        const std::unique_ptr<QProgressDialog> progress =
            showProgress(note, this, tr("Printing “%1”…").arg(displayName()));
        const bool printed = note.print(*printer);
        progress->close();
        if (printed || note.wasCancelled())
            return;
        prompts().showError(this, tr("“%1” could not be printed.").arg(displayName()),
                            tr("The printer did not accept the document."));
    });
    dialog->open();
}

// closeGuard may veto closing by returning false; without a guard the window just closes. The
// placement is saved only once closing is certain. WA_DeleteOnClose then destroys the window, and
// the document with it.
void NoteWindow::closeEvent(QCloseEvent *event)
{
    if (closeGuard && !closeGuard()) {
        event->ignore();
        return;
    }
    WindowPlacement::save(*this);
    event->accept();
}

void NoteWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyContentWidth(width());
}

void NoteWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The steps below are for the first showing only. A window that was hidden and is shown again
    // keeps its place and its focus.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    WindowPlacement::stepAside(*this);
    applyContentWidth(width());
    document_->session().editor().focus();
}

// Drops the picker's titles and the reset button when the window gets too narrow for them. The two
// limits are independent, and a width exactly at a limit still shows the part.
void NoteWindow::applyContentWidth(int width)
{
    picker_->setShowsTitles(width >= pickerTitlesWidth);
    stampClock_->setShowsReset(width >= resetButtonWidth);
}

// Decides for all three drag handlers, so that what is offered during the drag matches what the
// drop takes. The data must hold links or text.
bool NoteWindow::takesDrop(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    if (!data || (!data->hasUrls() && !data->hasText()))
        return false;
    // A selection dragged out of the note's own text and let go here would be appended and,
    // with a move, deleted by the text it came from: such a drag changes nothing.
    const TimedTextView *view = document_->session().editor().textView();
    // Null when the drag comes from another program, or from an object that is not a widget; then
    // only isOwnData() can tell that the text is the note's own. The source may be the view or a
    // widget inside it, such as its viewport.
    const auto *source = qobject_cast<const QWidget *>(event->source());
    return !(view &&
             (view->isOwnData(data) || (source && (source == view || view->isAncestorOf(source)))));
}

void NoteWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takesDrop(event))
        return;
    // A copy: the text appended here stays where it came from too.
    event->setDropAction(Qt::CopyAction);
    // Uses accept() and not acceptProposedAction(), which would put the proposed action, perhaps a
    // move, back in place of the copy.
    event->accept();
}

void NoteWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takesDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void NoteWindow::dropEvent(QDropEvent *event)
{
    if (!takesDrop(event))
        return;
    const QMimeData *data = event->mimeData();
    // Only the first item counts; the work is done after the drop so no dialog or new window
    // opens inside the drag. A local file is attached or imported; any other item (a web link,
    // text) adds its text, as dropped text does.
    const QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) {
        const QUrl url = urls.constFirst();
        QTimer::singleShot(0, this, [this, url] { dropFile(url); });
    } else {
        // Text dragged from another note keeps its soft breaks through our own type.
        const std::optional<std::u16string> exact = NoteClipboard::pastedText(data);
        if (!exact && urls.isEmpty())
            return;
        const QString text = exact ? QString::fromStdU16String(*exact)
                                   : urls.constFirst().toString(QUrl::FullyEncoded);
        if (text.isEmpty())
            return;
        QTimer::singleShot(0, this, [this, text] {
            document_->session().editor().appendText(text.toStdU16String());
        });
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace tavrinol
