// CopyStampsButton: copies the selection with its stamps and briefly shows a check mark.
#include "CopyStampsButton.h"

#include "ControlTexts.h"
#include "Icons.h"
#include "LiveToolTip.h"
#include "ShownStamp.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QTimer>

namespace tavrinol {

CopyStampsButton::CopyStampsButton(NoteEditorController &editor, std::function<void()> copy,
                                   QWidget *parent)
    : QToolButton(parent), editor_(editor), copy_(std::move(copy))
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setText(tr("Copy with Timestamps"));
    setAccessibleName(text());
    setIcon(Icons::copy());
    connect(this, &QToolButton::clicked, this, [this] {
        if (copy_)
            copy_();
        setJustCopied(true);
        // Each press ends its own wait: a second press soon after keeps the mark only until the
        // first wait is over.
        QTimer::singleShot(feedbackMilliseconds, this, [this] { setJustCopied(false); });
    });
    connect(&editor_, &NoteEditorController::formatChanged, this, [this] { showHelp(); });
    connect(&editor_, &NoteEditorController::caretStampChanged, this, [this] { showHelp(); });
    showHelp();
}

void CopyStampsButton::setJustCopied(bool justCopied)
{
    if (justCopied == justCopied_)
        return;
    justCopied_ = justCopied;
    setIcon(justCopied ? Icons::checkmark() : Icons::copy());
    emit justCopiedChanged(justCopied);
}

void CopyStampsButton::showHelp()
{
    // Asked after every key: the help is made again only when what it says has changed.
    const StampFormat format = editor_.format();
    const std::optional<LineStamp> caretStamp = editor_.caretStamp();
    if (helpFormat_ && *helpFormat_ == format && readsAlike(helpStamp_, caretStamp))
        return;
    helpFormat_ = format;
    helpStamp_ = caretStamp;
    const QString help = ControlTexts::copyHelp(editor_.format(), editor_.caretStamp());
    LiveToolTip::set(this, help);
    setAccessibleDescription(help);
}

} // namespace tavrinol
