// SessionEnvironment: where a note session gets its time, its ticks and its beep.
#include "SessionEnvironment.h"

#include "tavrinol/SystemClock.h"
#include "tavrinol/editor/QtTickScheduler.h"

#include <QApplication>

namespace tavrinol {

SessionEnvironment SessionEnvironment::system()
{
    return {SystemClock::shared(), std::make_shared<QtTickScheduler>(),
            [] { QApplication::beep(); }};
}

} // namespace tavrinol
