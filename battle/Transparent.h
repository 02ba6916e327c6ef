// Transparent: a trigger volume between the camera and the squad that fades the obstacles inside it,
// so the squad is never hidden. An object tagged "Obstacle" entering switches its material to the
// see-through shader and fades to a quarter (3 per second); leaving fades it back and, once opaque,
// returns it to the opaque unlit textured shader. An obstacle with several colliders inside counts
// once per collider and fades back only when the last has left.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Routine.h"

class Transparent : public engine::Component {
public:
    static constexpr const char* kObstacleTag = "Obstacle";
    static constexpr const char* kOpaqueShader = "Unlit/Texture";
    static constexpr float kFadeSpeed = 3.0f;    // brightness per second
    static constexpr float kSeeThrough = 0.25f;  // brightness of a faded obstacle

    engine::Shader shader;                                 // the see-through shader
    std::vector<engine::Ref<engine::GameObject>> objects;  // obstacles inside, once per collider

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Routine FadeOut(engine::Ref<engine::Renderer> renderer);
    engine::Routine FadeIn(engine::Ref<engine::Renderer> renderer);
    // One fade per obstacle: a new one replaces the one still running.
    void StartFade(engine::Renderer& renderer, engine::Routine fade);

    std::unordered_map<engine::ObjectId, engine::RoutineHandle> fades_;
};
