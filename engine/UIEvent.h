// UIEvent: a list of listeners a widget calls (a button's click, a slider's
// change). Listeners run in the order they were added; adding or removing
// during a call takes effect from the next call. Listeners are code, so a
// cloned widget starts with none: they capture the original's components.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }

    // Returns a token for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.push_back({++lastToken_, std::move(listener)});
        return lastToken_;
    }
    void RemoveListener(int token) {
        std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) {
        std::vector<Entry> snapshot = listeners_;
        for (const Entry& e : snapshot)
            if (e.listener) e.listener(args...);
    }

private:
    struct Entry {
        int token;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int lastToken_ = 0;
};

}  // namespace engine
