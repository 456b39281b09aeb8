// HeldKeys: the keys typed into a note's view while the note is still loading, held in order
// with the caret and the stamp of the moment each was typed, and typed again once it is in.
#include "HeldKeys.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace tavrinol {

HeldKeys::HeldKeys(QPlainTextEdit &view, Holding holding, StampNow stampNow, QObject *parent)
    : QObject(parent), m_view(&view), m_watched(&view), m_holding(std::move(holding)),
      m_stampNow(std::move(stampNow))
{
    view.installEventFilter(this);
}

HeldKeys::~HeldKeys()
{
    if (m_view)
        m_view->removeEventFilter(this);
}

bool HeldKeys::holds(const QKeyEvent &key) const
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    // Moving the caret between held keys is part of what was typed; before the first one it
    // is only looking around, which the view does by itself.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !m_held.empty();
    default:
        break;
    }
    // Text typed, not a shortcut (a Ctrl or Alt chord gives a control character or is taken
    // by an action before it gets here).
    const QString text = key.text();
    return !text.isEmpty() && (text.at(0).isPrint() || text == QLatin1String("\n"));
}

bool HeldKeys::isHolding() const
{
    return !m_replaying && m_view && m_holding && m_holding();
}

bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as objects, and only for keys: the view's own events while it is destroyed come
    // from what is no text view any more.
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::InputMethod) || watched != m_watched ||
        !isHolding())
        return QObject::eventFilter(watched, event);
    // Paste typed at the view itself (no menu took the key first): the view's paste hands the
    // clipboard's text to hold() now, as it is at this moment.
    if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        m_view->paste();
        return true;
    }
    const bool hold = type == QEvent::KeyPress
                          ? holds(*static_cast<QKeyEvent *>(event))
                          : !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty();
    if (!hold)
        return QObject::eventFilter(watched, event);
    Held held;
    held.event.reset(event->clone());
    keep(std::move(held));
    return true;
}

bool HeldKeys::hold(std::function<void()> edit)
{
    if (!isHolding() || !edit)
        return false;
    Held held;
    held.edit = std::move(edit);
    keep(std::move(held));
    return true;
}

void HeldKeys::keep(Held held)
{
    const QTextCursor caret = m_view->textCursor();
    if (m_held.empty() || caret.position() != m_lastPosition || caret.anchor() != m_lastAnchor) {
        held.caret = caret;
        held.selected = caret.hasSelection();
        // The pieces still to come go in at the end: a caret there stays before them.
        held.caret->setKeepPositionOnInsert(true);
    }
    m_lastPosition = caret.position();
    m_lastAnchor = caret.anchor();
    if (m_stampNow)
        held.stamp = m_stampNow();
    m_held.push_back(std::move(held));
    if (m_onHeld)
        m_onHeld();
}

void HeldKeys::replay(const WithStamp &withStamp)
{
    // One at a time from the front, each reaching the view as it came.
    m_replaying = true;
    while (!m_held.empty() && m_view) {
        Held held = std::move(m_held.front());
        m_held.erase(m_held.begin());
        if (held.caret) {
            // The view's caret moves on with what is typed at it.
            QTextCursor caret = *held.caret;
            caret.setKeepPositionOnInsert(false);
            // A caret without a selection stays one: a cursor's anchor and position can part
            // when the text it sat in came in around it.
            if (!held.selected)
                caret.clearSelection();
            m_view->setTextCursor(caret);
        }
        if (held.edit)
            withStamp(held.stamp, held.edit);
        else
            withStamp(held.stamp, [&] { QCoreApplication::sendEvent(m_view, held.event.get()); });
    }
    m_replaying = false;
    m_held.clear();
    m_lastPosition = -1;
    m_lastAnchor = -1;
}

} // namespace tavrinol
