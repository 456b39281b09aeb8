// ZoomController: the zoom steps, the font they give, and Ctrl+wheel.
#include "ZoomController.h"

#include "Preferences.h"

#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QWheelEvent>

#include <array>

namespace tavrinol {

namespace {

// Turns zoom commands into a stored percentage and that percentage into the editor's font. The
// actions and Ctrl+wheel only write to the shared preferences; the changed signal then leads to
// apply(), which scales the font and updates the actions. This table must stay in ascending order,
// because nextStep() takes the first match from either end and the end values serve as the limits.
constexpr std::array<int, 14> steps = {30,  50,  67,  80,  90,  100, 110,
                                       125, 150, 175, 200, 250, 300, 400};

} // namespace

ZoomController::ZoomController(NoteEditorController &editor, QObject *parent)
    : QObject(parent), m_editor(editor), m_zoomIn(new QAction(tr("Zoom &In"), this)),
      m_zoomOut(new QAction(tr("Zoom &Out"), this)),
      m_actualSize(new QAction(tr("&Actual Size"), this))
{
    m_zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomOut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    Preferences &preferences = Preferences::shared();
    connect(m_zoomIn, &QAction::triggered, this,
            [&preferences] { preferences.setZoom(nextStep(preferences.zoom(), true)); });
    connect(m_zoomOut, &QAction::triggered, this,
            [&preferences] { preferences.setZoom(nextStep(preferences.zoom(), false)); });
    connect(m_actualSize, &QAction::triggered, this, [&preferences] { preferences.setZoom(100); });
    connect(&preferences, &Preferences::changed, this, &ZoomController::apply);
    // QPlainTextEdit zooms its own font on Ctrl+wheel, which would leave the stamps behind.
    if (TimedTextView *view = editor.textView())
        view->viewport()->installEventFilter(this);
    apply();
}

// Works for a percentage between two steps as well: from 105, larger gives 110 and smaller gives
// 100. At 400, larger finds no match and returns 400.
int ZoomController::nextStep(int percent, bool larger)
{
    if (larger) {
        for (int step : steps)
            if (step > percent)
                return step;
        return steps.back();
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (*step < percent)
            return *step;
    return steps.front();
}

void ZoomController::apply()
{
    const Preferences &preferences = Preferences::shared();
    // Only with no chosen font and no scaling can the default font be used; any other case needs
    // an explicit size.
    if (!preferences.textFont() && preferences.zoom() == 100) {
        // The desktop's font as such, so the text follows when the desktop changes it.
        m_editor.setTextFont(QFont());
        updateActions();
        return;
    }
    QFont font = preferences.effectiveTextFont();
    const qreal scale = preferences.zoom() / 100.0;
    // A QFont is sized in either pixels or points, and the unused one reads -1, so the scale goes
    // to the one in use. At 150 percent, 15 pixels become 22.5, rounded to 23; the minimum of 1
    // keeps the size valid.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
    else
        font.setPointSizeF(std::max<qreal>(1, font.pointSizeF() * scale));
    // Runs on each preferences change, so a font that comes out the same is not set again.
    if (font != m_editor.textFont())
        m_editor.setTextFont(font);
    updateActions();
}

void ZoomController::updateActions()
{
    const int zoom = Preferences::shared().zoom();
    // Matches the limits in nextStep(), where a further step would return the same value.
    m_zoomIn->setEnabled(zoom < steps.back());
    m_zoomOut->setEnabled(zoom > steps.front());
    m_actualSize->setEnabled(zoom != 100);
}

bool ZoomController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            m_wheelRest += wheel->angleDelta().y();
            Preferences &preferences = Preferences::shared();
            // A notch is 120 units. Three turns of 50 add up to 150: one step larger, with 30 kept
            // for the next event. A single -240 gives two steps smaller and leaves 0.
            while (std::abs(m_wheelRest) >= QWheelEvent::DefaultDeltasPerStep) {
                const bool larger = m_wheelRest > 0;
                m_wheelRest +=
                    larger ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
                preferences.setZoom(nextStep(preferences.zoom(), larger));
            }
            // Consumed even when the turn is still short of a notch, so the text view does not act
            // on it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrinol
