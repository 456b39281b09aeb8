// CopyStampsButton: copies the selection with its stamps and briefly shows a check mark.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/StampFormat.h"

#include <QToolButton>

#include <functional>
#include <optional>

namespace tavrinol {

class NoteEditorController;

/// "Copy with Timestamps": calls `copy`, then shows a check mark for 1.2 seconds. The tooltip
/// shows a sample of the caret line's stamp in the editor's format.
class CopyStampsButton final : public QToolButton {
    Q_OBJECT
public:
    /// How long the check mark stays after a press.
    static constexpr int feedbackMilliseconds = 1200;

    /// A button that runs \a copy; its tooltip follows \a editor, which must outlive it or delete
    /// it first.
    CopyStampsButton(NoteEditorController &editor, std::function<void()> copy,
                     QWidget *parent = nullptr);

    /// True while the check mark is shown.
    bool justCopied() const { return justCopied_; }

signals:
    /// Sent when `justCopied` changes.
    void justCopiedChanged(bool justCopied);

private:
    void setJustCopied(bool justCopied);
    void showHelp();

    NoteEditorController &editor_;
    std::function<void()> copy_;
    bool justCopied_ = false;
    // What the help was last made from.
    std::optional<StampFormat> helpFormat_;
    std::optional<LineStamp> helpStamp_;
};

} // namespace tavrinol
