/*
 * Answers time queries from the clock of the current World, looked up afresh on each call, so
 * nothing is cached here. Without a World the getters return fixed fallbacks and the setters do
 * nothing. Values are kept as double and narrowed to float on the way out.
 */
#include "engine/Time.h"

#include <algorithm>

#include "engine/World.h"

namespace engine::Time {

namespace {
const World::Clock* Clock() {
    World* world = World::current();
    return world ? &world->clock() : nullptr;
}
World::Clock* MutableClock() {
    World* world = World::current();
    return world ? &world->clock() : nullptr;
}
}  // namespace

double timeAsDouble() {
    const World* world = World::current();
    return world ? world->gameTime() : 0.0;
}
float time() {
    return static_cast<float>(timeAsDouble());
}
float deltaTime() {
    const auto* c = Clock();
    if (!c) return 0.0f;
    // Inside a fixed step this gives the physics step, so movement code scaled by deltaTime()
    // works in either kind of update.
    return static_cast<float>(c->inFixedStep ? c->fixedDeltaTime : c->deltaTime);
}
double unscaledTimeAsDouble() {
    return Clock() ? Clock()->unscaledTime : 0.0;
}
float unscaledTime() {
    return static_cast<float>(unscaledTimeAsDouble());
}
float unscaledDeltaTime() {
    return Clock() ? static_cast<float>(Clock()->unscaledDeltaTime) : 0.0f;
}
float fixedDeltaTime() {
    return Clock() ? static_cast<float>(Clock()->fixedDeltaTime) : 0.02f;
}
float fixedTime() {
    return Clock() ? static_cast<float>(Clock()->fixedTime) : 0.0f;
}
float timeScale() {
    return Clock() ? static_cast<float>(Clock()->timeScale) : 1.0f;
}
void SetTimeScale(float scale) {
    if (auto* c = MutableClock()) c->timeScale = std::max(0.0f, scale);
}
int frameCount() {
    return Clock() ? Clock()->frameCount : 0;
}
float maximumDeltaTime() {
    return Clock() ? static_cast<float>(Clock()->maximumDeltaTime) : 1.0f / 3.0f;
}
void SetMaximumDeltaTime(float seconds) {
    if (auto* c = MutableClock())
        c->maximumDeltaTime = std::max(static_cast<double>(seconds), c->fixedDeltaTime);
}

}  // namespace engine::Time
