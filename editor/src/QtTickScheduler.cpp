// QtTickScheduler: one QTimer per handle; destroying the handle stops the timer.
#include "tavrinol/editor/QtTickScheduler.h"

#include <QPointer>
#include <QTimer>

namespace tavrinol {

namespace {

class QtTickHandle final : public TickScheduler::Handle {
public:
    QtTickHandle(std::chrono::milliseconds interval, std::chrono::milliseconds first,
                 std::function<void()> tick)
        : timer_(new QTimer)
    {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(first);
        QObject::connect(timer_, &QTimer::timeout, timer_,
                         [timer = timer_.data(), interval, tick = std::move(tick)] {
                             // From the second tick on, every interval.
                             if (timer->intervalAsDuration() != interval)
                                 timer->setInterval(interval);
                             tick();
                         });
        timer_->start();
    }

    // The handle may be destroyed from inside its own tick: deleting the timer later keeps the
    // running slot (and the callback it holds) alive until that call returns.
    ~QtTickHandle() override
    {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }

private:
    QPointer<QTimer> timer_;
};

} // namespace

std::unique_ptr<TickScheduler::Handle>
QtTickScheduler::scheduleRepeating(std::chrono::milliseconds interval, std::function<void()> tick)
{
    return std::make_unique<QtTickHandle>(interval, interval, std::move(tick));
}

std::unique_ptr<TickScheduler::Handle>
QtTickScheduler::scheduleAligned(std::chrono::milliseconds interval,
                                 std::chrono::milliseconds first, std::function<void()> tick)
{
    return std::make_unique<QtTickHandle>(interval, first, std::move(tick));
}

} // namespace tavrinol
