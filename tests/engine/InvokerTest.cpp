/*
 * Checks a scheduler of delayed and repeating calls by feeding it time by hand, without a World.
 * Invoke takes an owner id, a name, the time the call is first due, a repeat period (0 for a
 * one-shot) and the function. Run takes the current time on that same clock, not a time step, and
 * makes the calls that are due. Most tests collect the calls in a log or counter and then compare
 * order and number.
 */
#include "engine/Invoker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

TEST(InvokerTest, DueCallsRunInTimeOrderTiesInSchedulingOrder) {
    Invoker invoker;
    std::vector<std::string> log;
    // The text is captured by value because the parameter is gone when the call runs; the log is
    // captured by reference and must outlive the invoker's runs.
    auto note = [&log](std::string s) { return [&log, s] { log.push_back(s); }; };
    invoker.Invoke(1, "late", 0.5, 0, note("late"));
    invoker.Invoke(1, "first", 0.2, 0, note("first"));
    invoker.Invoke(2, "tie-a", 0.3, 0, note("tie-a"));
    invoker.Invoke(1, "tie-b", 0.3, 0, note("tie-b"));
    invoker.Invoke(1, "future", 2.0, 0, note("future"));

    invoker.Run(0.1);
    EXPECT_TRUE(log.empty());
    invoker.Run(1.0);
    // "late" was scheduled first but is due last. The tie at 0.3 goes to owner 2 before owner 1,
    // so scheduling order decides and not the owner id.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "tie-a", "tie-b", "late"}));
    EXPECT_FALSE(invoker.IsInvoking(1, "late"));
    EXPECT_TRUE(invoker.IsInvoking(1, "future"));
    EXPECT_EQ(invoker.size(), 1u);
}

TEST(InvokerTest, RepeatingCallKeepsItsRateAndCatchesUpInOrder) {
    Invoker invoker;
    std::vector<std::string> log;
    invoker.Invoke(1, "tick", 1.0, 0.5, [&] { log.push_back("tick"); });
    invoker.Invoke(1, "once", 1.7, 0, [&] { log.push_back("once"); });

    // A call due exactly at the current time runs.
    invoker.Run(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"tick"}));
    invoker.Run(2.0);  // a long frame: 1.5, then the one-shot at 1.7, then 2.0
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "tick", "once", "tick"}));
    EXPECT_TRUE(invoker.IsInvoking(1, "tick"));
    EXPECT_TRUE(invoker.IsInvoking(1));
}

TEST(InvokerTest, RepeatingCallCancelledFromInsideItsOwnCallStops) {
    Invoker invoker;
    int runs = 0;
    invoker.Invoke(7, "Spawn", 0.0, 0.1, [&] {
        // The cancel arrives while the call itself is running, so the invoker must not schedule
        // the next repeat afterwards.
        if (++runs == 3) invoker.Cancel(7, "Spawn");
    });
    // Covers 0 to about 0.98 s, enough for some ten runs at a period of 0.1, so a count of three
    // can only come from the cancel.
    for (int frame = 0; frame < 60; ++frame) invoker.Run(frame / 60.0);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(invoker.IsInvoking(7, "Spawn"));
    EXPECT_EQ(invoker.size(), 0u);
}

TEST(InvokerTest, CallsScheduledDuringRunWaitForTheNextRun) {
    Invoker invoker;
    int runs = 0;
    // Reschedules itself, already due: must not loop inside one Run.
    std::function<void()> again = [&] {
        ++runs;
        // The function refers to itself by reference, so the variable has to live as long as calls
        // may still run.
        invoker.Invoke(1, "again", 0.0, 0, again);
    };
    invoker.Invoke(1, "again", 0.0, 0, again);
    invoker.Run(1.0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(invoker.IsInvoking(1, "again"));
    invoker.Run(1.0);
    EXPECT_EQ(runs, 2);
}

TEST(InvokerTest, CancelByNameCancelsEveryCallOfThatNameOnThatOwnerOnly) {
    Invoker invoker;
    std::vector<std::string> log;
    invoker.Invoke(1, "Drop", 1.0, 0, [&] { log.push_back("1 Drop a"); });
    // A repeating call under the same name as the one-shot above, so one Cancel must remove both
    // kinds.
    invoker.Invoke(1, "Drop", 2.0, 1.0, [&] { log.push_back("1 Drop b"); });
    invoker.Invoke(1, "Other", 1.0, 0, [&] { log.push_back("1 Other"); });
    invoker.Invoke(2, "Drop", 1.0, 0, [&] { log.push_back("2 Drop"); });
    invoker.Invoke(3, "Drop", 1.0, 0, [&] { log.push_back("3 Drop"); });

    invoker.Cancel(1, "Drop");
    EXPECT_FALSE(invoker.IsInvoking(1, "Drop"));
    invoker.CancelAll(3);
    EXPECT_FALSE(invoker.IsInvoking(3));
    // By 5.0 every call would have been due, so the ones missing from the log were cancelled and
    // not merely late.
    invoker.Run(5.0);
    EXPECT_EQ(log, (std::vector<std::string>{"1 Other", "2 Drop"}));
}

TEST(InvokerTest, ACallCancellingALaterDueCallInTheSamePassPreventsIt) {
    Invoker invoker;
    std::vector<std::string> log;
    invoker.Invoke(1, "first", 1.0, 0, [&] {
        log.push_back("first");
        // Both calls are due at 1.0, so the second is already due in this pass when it is
        // cancelled. A list of due calls fixed at the start of Run would still make it.
        invoker.Cancel(2, "second");
        EXPECT_FALSE(invoker.IsInvoking(1, "first"));  // a one-shot is spent once it runs
    });
    invoker.Invoke(2, "second", 1.0, 0, [&] { log.push_back("second"); });
    invoker.Run(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST(InvokerTest, ThrowingCallIsLoggedAndTheRestRun) {
    Invoker invoker;
    LogCapture capture;
    int repeats = 0;
    bool after = false;
    // Repeats every second and throws each time. It runs at 1.0 and again at 2.0, so an exception
    // does not end the repetition.
    invoker.Invoke(1, "Broken", 1.0, 1.0, [&] {
        ++repeats;
        throw std::runtime_error("no target");
    });
    // Due at the same time but scheduled later, so it runs only if the exception above does not
    // break off the pass.
    invoker.Invoke(1, "After", 1.0, 0, [&] { after = true; });
    invoker.Run(1.0);
    invoker.Run(2.0);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Scheduled call \"Broken\" threw: no target"));
    EXPECT_TRUE(after);
    EXPECT_EQ(repeats, 2);
}

TEST(InvokerTest, HugeBacklogOfATinyRateIsBoundedAndKeepsTheSchedule) {
    Invoker invoker;
    LogCapture capture;
    long runs = 0;
    invoker.Invoke(1, "Fast", 0.0, 1e-6, [&] { ++runs; });
    invoker.Run(10.0);  // ten million periods behind
    // One Run makes at most kMaxCatchUp calls of a repeating entry and logs that it fell behind.
    EXPECT_EQ(runs, Invoker::kMaxCatchUp);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"Fast\" fell behind"));
    invoker.Run(10.0);
    EXPECT_EQ(runs, Invoker::kMaxCatchUp);  // the backlog is gone, not carried over
    // Two periods later at least one call is due. The range of one to three extra calls leaves
    // room for rounding at such small steps.
    invoker.Run(10.0 + 2e-6);
    EXPECT_GE(runs, Invoker::kMaxCatchUp + 1);
    EXPECT_LE(runs, Invoker::kMaxCatchUp + 3);
}

}  // namespace
}  // namespace engine
