// StatusBar: the strip under the note: caret line, what its stamp says, and the detail menu.
#include "StatusBar.h"

#include "ControlTexts.h"
#include "DetailMenu.h"

#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace tavrinol {

StatusBar::StatusBar(NoteEditorController &editor, TimerEngine &timer, QWidget *parent)
    : QWidget(parent), editor_(editor), timer_(timer), line_(new QLabel(this)),
      stamp_(new QLabel(this)), message_(new QLabel(this)), messageTimer_(new QTimer(this)),
      detailMenu_(new DetailMenu(editor, this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    secondary.setColor(QPalette::ButtonText, secondary.color(QPalette::PlaceholderText));
    for (QWidget *item : {static_cast<QWidget *>(line_), static_cast<QWidget *>(stamp_),
                          static_cast<QWidget *>(message_), static_cast<QWidget *>(detailMenu_)}) {
        item->setFont(caption);
        item->setPalette(secondary);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(12);
    layout->addWidget(line_);
    layout->addWidget(stamp_);
    message_->setPalette(palette());
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message_, 1);
    layout->addWidget(detailMenu_);

    messageTimer_->setSingleShot(true);
    messageTimer_->setInterval(10000);
    connect(messageTimer_, &QTimer::timeout, message_, &QLabel::clear);
    connect(&editor_, &NoteEditorController::caretLineChanged, message_, &QLabel::clear);

    const auto update = [this] { refresh(); };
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

void StatusBar::showMessage(const QString &message)
{
    message_->setText(message);
    messageTimer_->start();
}

QString StatusBar::messageText() const
{
    return message_->text();
}

void StatusBar::refresh()
{
    line_->setText(ControlTexts::lineStatus(editor_.caretLine(), editor_.lineCount()));
    stamp_->setText(ControlTexts::caretStampDescription(editor_.caretStamp(), editor_.stampMode(),
                                                        timer_.phase()));
}

} // namespace tavrinol
