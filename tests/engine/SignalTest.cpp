/*
 * Checks that a Signal calls its subscribers by order and that a Connection owns its subscription:
 * Connect returns the Connection, Emit runs the callbacks still connected, and destroying or
 * resetting the Connection ends the subscription. It also covers subscriptions that change while
 * Emit runs, and a Connection that outlives its Signal.
 */
#include "engine/Signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(SignalTest, SubscribersRunByOrderThenByConnecting) {
    engine::Signal<int> signal;
    std::vector<std::string> calls;
    // Connected first but with order 1, so it runs after the two that use the default order.
    engine::Connection late = signal.Connect([&](int v) { calls.push_back("late" + std::to_string(v)); }, 1);
    engine::Connection first = signal.Connect([&](int v) { calls.push_back("first" + std::to_string(v)); });
    engine::Connection second = signal.Connect([&](int v) { calls.push_back("second" + std::to_string(v)); });
    signal.Emit(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first7", "second7", "late7"}));
}

TEST(SignalTest, DestroyedOrResetConnectionEndsTheSubscription) {
    engine::Signal<> signal;
    int calls = 0;
    {
        engine::Connection scoped = signal.Connect([&] { ++calls; });
        signal.Emit();
    }
    engine::Connection reset = signal.Connect([&] { ++calls; });
    reset.Reset();
    EXPECT_FALSE(reset.connected());
    signal.Emit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signal.subscriberCount(), 0);
}

TEST(SignalTest, MovedConnectionKeepsOneSubscriptionAndACopyHasNone) {
    engine::Signal<> signal;
    int calls = 0;
    engine::Connection moved;
    {
        engine::Connection original = signal.Connect([&] { ++calls; });
        const engine::Connection copy(original);  // as a cloned component's member
        EXPECT_FALSE(copy.connected());
        moved = std::move(original);
    }
    // The moved-from original was destroyed at the end of the block; that must not end the
    // subscription that moved now owns.
    signal.Emit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(moved.connected());
}

TEST(SignalTest, SubscriberDisconnectedDuringEmitIsSkipped) {
    engine::Signal<> signal;
    std::vector<int> calls;
    engine::Connection second;
    engine::Connection added;
    engine::Connection first = signal.Connect([&] {
        calls.push_back(1);
        second.Reset();
        // The next line still reads this callback's captures, so the signal must keep the callable
        // alive until it returns.
        first.Reset();  // a subscriber may end its own subscription while it runs
        added = signal.Connect([&] { calls.push_back(3); });
    });
    second = signal.Connect([&] { calls.push_back(2); });
    signal.Emit();
    EXPECT_EQ(calls, (std::vector<int>{1}));  // joined during the call: from the next one
    signal.Emit();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(SignalTest, ConnectionOutlivingItsSignalIsHarmless) {
    engine::Connection connection;
    {
        engine::Signal<> signal;
        connection = signal.Connect([] {});
        EXPECT_TRUE(connection.connected());
    }
    // The connection can tell that its signal is gone, and Reset then has nothing to undo.
    EXPECT_FALSE(connection.connected());
    connection.Reset();
}

}  // namespace
