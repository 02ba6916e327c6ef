// Scheduled calls by name: "run this operation of the component after a delay, optionally repeating",
// cancelled by the same name. The World owns one Invoker and calls Run after the Update pass;
// components reach it through Invoke / InvokeRepeating / CancelInvoke / IsInvoking.
//
// Rules every caller can rely on:
// - Due calls run in due-time order, ties in the order they were scheduled.
// - A call scheduled while Run is running waits for the next Run, even if it is already due.
// - A repeating call that fell behind catches up within one Run, in time order with the others.
// - Cancelling takes effect at once, also from inside the call being cancelled.
// - Several calls may share a name; cancelling the name cancels all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Routine.h"  // OwnerId

namespace engine {

class Invoker {
public:
    // Schedules `call` at `dueGameTime` (seconds of game time); with `repeatRate` > 0 it then runs
    // every `repeatRate` seconds until cancelled, otherwise once.
    void Invoke(OwnerId owner, std::string name, double dueGameTime, double repeatRate,
                std::function<void()> call);
    void Cancel(OwnerId owner, std::string_view name);
    void CancelAll(OwnerId owner);
    bool IsInvoking(OwnerId owner, std::string_view name) const;
    bool IsInvoking(OwnerId owner) const;

    // Runs every call due at `gameTime`. Not reentrant: a call must not drive the Invoker itself.
    void Run(double gameTime);
    // Scheduled calls still to come.
    std::size_t size() const;

    // A repeating call runs at most this many times in one Run; a longer backlog is dropped with a
    // warning so a tiny rate after a long stall cannot freeze the frame.
    static constexpr int kMaxCatchUp = 1000;

private:
    struct Entry {
        OwnerId owner = 0;
        std::string name;
        double origin = 0;  // first due time
        double due = 0;
        double rate = 0;  // 0: runs once
        std::uint64_t runs = 0;
        int catchUp = 0;          // runs within the current Run
        std::uint64_t order = 0;  // scheduling serial: the tie-breaker
        std::function<void()> call;
        bool cancelled = false;
    };

    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;  // stable addresses: calls schedule while we walk
    std::uint64_t nextOrder_ = 0;
    bool running_ = false;
    bool dirty_ = false;
};

}  // namespace engine
