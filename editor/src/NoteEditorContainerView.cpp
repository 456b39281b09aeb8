// NoteEditorContainerView: lays out gutter and text, the gutter at most a third of the width.
#include "tavrinol/editor/NoteEditorContainerView.h"

#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <algorithm>
#include <cmath>

namespace tavrinol {

// Places the gutter at the left and the text view in the remaining width, both at full height. The
// constructor makes both its children, so they are destroyed with it, and lays them out once; each
// resize does so again. A change in the gutter's preferred width needs its own call to
// layoutChildren().
NoteEditorContainerView::NoteEditorContainerView(StampGutterView *gutter, TimedTextView *textView,
                                                 QWidget *parent)
    : QWidget(parent), m_gutter(gutter), m_textView(textView)
{
    m_gutter->setParent(this);
    m_textView->setParent(this);
    resize(480, 320);
    layoutChildren();
}

void NoteEditorContainerView::layoutChildren()
{
    const int total = width();
    const qreal third = std::max(total / 3.0, 0.0);
    // At a width of 480 the limit is 160: a preferred 200 becomes 160, and 90.5 becomes 90.
    const int gutterWidth =
        static_cast<int>(std::floor(std::min(third, std::max(m_gutter->preferredWidth(), 0.0))));
    m_gutter->setGeometry(0, 0, gutterWidth, height());
    m_textView->setGeometry(gutterWidth, 0, total - gutterWidth, height());
    m_gutter->update();
}

QSize NoteEditorContainerView::sizeHint() const
{
    return {480, 320};
}

void NoteEditorContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

} // namespace tavrinol
