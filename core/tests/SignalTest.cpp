// Tests of Signal and Connection: delivery, disconnection, and changes made during an emission.
#include "tavrinol/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tavrinol::Connection;
using tavrinol::Signal;

// The first emission reaches both slots in order (ax1, bx1). Destroying the second handle leaves
// ay2 alone for the next, and after disconnect() the third emission reaches nobody.
TEST(SignalTest, DeliversToSlotsInConnectionOrderUntilTheirHandlesGo)
{
    Signal<int, std::string> signal;
    std::vector<std::string> calls;
    Connection first =
        signal.connect([&](int n, std::string s) { calls.push_back("a" + s + std::to_string(n)); });
    auto second = std::make_unique<Connection>(signal.connect(
        [&](int n, std::string s) { calls.push_back("b" + s + std::to_string(n)); }));
    signal.send(1, "x");
    second.reset();
    signal.send(2, "y");
    first.disconnect();
    signal.send(3, "z");
    EXPECT_EQ(calls, (std::vector<std::string>{"ax1", "bx1", "ay2"}));
    EXPECT_FALSE(first.connected());
    EXPECT_EQ(signal.slotCount(), 0u);
}

TEST(SignalTest, MovingAHandleKeepsTheSlotAndAssigningOverOneDisconnectsIt)
{
    Signal<> signal;
    int a = 0, b = 0;
    Connection held = signal.connect([&] { ++a; });
    Connection moved = std::move(held);
    EXPECT_FALSE(held.connected());
    EXPECT_TRUE(moved.connected());
    signal.send();
    // The new slot is connected before the assignment drops the old one. The second emission
    // therefore raises only b, leaving both counters at 1 and one slot connected.
    moved = signal.connect([&] { ++b; }); // drops the first slot
    signal.send();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(signal.slotCount(), 1u);
    Connection empty;
    empty.disconnect(); // an empty handle does nothing
    EXPECT_FALSE(empty.connected());
}

TEST(SignalTest, HandleOutlivingItsSignalIsInert)
{
    auto signal = std::make_unique<Signal<int>>();
    Connection connection = signal->connect([](int) {});
    EXPECT_TRUE(connection.connected());
    signal.reset();
    EXPECT_FALSE(connection.connected());
    connection.disconnect(); // must not touch the destroyed signal
}

TEST(SignalTest, SlotsMayDisconnectAndConnectDuringAnEmission)
{
    Signal<> signal;
    std::vector<std::string> calls;
    // The handles are declared before the slots because the lambdas capture them by reference and
    // use them while being called.
    Connection self, later, added;
    self = signal.connect([&] {
        calls.push_back("self");
        self.disconnect();
    });
    Connection killer = signal.connect([&] {
        calls.push_back("killer");
        later.disconnect();
        // The killer slot runs in both emissions; without this check the second run would replace
        // the added slot by a new one, which would have to wait again.
        if (!added.connected())
            added = signal.connect([&] { calls.push_back("added"); });
    });
    later = signal.connect([&] { calls.push_back("later"); });
    signal.send(); // "later" is disconnected before its turn; "added" waits for the next emission
    signal.send();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "killer", "killer", "added"}));
    EXPECT_EQ(signal.slotCount(), 2u);
}

TEST(SignalTest, NestedEmissionsAndDisconnectsKeepTheListIntact)
{
    Signal<int> signal;
    std::vector<int> calls;
    Connection inner;
    // Depth 0 records 0, then the nested emission records 1 from this slot and 11 from the inner
    // one. Disconnecting inner afterwards keeps the outer emission from recording 10, and send(2)
    // reaches this slot only.
    Connection outer = signal.connect([&](int depth) {
        calls.push_back(depth);
        if (depth == 0) {
            signal.send(1);
            inner.disconnect();
        }
    });
    inner = signal.connect([&](int depth) { calls.push_back(10 + depth); });
    signal.send(0);
    signal.send(2);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 11, 2}));
    EXPECT_EQ(signal.slotCount(), 1u);
}

TEST(SignalTest, SlotMayDestroyTheSignalItIsCalledFrom)
{
    auto signal = std::make_unique<Signal<>>();
    int afterwards = 0;
    // The slot destroys the signal while its send() is still running, so send() must notice this
    // on return from the slot and not go on through the list.
    Connection destroyer = signal->connect([&] { signal.reset(); });
    Connection next = signal->connect([&] { ++afterwards; });
    signal->send();
    EXPECT_EQ(afterwards, 0); // the signal is gone, so its remaining slots are not called
    EXPECT_FALSE(next.connected());
}
