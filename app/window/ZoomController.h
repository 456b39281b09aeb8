// ZoomController: View → Zoom In / Zoom Out / Actual Size and Ctrl+wheel for one note window.
#pragma once

#include <QObject>

class QAction;

namespace tavrinol {

class NoteEditorController;

/// Shows a note's text and stamps in the preferences' font at the preferences' zoom, and changes
/// the zoom from its three actions and from Ctrl+wheel over the text. The zoom is one value for
/// all windows, kept in the preferences, so every window follows a change at once.
class ZoomController final : public QObject {
    Q_OBJECT
public:
    /// Applies the preferences to \a editor (which must outlive this object) and follows them.
    explicit ZoomController(NoteEditorController &editor, QObject *parent = nullptr);

    /// Zoom In (Ctrl++ and Ctrl+=), Zoom Out (Ctrl+-), Actual Size (no key: Ctrl+0 is the
    /// stamps' Exact Time).
    QAction *zoomInAction() const { return m_zoomIn; }
    QAction *zoomOutAction() const { return m_zoomOut; }
    QAction *actualSizeAction() const { return m_actualSize; }

    /// The zoom step after (\a larger) or before \a percent: 30, 50, 67, 80, 90, 100, 110, 125,
    /// 150, 175, 200, 250, 300, 400; the end steps stay where they are.
    static int nextStep(int percent, bool larger);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void updateActions();

    NoteEditorController &m_editor;
    QAction *m_zoomIn;
    QAction *m_zoomOut;
    QAction *m_actualSize;
    // Wheel turns smaller than one notch (touchpads), added up until they make one.
    int m_wheelRest = 0;
};

} // namespace tavrinol
