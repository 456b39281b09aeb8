// NoteEditorContainerView: the stamp gutter and the text view side by side.
#pragma once

#include <QWidget>

namespace tavrinol {

class StampGutterView;
class TimedTextView;

/// Places the gutter on the left and the text view on the right, both over the full height. The
/// gutter gets its preferred width but never more than a third of the container's width.
class NoteEditorContainerView : public QWidget {
    Q_OBJECT
public:
    /// Takes ownership of \a gutter and \a textView (as child widgets); 480 x 320 at first.
    NoteEditorContainerView(StampGutterView *gutter, TimedTextView *textView,
                            QWidget *parent = nullptr);

    /// Lays the two children out again; called on resize and when the gutter's width changes.
    void layoutChildren();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    StampGutterView *m_gutter;
    TimedTextView *m_textView;
};

} // namespace tavrinol
