// StampModePicker: the toolbar's three-segment choice of what new lines are stamped with.
#pragma once

#include <QWidget>

class QToolButton;

namespace tavrinol {

class NoteEditorController;

/// Three exclusive segments, "Countdown", "Time of Day" and "Media", bound to the editor's
/// stamp mode. Narrow windows show the symbols alone; wide ones add the titles. Each segment's
/// tooltip says what it stamps; the picker's says what the chosen one does.
class StampModePicker final : public QWidget {
    Q_OBJECT
public:
    /// A picker bound to \a editor's stamp mode, showing symbols only.
    explicit StampModePicker(NoteEditorController &editor, QWidget *parent = nullptr);

    /// Shows the segment titles beside the symbols when \a showsTitles.
    void setShowsTitles(bool showsTitles);
    /// True when the titles are shown.
    bool showsTitles() const { return showsTitles_; }
    /// The segment that chooses countdown stamps.
    QToolButton *countdownSegment() const { return countdown_; }
    /// The segment that chooses time-of-day stamps.
    QToolButton *clockSegment() const { return clock_; }
    /// The segment that chooses media-position stamps.
    QToolButton *mediaSegment() const { return media_; }

private:
    void showMode();

    NoteEditorController &editor_;
    QToolButton *countdown_;
    QToolButton *clock_;
    QToolButton *media_;
    bool showsTitles_ = true;
};

} // namespace tavrinol
