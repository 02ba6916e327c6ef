// GuardedCall: runs game code whose failure must not stop the frame (a component's hook, a contact
// callback, a scene callback). An exception it throws is logged as "Exception in <where>: <what>"
// and goes no further. `where` is only built when something was thrown, so the guard costs nothing
// on the frame path.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Component.h"
#include "engine/Log.h"

namespace engine {

template <class F, class Where>
void GuardedCall(F&& call, Where&& where) {
    try {
        std::forward<F>(call)();
    } catch (const std::exception& e) {
        Log::Error("Exception in " + std::forward<Where>(where)() + ": " + e.what());
    }
}

// A hook of a component: "Exception in ZombieHuman.Update on 'Zombie': ...".
template <class F>
void GuardedHook(const Component& c, std::string_view hook, F&& call) {
    GuardedCall(std::forward<F>(call),
                [&] { return c.typeName() + "." + std::string(hook) + " on '" + c.gameObject().name + "'"; });
}

}  // namespace engine
