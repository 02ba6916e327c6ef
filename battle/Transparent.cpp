/*
 * Trigger events keep a list with one entry per collider inside and start coroutines that step a
 * material's brightness once a frame. Entering swaps the shader before the fade, while the way
 * back restores it only at full brightness. Both directions share one table of handles, so a
 * renderer's colour is driven by one fade at a time.
 */
#include "battle/Transparent.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"

VEXLINGS_COMPONENT(Transparent);

namespace {
void SetBrightness(engine::Renderer& renderer, float v) {
    renderer.material().color = engine::Color::white() * v;
}
}  // namespace

void Transparent::Fields(engine::FieldVisitor& v) {
    v.Field("shader", shader);
}

void Transparent::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& obstacle = other.gameObject();
    if (!obstacle.CompareTag(kObstacleTag)) return;
    // Recorded before the renderer check, so the list counts obstacles without a renderer too.
    objects.emplace_back(obstacle);
    engine::Renderer* renderer = obstacle.GetComponent<engine::Renderer>();
    if (!renderer) return;
    renderer->material().shader = shader;
    StartFade(*renderer, FadeOut(renderer));
}

void Transparent::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& obstacle = other.gameObject();
    if (!obstacle.CompareTag(kObstacleTag)) return;
    const engine::Ref<engine::GameObject> ref(obstacle);
    const auto first = std::find(objects.begin(), objects.end(), ref);
    // Removes a single entry: with two colliders inside, the first exit leaves one behind and the
    // check below keeps the obstacle faded.
    if (first != objects.end()) objects.erase(first);
    engine::Renderer* renderer = obstacle.GetComponent<engine::Renderer>();
    if (!renderer || std::find(objects.begin(), objects.end(), ref) != objects.end()) return;
    StartFade(*renderer, FadeIn(renderer));
}

void Transparent::StartFade(engine::Renderer& renderer, engine::Routine fade) {
    engine::RoutineHandle& running = fades_[renderer.id()];
    StopCoroutine(running);
    running = StartCoroutine(std::move(fade));
}

engine::Routine Transparent::FadeOut(engine::Ref<engine::Renderer> renderer) {
    for (float v = 1.0f; v > kSeeThrough; v -= kFadeSpeed * engine::Time::deltaTime()) {
        // Looked up again after each frame, because the obstacle may have been destroyed while the
        // fade was waiting.
        engine::Renderer* r = renderer.get();
        if (!r) co_return;
        SetBrightness(*r, v);
        co_await engine::NextFrame{};
    }
}

engine::Routine Transparent::FadeIn(engine::Ref<engine::Renderer> renderer) {
    for (float v = kSeeThrough; v < 1.0f; v += kFadeSpeed * engine::Time::deltaTime()) {
        engine::Renderer* r = renderer.get();
        if (!r) co_return;
        SetBrightness(*r, v);
        co_await engine::NextFrame{};
    }
    // The loop stops before writing a value of 1 or more, so full brightness is set here.
    if (engine::Renderer* r = renderer.get()) {
        SetBrightness(*r, 1.0f);
        r->material().shader = engine::Shader::Find(kOpaqueShader);
    }
}
