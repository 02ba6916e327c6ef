/*
 * Start puts the rig at the marker's position plus offset, and LateUpdate then closes whatever gap
 * opens. Both work from the same target reference, and without one the rig stays put.
 */
#include "battle/CameraRig.h"

#include <cmath>

#include "battle/CameraTarget.h"
#include "engine/Object.h"
#include "engine/Time.h"

VEXLINGS_COMPONENT(CameraRig);

void CameraRig::Fields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("offset", offset);
    v.Field("followSharpness", followSharpness);
    v.Field("snapDistance", snapDistance);
}

void CameraRig::Start() {
    if (!target)
        if (CameraTarget* found = engine::FindObjectOfType<CameraTarget>(true)) target = &found->transform();
    if (const engine::Transform* marker = target.get()) transform().SetPosition(marker->position() + offset);
}

void CameraRig::LateUpdate() {
    const engine::Transform* marker = target.get();
    if (!marker) return;
    const engine::Vector3 goal = marker->position() + offset;
    const engine::Vector3 now = transform().position();
    // Easing alone only approaches the goal; this snap brings the rig to a true standstill.
    if (engine::Vector3::Distance(now, goal) < snapDistance) {
        transform().SetPosition(goal);
        return;
    }
    // Frame-rate independent easing: the same share of the gap closes per second at any frame rate.
    const float share = 1.0f - std::exp(-followSharpness * engine::Time::deltaTime());
    // At sharpness 6 and 1/60 s, share is 1 - exp(-0.1), about 0.095.
    transform().SetPosition(engine::Vector3::Lerp(now, goal, share));
}
