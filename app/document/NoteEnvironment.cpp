// NoteEnvironment: where a note session gets its time, its ticks and its beep.
#include "NoteEnvironment.h"

#include "tavrinol/SystemClock.h"
#include "tavrinol/editor/QtTickScheduler.h"

#include <QApplication>

namespace tavrinol {

NoteEnvironment NoteEnvironment::system()
{
    return {SystemClock::shared(), std::make_shared<QtTickScheduler>(),
            [] { QApplication::beep(); }};
}

} // namespace tavrinol
