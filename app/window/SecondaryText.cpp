// SecondaryText: the colour of text that says less than the main text, derived from the palette.
#include "SecondaryText.h"

#include "tavrinol/editor/ColourContrast.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavrinol {

namespace {

QColor mixed(const QColor &from, const QColor &to, double share)
{
    const auto channel = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())),
                            float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())));
}

} // namespace

double SecondaryText::contrast(const QColor &first, const QColor &second)
{
    return contrastRatio(first, second);
}

QColor SecondaryText::colour(const QPalette &palette, QPalette::ColorRole foreground,
                             QPalette::ColorRole background)
{
    const QColor text = palette.color(foreground);
    const QColor back = palette.color(background);
    // From a clearly softer shade towards the full text colour, the first that reads well. A
    // palette whose own text falls short of it gets its text colour unchanged.
    for (int step = 4; step < 20; ++step) {
        const QColor candidate = mixed(back, text, step / 20.0);
        if (contrast(candidate, back) >= minimumContrast)
            return candidate;
    }
    return text;
}

namespace {

void setSecondary(QWidget *widget)
{
    // From the application's palette: the widget's own holds the colours set here last time.
    QPalette palette = QApplication::palette(widget);
    palette.setColor(QPalette::WindowText, SecondaryText::colour(palette));
    palette.setColor(QPalette::ButtonText, SecondaryText::colour(palette, QPalette::ButtonText));
    widget->setPalette(palette);
}

// Qt tells the application object, and top-level windows, of a new application palette; a
// child widget with colours of its own hears nothing, so it listens to the application.
class Follower final : public QObject {
public:
    Follower(QWidget *widget, std::function<void()> reapply)
        : QObject(widget), reapply_(std::move(reapply))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() &&
            event->type() == QEvent::ApplicationPaletteChange)
            reapply_();
        return false;
    }

private:
    std::function<void()> reapply_;
};

} // namespace

void SecondaryText::apply(QWidget *widget)
{
    setSecondary(widget);
    follow(widget, [widget] { setSecondary(widget); });
}

void SecondaryText::follow(QWidget *widget, std::function<void()> reapply)
{
    new Follower(widget, std::move(reapply));
}

} // namespace tavrinol
