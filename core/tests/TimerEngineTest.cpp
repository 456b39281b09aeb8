// Tests of TimerEngine, driven by a manual clock and tick scheduler.
#include "tavrinol/TimerEngine.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/StampFormatter.h"

#include "ManualTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using tavrinol::Connection;
using tavrinol::LineStamp;
using tavrinol::MarkdownNote;
using tavrinol::NoteSnapshot;
using tavrinol::StampFormat;
using tavrinol::StampFormatter;
using tavrinol::StampMode;
using tavrinol::TimerEngine;
using tavrinol::testing::ManualClock;
using tavrinol::testing::ManualTickScheduler;
using Phase = TimerEngine::Phase;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a phase is added. The "?" is returned just for a value outside the enumeration.
const char *name(Phase phase)
{
    switch (phase) {
    case Phase::idle:
        return "idle";
    case Phase::running:
        return "running";
    case Phase::paused:
        return "paused";
    case Phase::overtime:
        return "overtime";
    }
    return "?";
}

std::string number(double value)
{
    // A stream drops trailing zeros and prints six significant digits, so 3600.0 becomes "3600" as
    // the expected lists have it. A finer value would be rounded: 3587.756 would read "3587.76".
    std::ostringstream out;
    out << value;
    return out.str();
}

// Records every notification as text: "will" for objectWillChange, "property=value" otherwise.
struct Recorder {
    // The slots capture this, so a recorder must stay where it was built; after a copy or move
    // they would still push into the old object. It sees only what is sent after its construction,
    // which lets a test set the engine up first.
    explicit Recorder(TimerEngine &engine)
    {
        connections.push_back(
            engine.objectWillChange.connect([this] { events.push_back("will"); }));
        connections.push_back(engine.phaseChanged.connect(
            [this](Phase p) { events.push_back(std::string("phase=") + name(p)); }));
        connections.push_back(engine.remainingChanged.connect(
            [this](double r) { events.push_back("remaining=" + number(r)); }));
        connections.push_back(engine.durationChanged.connect(
            [this](double d) { events.push_back("duration=" + number(d)); }));
    }
    std::vector<std::string> events;
    std::vector<Connection> connections;
};

class TimerEngineTest : public ::testing::Test {
protected:
    // The declaration order matters: members are initialised from top to bottom, and the engine
    // takes the clock and the scheduler declared before it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTickScheduler> scheduler = std::make_shared<ManualTickScheduler>();
    std::shared_ptr<TimerEngine> engine = TimerEngine::create(3600, clock, scheduler);

    // Advances the clock and delivers one tick.
    void tickAfter(double seconds)
    {
        // The clock has to move first, because the tick makes the engine read the time at that
        // moment.
        clock->advance(seconds);
        scheduler->fire();
    }
};

} // namespace

TEST_F(TimerEngineTest, NewEngineIsIdleAtItsDuration)
{
    EXPECT_EQ(engine->phase(), Phase::idle);
    EXPECT_EQ(engine->remaining(), 3600);
    EXPECT_EQ(engine->duration(), 3600);
    // An idle engine shows its duration as remaining() but has no exact time left, so a countdown
    // stamp cannot be taken. A clock stamp still can, with its time left empty.
    EXPECT_EQ(engine->exactRemaining(), std::nullopt);
    EXPECT_EQ(engine->currentStamp(), std::nullopt);
    const auto clockStamp = engine->currentClockStamp();
    EXPECT_EQ(clockStamp.kind, StampMode::clock);
    EXPECT_EQ(clockStamp.remaining, std::nullopt);
    EXPECT_EQ(clockStamp.wallClock, clock->now());
    EXPECT_EQ(scheduler->liveCount(), 0);
    EXPECT_FALSE(TimerEngine::isActive(Phase::idle));
    EXPECT_TRUE(TimerEngine::isActive(Phase::running));
    EXPECT_FALSE(TimerEngine::isActive(Phase::paused));
    EXPECT_TRUE(TimerEngine::isActive(Phase::overtime));
}

TEST_F(TimerEngineTest, ConstructorTakesItsDurationAsItComesButKeepsItFinite)
{
    // Creation does not round and sets no lower bound: 0.5 and -3 pass unchanged, unlike in
    // setDuration, where both would give 1. Only values that are not finite are replaced, NaN by 1
    // and infinity by the maximum.
    EXPECT_EQ(TimerEngine::create(0.5, clock, scheduler)->duration(), 0.5);
    EXPECT_EQ(TimerEngine::create(-3, clock, scheduler)->remaining(), -3);
    EXPECT_EQ(TimerEngine::create(notANumber, clock, scheduler)->duration(), 1);
    EXPECT_EQ(TimerEngine::create(infinity, clock, scheduler)->duration(),
              TimerEngine::maximumSeconds);
}

TEST_F(TimerEngineTest, StampsCarryTheTimeLeftAtTheMomentOfReading)
{
    engine->start();
    clock->advance(12.25); // no tick: the stamp must still be exact
    const auto stamp = engine->currentStamp();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->kind, StampMode::countdown);
    EXPECT_DOUBLE_EQ(*stamp->remaining, 3587.75);
    EXPECT_EQ(stamp->wallClock, clock->now());
    // remaining() is the value last announced, and no tick has come since the start, so it still
    // says 3600 while both stamps say 3600 - 12.25 = 3587.75.
    EXPECT_EQ(engine->remaining(), 3600);
    const auto clockStamp = engine->currentClockStamp();
    EXPECT_EQ(clockStamp.kind, StampMode::clock);
    EXPECT_DOUBLE_EQ(*clockStamp.remaining, 3587.75);
}

// The file keeps milliseconds and the gutter truncates to tenths: a stamp taken finer than the
// file could show one tenth live and the next one after a save. Taken at the file's precision, it
// shows the same tenth before and after, and reads back as the very same stamp.
TEST_F(TimerEngineTest, StampsAreTakenAtTheFilesPrecision)
{
    // Values just past a tenth, a millisecond or zero, and some in overtime. After 12.90004 s the
    // time left is 3587.09996, which would show 3587.0 when cut to tenths but is 3587.100 at file
    // precision.
    const double elapsed[] = {12.90004, 0.00004, 3599.95004, 3600.00004, 3600.0003, 3725.12345};
    for (const double seconds : elapsed) {
        // A new engine for each value, on a clock that keeps moving on through the loop; start()
        // sets the deadline from the clock's current time, so earlier rounds do not matter.
        auto timer = TimerEngine::create(3600, clock, scheduler);
        timer->start();
        clock->advance(seconds);
        clock->advance(0.0000004); // a clock finer than milliseconds
        for (const LineStamp stamp : {*timer->currentStamp(), timer->currentClockStamp()}) {
            const NoteSnapshot note(1, 3600, std::nullopt, StampFormat::exact, StampMode::countdown,
                                    {NoteSnapshot::Line(u"x", stamp)});
            // Written as Markdown and read back in one step, which is the path a saved note takes.
            const NoteSnapshot read = MarkdownNote::snapshot(MarkdownNote::text(note));
            ASSERT_TRUE(read.lines[0].stamp) << seconds;
            EXPECT_EQ(*read.lines[0].stamp, stamp) << seconds;
            EXPECT_EQ(StampFormatter::string(*stamp.remaining, StampFormat::exact),
                      StampFormatter::string(*read.lines[0].stamp->remaining, StampFormat::exact))
                << seconds;
            // Rounding to the nearest millisecond moves a value by half of one at most, hence the
            // 0.0005.
            EXPECT_NEAR(*stamp.remaining, 3600 - seconds, 0.0005) << seconds;
        }
    }
}

TEST_F(TimerEngineTest, EveryOperationNotifiesInItsOrder)
{
    struct Case {
        const char *label;
        // Runs before the recorder is attached, so what it causes is not part of the expected
        // events; those come from act alone.
        std::function<void(TimerEngine &, ManualClock &, ManualTickScheduler &)> setUp;
        std::function<void(TimerEngine &, ManualTickScheduler &)> act;
        std::vector<std::string> expected;
    };
    const auto idle = [](TimerEngine &, ManualClock &, ManualTickScheduler &) {};
    // Moves the clock without a tick, so the announced time is still 3600 when the operation under
    // test reads the real 3590.
    const auto running10 = [](TimerEngine &e, ManualClock &c, ManualTickScheduler &) {
        e.start();
        c.advance(10);
    };
    const auto paused = [](TimerEngine &e, ManualClock &c, ManualTickScheduler &) {
        e.start();
        c.advance(10);
        e.pause();
    };
    // Two minutes past zero without a tick leaves the phase at running; the engine finds out at
    // the next tick or operation.
    const auto pastZero = [](TimerEngine &e, ManualClock &c, ManualTickScheduler &) {
        e.start();
        c.advance(3720);
    };
    const auto overtime120 = [&](TimerEngine &e, ManualClock &c, ManualTickScheduler &s) {
        pastZero(e, c, s);
        s.fire();
    };
    // Each changed property is announced as "will" followed by its new value. The order is
    // duration, remaining, phase, except for reset, which sends the phase first. Starting or
    // resuming announces the time left even when it is the same as before. A new duration shifts
    // the time left by the difference: 3590 + (3000 - 3600) = 2990, and from overtime -120 + (3900
    // - 3600) = 180, which turns the phase back to running. An operation that does not fit the
    // phase sends nothing.
    const std::vector<Case> cases = {
        {"start",
         idle,
         [](auto &e, auto &) { e.start(); },
         {"will", "remaining=3600", "will", "phase=running"}},
        {"toggle idle",
         idle,
         [](auto &e, auto &) { e.toggle(); },
         {"will", "remaining=3600", "will", "phase=running"}},
        {"pause",
         running10,
         [](auto &e, auto &) { e.pause(); },
         {"will", "remaining=3590", "will", "phase=paused"}},
        {"toggle running",
         running10,
         [](auto &e, auto &) { e.toggle(); },
         {"will", "remaining=3590", "will", "phase=paused"}},
        {"resume",
         paused,
         [](auto &e, auto &) { e.resume(); },
         {"will", "remaining=3590", "will", "phase=running"}},
        {"toggle paused",
         paused,
         [](auto &e, auto &) { e.toggle(); },
         {"will", "remaining=3590", "will", "phase=running"}},
        {"reset",
         running10,
         [](auto &e, auto &) { e.reset(); },
         {"will", "phase=idle", "will", "remaining=3600"}},
        {"restore held",
         running10,
         [](auto &e, auto &) { e.restore(1800, 60); },
         {"will", "duration=1800", "will", "remaining=60", "will", "phase=paused"}},
        {"restore idle",
         paused,
         [](auto &e, auto &) { e.restore(1800, std::nullopt); },
         {"will", "duration=1800", "will", "remaining=1800", "will", "phase=idle"}},
        {"setDuration idle",
         idle,
         [](auto &e, auto &) { e.setDuration(120); },
         {"will", "duration=120", "will", "remaining=120"}},
        {"setDuration paused",
         paused,
         [](auto &e, auto &) { e.setDuration(3000); },
         {"will", "duration=3000", "will", "remaining=2990"}},
        {"setDuration running",
         running10,
         [](auto &e, auto &) { e.setDuration(5400); },
         {"will", "duration=5400", "will", "remaining=5390"}},
        {"setDuration back out of overtime",
         overtime120,
         [](auto &e, auto &) { e.setDuration(3900); },
         {"will", "duration=3900", "will", "remaining=180", "will", "phase=running"}},
        {"tick", running10, [](auto &, auto &s) { s.fire(); }, {"will", "remaining=3590"}},
        {"tick into overtime",
         pastZero,
         [](auto &, auto &s) { s.fire(); },
         {"will", "remaining=-120", "will", "phase=overtime"}},
        {"pause idle", idle, [](auto &e, auto &) { e.pause(); }, {}},
        {"resume idle", idle, [](auto &e, auto &) { e.resume(); }, {}},
        {"resume running", running10, [](auto &e, auto &) { e.resume(); }, {}},
        {"pause paused", paused, [](auto &e, auto &) { e.pause(); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // These three hide the fixture's members of the same names, so no case starts from the
        // time or phase another one left behind.
        auto clock = std::make_shared<ManualClock>();
        auto scheduler = std::make_shared<ManualTickScheduler>();
        auto engine = TimerEngine::create(3600, clock, scheduler);
        c.setUp(*engine, *clock, *scheduler);
        Recorder recorder(*engine);
        c.act(*engine, *scheduler);
        EXPECT_EQ(recorder.events, c.expected);
    }
}

TEST_F(TimerEngineTest, PhaseObserversSeeTheOtherPropertiesUpdated)
{
    std::vector<std::string> seen;
    // Reads the engine from inside the notification. The operations used here send the phase last,
    // so the other values must already be the new ones; reset, which sends the phase first, is not
    // part of this sequence.
    Connection connection = engine->phaseChanged.connect([&](Phase p) {
        const auto exact = engine->exactRemaining();
        seen.push_back(std::string(name(p)) + " " + number(engine->remaining()) + " " +
                       number(engine->duration()) + " " + (exact ? number(*exact) : "-"));
    });
    engine->start();
    clock->advance(100);
    engine->pause();
    engine->resume();
    engine->restore(600, 30);
    engine->resume();
    tickAfter(45);
    EXPECT_EQ(seen, (std::vector<std::string>{"running 3600 3600 3600", "paused 3500 3600 3500",
                                              "running 3500 3600 3500", "paused 30 600 30",
                                              "running 30 600 30", "overtime -15 600 -15"}));
}

TEST_F(TimerEngineTest, TickerLivesExactlyWhileRunningOrInOvertime)
{
    const auto live = [&] { return scheduler->liveCount(); };
    engine->start();
    EXPECT_EQ(live(), 1);
    // Without a chosen tick resolution the engine asks for a tick every tenth of a second.
    EXPECT_EQ(scheduler->lastInterval(), std::chrono::milliseconds(100));
    engine->start(); // a restart replaces the ticker
    EXPECT_EQ(live(), 1);
    engine->pause();
    EXPECT_EQ(live(), 0);
    engine->resume();
    EXPECT_EQ(live(), 1);
    tickAfter(4000);
    EXPECT_EQ(engine->phase(), Phase::overtime);
    EXPECT_EQ(live(), 1);
    // Shrinking the duration in overtime only drives the time further below zero, so the phase
    // stays active and there must still be exactly one ticker.
    engine->setDuration(60);
    EXPECT_EQ(live(), 1);
    engine->restore(60, 10);
    EXPECT_EQ(live(), 0);
    engine->toggle();
    EXPECT_EQ(live(), 1);
    engine->restore(60, std::nullopt);
    EXPECT_EQ(live(), 0);
    engine->start();
    // This is the engine's own reset, which goes back to idle. The engine.reset() with a dot a few
    // lines down belongs to the shared pointer and destroys the engine.
    engine->reset();
    EXPECT_EQ(live(), 0);
    engine->start();
    engine.reset(); // destroying the engine drops its ticker
    EXPECT_EQ(live(), 0);
}

TEST_F(TimerEngineTest, LateTicksDoNothing)
{
    engine->start();
    clock->advance(5);
    engine->pause();
    Recorder recorder(*engine);
    clock->advance(5);
    // Delivers a tick although its ticker was stopped, as a tick already on its way would arrive.
    // The engine is paused, so it must neither announce anything nor move its time.
    scheduler->fireEvenStopped();
    engine->resume();
    engine->reset();
    // Clears the events of resume and reset, so that anything recorded afterwards can come only
    // from the late tick.
    recorder.events.clear();
    scheduler->fireEvenStopped();
    EXPECT_EQ(recorder.events, std::vector<std::string>{});
    EXPECT_EQ(engine->remaining(), 3600);

    engine->start();
    engine.reset();
    scheduler->fireEvenStopped(); // the engine is gone: the weak hold finds nothing
}

TEST_F(TimerEngineTest, IrregularTicksNeverDrift)
{
    engine->start();
    double elapsed = 0;
    // Uneven steps on purpose: an engine that subtracted a fixed interval per tick would soon be
    // off, while one that reads the deadline against the clock stays exact.
    for (double step : {0.1, 0.37, 0.003, 2.9, 0.1, 47.0, 0.25, 0.05}) {
        elapsed += step;
        tickAfter(step);
        EXPECT_NEAR(engine->remaining(), 3600 - elapsed, 1e-6);
    }
    // Jumps to 1.5 s past the deadline in one go. The exact time is right at once, and a single
    // tick is enough to bring the announced time and the phase up to date.
    clock->advance(3600 - elapsed + 1.5); // a long gap without ticks
    EXPECT_NEAR(*engine->exactRemaining(), -1.5, 1e-6);
    scheduler->fire();
    EXPECT_NEAR(engine->remaining(), -1.5, 1e-6);
    EXPECT_EQ(engine->phase(), Phase::overtime);
}

TEST_F(TimerEngineTest, PausingInOvertimeHoldsANegativeTimeAndResumesInOvertime)
{
    engine->start();
    // 3630 s into 3600 gives -30. Pausing keeps the sign, so the hold does not lose the overtime.
    tickAfter(3630);
    engine->pause();
    EXPECT_EQ(engine->phase(), Phase::paused);
    EXPECT_DOUBLE_EQ(engine->remaining(), -30);
    clock->advance(100); // held while paused
    EXPECT_DOUBLE_EQ(*engine->exactRemaining(), -30);
    engine->resume();
    // The phase after a resume follows from the held time: below zero it goes straight to overtime
    // without passing through running.
    EXPECT_EQ(engine->phase(), Phase::overtime);
    clock->advance(2);
    EXPECT_DOUBLE_EQ(*engine->exactRemaining(), -32);
}

TEST_F(TimerEngineTest, SetDurationRoundsAndClamps)
{
    // Halves round away from zero, so 2.5 gives 3 and 90.5 gives 91. Whatever is then below 1
    // becomes 1, as do NaN and negative infinity, and the upper end is held at maximumSeconds.
    const std::vector<std::pair<double, double>> cases = {{0.4, 1},
                                                          {90.5, 91},
                                                          {-20, 1},
                                                          {2.5, 3},
                                                          {-0.5, 1},
                                                          {1.49, 1},
                                                          {notANumber, 1},
                                                          {-infinity, 1},
                                                          {infinity, TimerEngine::maximumSeconds},
                                                          {1e300, TimerEngine::maximumSeconds}};
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input);
        engine->setDuration(input);
        EXPECT_EQ(engine->duration(), expected);
        // The engine is idle throughout, so the time left follows the duration itself instead of
        // being shifted by a difference.
        EXPECT_EQ(engine->remaining(), expected);
    }
}

TEST_F(TimerEngineTest, SetDurationShiftsTheHeldTime)
{
    engine->restore(600, 300);
    // The held time keeps the time already used: 300 + (900 - 600) = 600. The next change gives
    // 600 + (200 - 900) = -100. Paused stays paused even below zero, and overtime shows up only
    // when the timer resumes.
    engine->setDuration(900);
    EXPECT_EQ(engine->phase(), Phase::paused);
    EXPECT_EQ(engine->remaining(), 600);
    EXPECT_EQ(engine->exactRemaining(), 600);
    engine->setDuration(200); // drives the held time below zero
    EXPECT_EQ(engine->phase(), Phase::paused);
    EXPECT_EQ(engine->remaining(), -100);
    engine->resume();
    EXPECT_EQ(engine->phase(), Phase::overtime);
}

TEST_F(TimerEngineTest, SetDurationShiftsTheDeadlineOfARunningTimer)
{
    engine->start();
    tickAfter(600);
    engine->setDuration(5400); // 10 minutes into 60, now 90: 80 minutes left
    EXPECT_EQ(engine->phase(), Phase::running);
    EXPECT_DOUBLE_EQ(engine->remaining(), 4800);
    // The deadline moves by the difference, 4800 + (300 - 5400) = -300, and the phase changes at
    // once, without waiting for a tick.
    engine->setDuration(300); // shrinking past now tips it into overtime
    EXPECT_EQ(engine->phase(), Phase::overtime);
    EXPECT_DOUBLE_EQ(engine->remaining(), -300);
    clock->advance(10);
    EXPECT_DOUBLE_EQ(*engine->exactRemaining(), -310);
}

TEST_F(TimerEngineTest, RestoreRaisesTheDurationAndKeepsValuesFinite)
{
    struct Case {
        double duration;
        std::optional<double> held;
        double expectedDuration;
        Phase expectedPhase;
        double expectedRemaining;
    };
    const double max = TimerEngine::maximumSeconds;
    // Fractions survive here, unlike in setDuration: 90.5 stays 90.5, and only durations below 1
    // are raised. A held time may exceed the duration, as 10 does over 1. A held NaN counts as no
    // held time and gives idle, while a held infinity becomes plus or minus the maximum and gives
    // paused.
    const std::vector<Case> cases = {
        {0.25, std::nullopt, 1, Phase::idle, 1},
        {90.5, 30.25, 90.5, Phase::paused, 30.25},
        {100, -5, 100, Phase::paused, -5},
        {100, 0, 100, Phase::paused, 0},
        {notANumber, std::nullopt, 1, Phase::idle, 1},
        {infinity, std::nullopt, max, Phase::idle, max},
        {-infinity, 10, 1, Phase::paused, 10},
        {100, notANumber, 100, Phase::idle, 100},
        {100, infinity, 100, Phase::paused, max},
        {100, -infinity, 100, Phase::paused, -max},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " " << c.held.value_or(12345));
        // Starting first makes each restore act on a live timer, so the later check on liveCount()
        // shows that restoring stops the ticker.
        engine->start();
        engine->restore(c.duration, c.held);
        EXPECT_EQ(engine->duration(), c.expectedDuration);
        EXPECT_EQ(engine->phase(), c.expectedPhase);
        EXPECT_EQ(engine->remaining(), c.expectedRemaining);
        EXPECT_EQ(scheduler->liveCount(), 0);
        engine->toggle(); // resume or start: the deadline must stay representable
        EXPECT_TRUE(std::isfinite(*engine->exactRemaining()));
        // A held time of exactly 0 resumes as overtime; running needs something above zero.
        EXPECT_EQ(engine->phase(), c.expectedRemaining > 0 ? Phase::running : Phase::overtime);
    }
}

TEST_F(TimerEngineTest, ResetInOvertimeStopsAtTheUnchangedDuration)
{
    engine->setDuration(60);
    engine->start();
    tickAfter(90);
    ASSERT_EQ(engine->phase(), Phase::overtime);
    engine->reset();
    EXPECT_EQ(engine->phase(), Phase::idle);
    EXPECT_EQ(engine->remaining(), 60);
    EXPECT_EQ(engine->duration(), 60);
    Recorder recorder(*engine);
    // The ticker is gone after the reset, so moving the clock and firing reaches no one, and the
    // list stays empty.
    tickAfter(1);
    EXPECT_EQ(recorder.events, std::vector<std::string>{});
}

TEST_F(TimerEngineTest, StartWhilePausedForgetsTheHeldTime)
{
    engine->start();
    clock->advance(100);
    engine->pause();
    // start() begins again from the full duration in any phase; continuing from the held 3500 s is
    // what resume() is for.
    engine->start();
    EXPECT_EQ(engine->phase(), Phase::running);
    EXPECT_EQ(engine->remaining(), 3600);
    EXPECT_EQ(engine->exactRemaining(), 3600);
}

TEST_F(TimerEngineTest, OperationsFromObserversRunAfterTheCurrentOperation)
{
    // Pausing as soon as the time is up: the pause waits until the tick has sent everything.
    Connection autoPause = engine->phaseChanged.connect([&](Phase p) {
        // Called in the middle of the tick's notifications, so the engine has to put the pause
        // off. Run on the spot, it could announce paused to the recorder, which connected later,
        // ahead of overtime.
        if (p == Phase::overtime)
            engine->pause();
    });
    Recorder recorder(*engine);
    engine->start();
    recorder.events.clear();
    tickAfter(3601);
    // The first four events belong to the tick and the last four to the delayed pause, which
    // announces the time left again before its phase.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"will", "remaining=-1", "will", "phase=overtime", "will",
                                        "remaining=-1", "will", "phase=paused"}));
    EXPECT_EQ(engine->phase(), Phase::paused);
    EXPECT_EQ(scheduler->liveCount(), 0);
}

TEST_F(TimerEngineTest, ObserverMayReleaseTheEngineWhileBeingNotified)
{
    // Watches the engine without owning it, so expired() can tell whether it was really destroyed.
    std::weak_ptr<TimerEngine> weak = engine;
    // Drops the fixture's owner during the first notification of start(), which still has its
    // phase to send. From then on only the temporary from lock() keeps the engine alive.
    Connection dropper = engine->remainingChanged.connect([&](double) { engine.reset(); });
    weak.lock()->start(); // the temporary owner goes away at the end of this statement
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(scheduler->liveCount(), 0);
}

TEST_F(TimerEngineTest, WithoutASchedulerTheEngineStillCountsFromItsDeadline)
{
    auto unticked = TimerEngine::create(60, clock, nullptr);
    unticked->start();
    clock->advance(70);
    EXPECT_DOUBLE_EQ(*unticked->exactRemaining(), -10);
    // Nobody ticks, so the announced time stays at 60 although the deadline passed ten seconds
    // ago. Pausing reads the clock itself and brings it to -10.
    EXPECT_EQ(unticked->remaining(), 60);
    unticked->pause();
    EXPECT_DOUBLE_EQ(unticked->remaining(), -10);
}

// With whole seconds shown, each tick comes a millisecond after the shown second moves, before
// the deadline and after it: every tick shows a new second, none is skipped, and the phase turns
// to overtime at the tick that crosses zero. Pausing stops the ticks; a new duration or a late
// tick brings the next one back onto the boundary.
TEST_F(TimerEngineTest, TicksOnlyWhenTheShownSecondMoves)
{
    engine->setDuration(3);
    engine->setTickResolution(std::chrono::seconds(1));
    engine->start();
    // Waiting 1001 ms leaves 1.999 s, which is cut to 00:00:01. Exactly one second would leave
    // 2.000 and still show 00:00:02; the extra millisecond puts the tick past the boundary.
    EXPECT_EQ(scheduler->lastFirst(), std::chrono::milliseconds(1001));
    const auto shown = [&] {
        const std::u16string text = StampFormatter::string(engine->remaining(), StampFormat::clock);
        // Narrowing each character is enough here, since the clock format gives only digits,
        // colons and a minus sign.
        return std::string(text.begin(), text.end());
    };
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        const std::string before = shown();
        // Plays the scheduler's part: waits exactly the delay the engine last asked for, turned
        // from milliseconds into seconds, then fires.
        tickAfter(static_cast<double>(scheduler->lastFirst().count()) / 1000);
        seen.push_back(std::string(name(engine->phase())) + " " + shown());
        EXPECT_NE(shown(), before);
        EXPECT_EQ(scheduler->liveCount(), 1);
    }
    // The time left after the six ticks runs 1.999, 0.999, -0.001, -1.001, -2.001, -3.001. The
    // third one shows as "-00:00:00", so zero appears twice, told apart by the sign.
    EXPECT_EQ(seen, (std::vector<std::string>{"running 00:00:01", "running 00:00:00",
                                              "overtime -00:00:00", "overtime -00:00:01",
                                              "overtime -00:00:02", "overtime -00:00:03"}));

    tickAfter(0.25); // a tick a quarter second late: the next comes at the boundary again
    // The time left is now -3.251 and the shown second moves at -4, so the next tick is due at
    // -4.001, 750 ms away.
    EXPECT_EQ(scheduler->lastFirst(), std::chrono::milliseconds(750));
    engine->setDuration(10); // the deadline moves by whole seconds: the boundary stays
    EXPECT_EQ(engine->phase(), Phase::running);
    // The new duration gives -3.251 + 7 = 3.749 s. The next change comes just below 3, at 2.999,
    // which is again 750 ms away.
    EXPECT_EQ(scheduler->lastFirst(), std::chrono::milliseconds(750));
    engine->pause();
    EXPECT_EQ(scheduler->liveCount(), 0);
    clock->advance(0.4);
    engine->resume();
    // The 0.4 s spent paused do not count: the held 3.749 s continue, so the wait is worked out
    // from them and comes to the same 750 ms.
    EXPECT_EQ(scheduler->lastFirst(), std::chrono::milliseconds(750));

    // Takes effect on the running timer at once by replacing its ticker, not at the next start.
    engine->setTickResolution(TimerEngine::tickInterval); // back to every tenth
    EXPECT_EQ(scheduler->lastFirst(), TimerEngine::tickInterval);
    EXPECT_EQ(scheduler->liveCount(), 1);
}
