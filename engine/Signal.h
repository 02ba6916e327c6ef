// Signal<Args...>: how a lower layer tells the layers above it that something happened, without
// knowing who listens. Connect returns a Connection, a token that ends the subscription when it is
// destroyed or reset (moving it moves the subscription, copying it gives an empty one): a component
// keeps its Connections as members, so it unsubscribes by being destroyed and a destroyed
// subscriber is never called.
//
// Subscribers run in ascending `order`, then in the order they connected. A reaction that must
// come before another gets the lower order, so the sequence does not depend on which subscriber
// happened to start first. Emit calls the subscribers connected when it began; one disconnected
// during the call is skipped. Either side may be destroyed first.
//
//     static inline engine::Signal<int> levelChanged;               // in the lower layer
//     connection_ = Lower::levelChanged.Connect([this](int level) { Show(level); });  // above it
//     Lower::levelChanged.Emit(5);
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
class SignalState {
public:
    virtual ~SignalState() = default;
    virtual void Disconnect(std::uint64_t slot) = 0;
};
}  // namespace detail

class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SignalState> state, std::uint64_t slot)
        : state_(std::move(state)), slot_(slot) {}
    Connection(Connection&& other) noexcept
        : state_(std::move(other.state_)), slot_(std::exchange(other.slot_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Reset();
            state_ = std::move(other.state_);
            slot_ = std::exchange(other.slot_, 0);
        }
        return *this;
    }
    // A copy starts unsubscribed: a cloned component makes its own subscriptions (in its Awake).
    Connection(const Connection&) {}
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Reset(); }

    // Ends the subscription; harmless when it has ended or the signal is gone.
    void Reset() {
        if (auto state = state_.lock()) state->Disconnect(slot_);
        state_.reset();
        slot_ = 0;
    }
    bool connected() const { return slot_ != 0 && !state_.expired(); }

private:
    std::weak_ptr<detail::SignalState> state_;
    std::uint64_t slot_ = 0;
};

template <class... Args>
class Signal {
public:
    using Subscriber = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection Connect(Subscriber subscriber, int order = 0) {
        auto slot = std::make_shared<Slot>(Slot{++state_->lastSlot, order, std::move(subscriber), true});
        auto& slots = state_->slots;
        // After every slot of a lower or equal order: equal orders keep their connecting order.
        const auto at = std::upper_bound(slots.begin(), slots.end(), order,
                                         [](int o, const std::shared_ptr<Slot>& s) { return o < s->order; });
        slots.insert(at, slot);
        return Connection(state_, slot->id);
    }

    void Emit(Args... args) const {
        if (state_->slots.empty()) return;
        const std::vector<std::shared_ptr<Slot>> snapshot = state_->slots;
        for (const std::shared_ptr<Slot>& slot : snapshot)
            if (slot->connected) slot->subscriber(args...);
    }

    int subscriberCount() const { return static_cast<int>(state_->slots.size()); }

private:
    struct Slot {
        std::uint64_t id;
        int order;
        Subscriber subscriber;
        bool connected;  // cleared on disconnect, so a running Emit skips it (its copy keeps it alive)
    };
    struct State final : detail::SignalState {
        std::vector<std::shared_ptr<Slot>> slots;
        std::uint64_t lastSlot = 0;
        void Disconnect(std::uint64_t id) override {
            const auto it = std::find_if(slots.begin(), slots.end(),
                                         [id](const std::shared_ptr<Slot>& s) { return s->id == id; });
            if (it == slots.end()) return;
            (*it)->connected = false;
            slots.erase(it);
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
