/*
 * Keeps scheduled calls as heap entries and runs the due ones from a queue ordered by time.
 * Cancelling or spending an entry only marks it; Compact frees marked entries once no pass is
 * running. That split lets a call schedule or cancel others, or itself, while Run still holds raw
 * pointers to entries.
 */
#include "engine/Invoker.h"

#include <cassert>
#include <cmath>
#include <exception>
#include <queue>
#include <tuple>

#include "engine/Log.h"

namespace engine {

void Invoker::Invoke(OwnerId owner, std::string name, double dueGameTime, double repeatRate,
                     std::function<void()> call) {
    if (!call) return;
    auto e = std::make_unique<Entry>();
    e->owner = owner;
    e->name = std::move(name);
    e->origin = dueGameTime;
    e->due = dueGameTime;
    // Zero, negative and NaN rates all become 0, which means run once.
    e->rate = repeatRate > 0 ? repeatRate : 0;
    e->order = nextOrder_++;
    e->call = std::move(call);
    entries_.push_back(std::move(e));
}

void Invoker::Cancel(OwnerId owner, std::string_view name) {
    for (auto& e : entries_) {
        if (e->owner == owner && e->name == name && !e->cancelled) {
            e->cancelled = true;
            dirty_ = true;
        }
    }
    // During a pass the queue still points at entries, so erasing here would leave it dangling;
    // Run compacts at its end instead.
    if (!running_) Compact();
}

void Invoker::CancelAll(OwnerId owner) {
    for (auto& e : entries_) {
        if (e->owner == owner && !e->cancelled) {
            e->cancelled = true;
            dirty_ = true;
        }
    }
    if (!running_) Compact();
}

bool Invoker::IsInvoking(OwnerId owner, std::string_view name) const {
    // Cancelled entries can linger until Compact, hence the check in each query.
    for (const auto& e : entries_)
        if (!e->cancelled && e->owner == owner && e->name == name) return true;
    return false;
}

bool Invoker::IsInvoking(OwnerId owner) const {
    for (const auto& e : entries_)
        if (!e->cancelled && e->owner == owner) return true;
    return false;
}

std::size_t Invoker::size() const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (!e->cancelled) ++n;
    return n;
}

void Invoker::Run(double gameTime) {
    assert(!running_ && "Invoker::Run is not reentrant");
    if (running_) return;
    running_ = true;

    // Only calls scheduled before this pass take part: a call that schedules another can't loop here.
    using Due = std::tuple<double, std::uint64_t, Entry*>;
    // std::greater puts the earliest due time on top, then the lowest order. Orders are unique, so
    // the pointers never decide.
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue;
    const std::uint64_t cutoff = nextOrder_;
    for (auto& e : entries_) {
        if (!e->cancelled && e->order < cutoff && e->due <= gameTime)
            queue.emplace(e->due, e->order, e.get());
    }

    while (!queue.empty()) {
        Entry* e = std::get<2>(queue.top());
        queue.pop();
        // An earlier call in this pass may have cancelled this one after it was queued.
        if (e->cancelled) continue;
        if (e->rate <= 0) {
            e->cancelled = true;  // a one-shot is spent before it runs: IsInvoking inside it says no
            dirty_ = true;
        }
        try {
            e->call();
        } catch (...) {
            std::string what = "unknown exception";
            try {
                // Rethrows the current exception to read its message. The failure stops here, so
                // the remaining calls still run and a repeating one stays scheduled.
                throw;
            } catch (const std::exception& ex) {
                what = ex.what();
            } catch (...) {
            }
            Log::Error("Scheduled call \"" + e->name + "\" threw: " + what);
        }
        if (e->cancelled) continue;

        // Times come from a run count, not repeated addition, so a long-lived repeat doesn't drift.
        ++e->runs;
        // With origin 2 and rate 0.5, three finished runs give 2 + 3 * 0.5 = 3.5.
        e->due = e->origin + static_cast<double>(e->runs) * e->rate;
        if (e->due > gameTime) continue;
        if (++e->catchUp < kMaxCatchUp) {
            // Requeued rather than looped on the spot, so missed runs interleave with other
            // entries by due time.
            queue.emplace(e->due, e->order, e);
            continue;
        }
        // Counts the missed runs up to gameTime: due 9.0, rate 0.5 and gameTime 10.2 give
        // floor(2.4) + 1 = 3, moving due to 10.5, the first time after now.
        const auto skipped = static_cast<std::uint64_t>(std::floor((gameTime - e->due) / e->rate)) + 1;
        e->runs += skipped;
        e->due = e->origin + static_cast<double>(e->runs) * e->rate;
        Log::Warning("Scheduled call \"" + e->name + "\" fell behind; skipped " + std::to_string(skipped) +
                     " runs");
    }

    for (auto& e : entries_) e->catchUp = 0;
    running_ = false;
    Compact();
}

void Invoker::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->cancelled; });
}

}  // namespace engine
