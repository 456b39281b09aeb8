// StatusBar: the strip under the note: caret line, what its stamp says, and the detail menu.
#include "StatusBar.h"

#include "ControlTexts.h"
#include "DetailMenu.h"
#include "SecondaryText.h"
#include "ShownStamp.h"

#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/StampGutterView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace tavrinol {

StatusBar::StatusBar(NoteEditorController &editor, TimerEngine &timer, QWidget *parent)
    : QWidget(parent), editor_(editor), timer_(timer), line_(new QLabel(this)),
      stamp_(new QLabel(this)), notice_(new QLabel(this)), noticeTimer_(new QTimer(this)),
      detailMenu_(new DetailMenu(editor, this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The desktop's font at its own size: a smaller one was hard to read in the bar. The line
    // and stamp texts are secondary; the detail menu is a control and keeps the button colours.
    for (QLabel *item : {line_, stamp_})
        SecondaryText::apply(item);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(12);
    layout->addWidget(line_);
    layout->addWidget(stamp_);
    layout->addWidget(notice_);
    layout->addStretch(1);
    layout->addWidget(detailMenu_);

    notice_->hide();
    notice_->setTextFormat(Qt::PlainText);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(noticeMilliseconds);
    connect(noticeTimer_, &QTimer::timeout, this, [this] {
        notice_->clear();
        notice_->hide();
    });

    const auto update = [this] { refresh(); };
    connect(&editor_, &NoteEditorController::loadFinished, this, update);
    connect(&editor_, &NoteEditorController::caretLineChanged, this, update);
    connect(&editor_, &NoteEditorController::caretStampChanged, this, update);
    connect(&editor_, &NoteEditorController::lineCountChanged, this, update);
    connect(&editor_, &NoteEditorController::stampModeChanged, this, update);
    // The description depends on whether the timer is idle, so it follows every phase.
    phaseConnection_ = timer_.phaseChanged.connect([this](TimerEngine::Phase) { refresh(); });
    refresh();
}

QString StatusBar::lineText() const
{
    return line_->text();
}

QString StatusBar::stampText() const
{
    return stamp_->text();
}

void StatusBar::showNotice(const QString &message)
{
    notice_->setText(message);
    notice_->setAccessibleName(message);
    notice_->show();
    noticeTimer_->start();
}

QString StatusBar::noticeText() const
{
    return notice_->text();
}

void StatusBar::refresh()
{
    // Told of the caret line, its stamp and the line count after every key, each on its own:
    // the texts are made again only when something they say has changed.
    const Shown shown{editor_.caretLine(), editor_.lineCount(), editor_.caretStamp(),
                      editor_.stampMode(), timer_.phase(),      editor_.isLoading()};
    if (shown_ && shown_->caretLine == shown.caretLine && shown_->lineCount == shown.lineCount &&
        readsAlike(shown_->caretStamp, shown.caretStamp) && shown_->stampMode == shown.stampMode &&
        shown_->phase == shown.phase && shown_->loading == shown.loading)
        return;
    shown_ = shown;
    if (shown.loading) {
        // The caret and its stamp are not followed until the note is in: what they would say
        // now need not be true.
        line_->setText(tr("Opening the note…"));
        stamp_->clear();
    } else {
        line_->setText(ControlTexts::lineStatus(editor_.caretLine(), editor_.lineCount()));
        stamp_->setText(ControlTexts::caretStampDescription(editor_.caretStamp(),
                                                            editor_.stampMode(), timer_.phase()));
    }
    // The gutter is drawn, not made of widgets: a screen reader hears the caret line's stamp
    // from its description, the same words this bar shows.
    if (StampGutterView *gutter = editor_.gutter()) {
        gutter->setAccessibleName(tr("Stamps"));
        gutter->setAccessibleDescription(stamp_->text());
    }
}

} // namespace tavrinol
