// StampModePicker: the toolbar's three-segment choice of what new lines are stamped with.
#include "StampModePicker.h"

#include "ControlTexts.h"
#include "Icons.h"
#include "LiveToolTip.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace tavrinol {

// Joins three checkable buttons into one exclusive choice and keeps it in step with the editor's
// stamp mode, which the editor holds, not this widget. A click passes the segment's mode to the
// editor; the editor's stampModeChanged then leads to showMode(), which reads the mode back and
// presses the matching segment. A mode changed elsewhere takes the same path from the signal on.
StampModePicker::StampModePicker(NoteEditorController &editor, QWidget *parent)
    : QWidget(parent), editor_(editor), countdown_(new QToolButton(this)),
      clock_(new QToolButton(this)), media_(new QToolButton(this))
{
    setAccessibleName(tr("Stamps"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const auto setUp = [this, group](QToolButton *segment, const QString &title, const QIcon &icon,
                                     StampMode mode) {
        segment->setText(title);
        segment->setIcon(icon);
        segment->setCheckable(true);
        // All framed alike, side by side without a gap, so the pair reads as one control whose
        // chosen segment is pressed; each says what it would stamp.
        segment->setAutoRaise(false);
        segment->setToolTip(ControlTexts::stampModeHelp(mode));
        segment->setAccessibleName(title);
        segment->setAccessibleDescription(ControlTexts::stampModeHelp(mode));
        group->addButton(segment);
        // Bound to clicked, not toggled: the setChecked() in showMode() does not emit clicked, so
        // showing a mode never sets it again.
        connect(segment, &QToolButton::clicked, this, [this, mode] { editor_.setStampMode(mode); });
    };
    setUp(countdown_, tr("Countdown"), Icons::timer(), StampMode::countdown);
    setUp(clock_, tr("Time of Day"), Icons::clock(), StampMode::clock);
    setUp(media_, tr("Media"),
          QIcon::fromTheme(QStringLiteral("media-playback-start"),
                           style()->standardIcon(QStyle::SP_MediaPlay)),
          StampMode::media);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(countdown_);
    layout->addWidget(clock_);
    layout->addWidget(media_);

    connect(&editor_, &NoteEditorController::stampModeChanged, this, [this] { showMode(); });
    setShowsTitles(false);
    showMode();
}

// With titles the minimum width drops to 0 and the text decides the width; with icons alone it is
// 22 + 2 * 4 = 30 pixels.
void StampModePicker::setShowsTitles(bool showsTitles)
{
    if (showsTitles == showsTitles_)
        return;
    showsTitles_ = showsTitles;
    for (QToolButton *segment : {countdown_, clock_, media_}) {
        segment->setToolButtonStyle(showsTitles ? Qt::ToolButtonTextBesideIcon
                                                : Qt::ToolButtonIconOnly);
        // Symbols alone keep one width, so the segments line up as one control.
        segment->setMinimumWidth(showsTitles ? 0 : 22 + 2 * 4);
    }
}

// Checking one segment is enough, as the exclusive group releases the one checked before. A mode
// that is neither clock nor media falls to the countdown segment. The help for the current mode
// goes on the picker as a whole, beside each segment's own.
void StampModePicker::showMode()
{
    const StampMode mode = editor_.stampMode();
    (mode == StampMode::clock   ? clock_
     : mode == StampMode::media ? media_
                                : countdown_)
        ->setChecked(true);
    LiveToolTip::set(this, ControlTexts::stampModeHelp(mode));
    setAccessibleDescription(ControlTexts::stampModeHelp(mode));
}

} // namespace tavrinol
