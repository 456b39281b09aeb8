// NoteWindow: the window of one note: editor, status bar, toolbar and the File, Edit and Timer
// menus.
#include "NoteWindow.h"

#include "CommandShortcuts.h"
#include "CopyStampsButton.h"
#include "DialogPrompts.h"
#include "NoteRecording.h"
#include "PlayerBar.h"
#include "RecordingControls.h"
#include "RecordingPlayback.h"
#include "RecordingPlayer.h"
#include "StampClock.h"
#include "StampModePicker.h"
#include "StatusBar.h"
#include "TextExport.h"
#include "TimedNoteDocument.h"
#include "TimerMenu.h"

#include "tavrinol/editor/NoteClipboard.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace tavrinol {

NoteWindow::NoteWindow(std::unique_ptr<TimedNoteDocument> document, QWidget *parent)
    : QMainWindow(parent), document_(std::move(document)), undoStack_(new QUndoStack(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    NoteEditorController &editor = document_->session().editor();
    editor.setHostUndoStack(undoStack_);
    // Files dropped on the text arrive here; they are taken in once the drop has finished.
    editor.setOnFileDrop([this](const QUrl &url) {
        QTimer::singleShot(0, this, [this, url] { document_->importDroppedFile(url); });
    });
    buildRecording();
    buildContent();
    buildToolBar();
    buildMenus();
    addRecordingActions();
    setFile(QString(), true);
    resize(720, 520);
}

NoteWindow::~NoteWindow()
{
    // The widgets refer to the session's editor and timer: they go first, then the document.
    delete toolBar_;
    delete takeCentralWidget();
    // They hold the session too; the recording stops and closes its file here.
    delete playback_;
    delete recording_;
    delete player_;
    document_.reset();
}

void NoteWindow::buildContent()
{
    NoteSession &session = document_->session();
    auto *content = new QWidget(this);
    content->setMinimumSize(420, 320);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(session.editor().editorView(), 1);
    playerBar_ = new PlayerBar(*player_, content);
    layout->addWidget(playerBar_);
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
    toolBar_ = addToolBar(QStringLiteral("Note"));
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
    recordingControls_->confirmStart = [this] {
        // A note plays one recording: a new one replaces the binding, so ask first.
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
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    const auto addFileAction = [this, file](const QString &title, QKeySequence::StandardKey key,
                                            auto signal) {
        QAction *action = file->addAction(title);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, signal] { emit(this->*signal)(); });
        return action;
    };
    addFileAction(QStringLiteral("&New"), QKeySequence::New, &NoteWindow::newRequested);
    addFileAction(QStringLiteral("&Open…"), QKeySequence::Open, &NoteWindow::openRequested);
    file->addSeparator();
    addFileAction(QStringLiteral("&Save"), QKeySequence::Save, &NoteWindow::saveRequested);
    addFileAction(QStringLiteral("Save &As…"), QKeySequence::SaveAs, &NoteWindow::saveAsRequested);
    file->addSeparator();
    QAction *close = file->addAction(QStringLiteral("&Close"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addFileAction(QStringLiteral("&Quit"), QKeySequence::Quit, &NoteWindow::quitRequested);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction *undo = undoStack_->createUndoAction(this, QStringLiteral("&Undo"));
    undo->setShortcut(QKeySequence::Undo);
    edit->addAction(undo);
    QAction *redo = undoStack_->createRedoAction(this, QStringLiteral("&Redo"));
    redo->setShortcut(QKeySequence::Redo);
    edit->addAction(redo);
    edit->addSeparator();

    NoteEditorController &editor = document_->session().editor();
    const auto addTextAction = [this, edit, &editor](const QString &title,
                                                     QKeySequence::StandardKey key,
                                                     void (QPlainTextEdit::*slot)()) {
        QAction *action = edit->addAction(title);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [&editor, slot] {
            if (TimedTextView *view = editor.textView())
                (view->*slot)();
        });
    };
    QAction *cut = edit->addAction(QStringLiteral("Cu&t"));
    cut->setShortcut(QKeySequence::Cut);
    connect(cut, &QAction::triggered, this, [&editor] { editor.cut(); });
    addTextAction(QStringLiteral("&Copy"), QKeySequence::Copy, &QPlainTextEdit::copy);
    addTextAction(QStringLiteral("&Paste"), QKeySequence::Paste, &QPlainTextEdit::paste);
    QAction *pasteStamped = edit->addAction(QStringLiteral("Paste with &Stamps"));
    pasteStamped->setShortcut(CommandShortcuts::pasteWithStamps());
    connect(pasteStamped, &QAction::triggered, this, [&editor] { editor.pasteWithStamps(); });
    addTextAction(QStringLiteral("Select &All"), QKeySequence::SelectAll,
                  &QPlainTextEdit::selectAll);
    edit->addSeparator();
    QAction *copyStamped = edit->addAction(QStringLiteral("Copy with Timestamps"));
    copyStamped->setShortcut(CommandShortcuts::copyWithTimestamps());
    connect(copyStamped, &QAction::triggered, this, [this] { copyWithTimestamps(); });

    timerMenu_ = new TimerMenu(this);
    menuBar()->addMenu(timerMenu_);
    timerMenu_->setSession(&document_->session());
    connect(timerMenu_, &TimerMenu::exportRequested, this, [this] { exportAsText(); });
}

void NoteWindow::buildRecording()
{
    NoteSession &session = document_->session();
    recording_ = new NoteRecording(
        session, [this] { return filePath_; }, this);
    player_ = new RecordingPlayer(this);
    playback_ = new RecordingPlayback(session, *recording_, *player_, this);
    connect(recording_, &NoteRecording::recordingChanged, this, &NoteWindow::showRecordingState);
    connect(recording_, &NoteRecording::bindingChanged, this, &NoteWindow::showRecordingState);
    connect(player_, &RecordingPlayer::failed, this,
            [this](const QString &message) { statusBar_->showMessage(message); });
    // A reloaded file may name another recording, or none.
    connect(document_.get(), &TimedNoteDocument::revisionChanged, this,
            &NoteWindow::showRecordingState);
    if (StampGutterView *gutter = session.editor().gutter())
        connect(gutter, &StampGutterView::stampClicked, this, &NoteWindow::playLine);
}

void NoteWindow::addRecordingActions()
{
    timerMenu_->addSeparator();
    recordAction_ = timerMenu_->addAction(QStringLiteral("Start Recording"));
    recordAction_->setShortcut(CommandShortcuts::toggleRecording());
    connect(recordAction_, &QAction::triggered, recordingControls_, &RecordingControls::toggle);
    playFromHereAction_ = timerMenu_->addAction(QStringLiteral("Play from Here"));
    playFromHereAction_->setShortcut(CommandShortcuts::playFromHere());
    connect(playFromHereAction_, &QAction::triggered, this,
            [this] { playLine(document_->session().editor().caretLine()); });
    connect(recordingControls_, &RecordingControls::problem, this,
            [this](const QString &message) { statusBar_->showMessage(message); });
    showRecordingState();
}

void NoteWindow::showRecordingState()
{
    if (!recordAction_)
        return;
    const bool recording = recording_->isRecording();
    recordAction_->setText(recording ? QStringLiteral("Stop Recording")
                                     : QStringLiteral("Start Recording"));
    // A note bound to a recording that is missing still takes clicks, to say so.
    const bool bound = document_->session().recording().has_value() && !recording;
    const bool playable = bound && playback_->hasRecording();
    playFromHereAction_->setEnabled(bound);
    playerBar_->setVisible(playable);
    if (player_->file() != recording_->boundFile())
        player_->setFile(playable ? recording_->boundFile() : QString());
    if (StampGutterView *gutter = document_->session().editor().gutter())
        gutter->setStampsClickable(bound);
}

void NoteWindow::placeRecording(const QString &path)
{
    QString error;
    if (!recording_->placeFor(path, &error))
        statusBar_->showMessage(error);
}

void NoteWindow::playLine(std::int64_t line)
{
    const QString problem = playback_->playLine(line);
    if (!problem.isEmpty())
        statusBar_->showMessage(problem);
}

void NoteWindow::setFile(const QString &path, bool writesNoteFormat)
{
    filePath_ = path;
    writesNoteFormat_ = writesNoteFormat;
    setWindowFilePath(path);
    setWindowTitle(displayName() + QStringLiteral("[*]"));
    showRecordingState();
}

QString NoteWindow::displayName() const
{
    return filePath_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(filePath_).fileName();
}

void NoteWindow::copyWithTimestamps()
{
    const std::u16string text = document_->session().editor().stampedText(true);
    QApplication::clipboard()->setText(QString::fromStdU16String(text));
}

bool NoteWindow::exportAsText()
{
    // A window that was given no prompts asks the user through the usual dialogs.
    static DialogPrompts dialogs;
    const std::u16string text = document_->session().editor().stampedText(false);
    return TextExport::run(this, prompts_ ? *prompts_ : dialogs, filePath_,
                           QString::fromStdU16String(text));
}

void NoteWindow::closeEvent(QCloseEvent *event)
{
    if (closeGuard && !closeGuard()) {
        event->ignore();
        return;
    }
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
    if (shownOnce_)
        return;
    shownOnce_ = true;
    applyContentWidth(width());
    document_->session().editor().focus();
}

void NoteWindow::applyContentWidth(int width)
{
    picker_->setShowsTitles(width >= pickerTitlesWidth);
    stampClock_->setShowsReset(width >= resetButtonWidth);
}

bool NoteWindow::takesDrop(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    if (!data || (!data->hasUrls() && !data->hasText()))
        return false;
    // A selection dragged out of the note's own text and let go here would be appended and,
    // with a move, deleted by the text it came from: such a drag changes nothing.
    const TimedTextView *view = document_->session().editor().textView();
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
    // opens inside the drag. A local file is imported; any other item (a web link, text) adds
    // its text, as dropped text does.
    const QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) {
        const QUrl url = urls.constFirst();
        QTimer::singleShot(0, this, [this, url] { document_->importDroppedFile(url); });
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
