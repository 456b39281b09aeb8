// DetailActions: the six stamp-detail commands (four field check items, two presets) of one editor.
#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace tavrinol {

class NoteEditorController;

/// Check items for hours, minutes, seconds and tenths and the "Exact Time" and "Minutes Only"
/// presets (checked while the format is theirs), bound to one editor's format. A check item flips
/// its own field in the editor's current format, so the others keep whatever the toolbar or the
/// file set meanwhile; the items follow every format change, and tenths cannot be changed while
/// seconds are hidden (the flag keeps its value). The status bar's detail menu and the Timer menu
/// each hold a set, with their own titles and shortcuts. The actions are children of \a parent; \a
/// editor must outlive them.
class DetailActions final : public QObject {
    Q_OBJECT
public:
    DetailActions(NoteEditorController &editor, QObject *parent);

    QAction *hours() const { return hours_; }
    QAction *minutes() const { return minutes_; }
    QAction *seconds() const { return seconds_; }
    QAction *tenths() const { return tenths_; }
    QAction *exact() const { return exact_; }
    QAction *minutesOnly() const { return minutesOnly_; }

    enum class Presets { separated, together };
    /// Adds the four check items and the two presets to \a menu, in that order, with a separator
    /// between them when \a presets says so.
    void addTo(QMenu &menu, Presets presets) const;

private:
    void showFormat();

    NoteEditorController &editor_;
    QAction *hours_;
    QAction *minutes_;
    QAction *seconds_;
    QAction *tenths_;
    QAction *exact_;
    QAction *minutesOnly_;
};

} // namespace tavrinol
