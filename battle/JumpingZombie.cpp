#include "battle/JumpingZombie.h"

#include <cmath>

#include "engine/Time.h"

VEXLINGS_COMPONENT(JumpingZombie);

using engine::Vector3;

void JumpingZombie::Fields(engine::FieldVisitor& v) {
    ZombieHuman::Fields(v);
    v.Field("readyToThrow", readyToThrow);
    v.Field("jumpDelay", jumpDelay);
    v.Field("jumpDistance", jumpDistance);
    v.Field("maskJumpZombie", maskJumpZombie);
}

void JumpingZombie::FixedUpdate() {
    ZombieHuman::FixedUpdate();
    TryLeap();
}

void JumpingZombie::TryLeap() {
    engine::Transform* target = prey();
    if (countHealth <= 0 || !target || !readyToThrow) return;
    const Vector3 here = transform().position();
    const Vector3 landing = target->position();
    const float d = Vector3::Distance(here, landing);
    if (d <= kMinLeapDistance || d >= jumpDistance) return;
    if (Blocked(here, landing, maskJumpZombie)) return;

    StopCoroutine(kLeap);  // a leap still coming down gives way to the new one
    StartCoroutine(kLeap, Leap(here, landing));
    readyToThrow = false;
    Invoke(kReadyToThrow, &JumpingZombie::ReadyToThrow, jumpDelay);
}

engine::Routine JumpingZombie::Leap(Vector3 start, Vector3 landing) {
    const float duration = Vector3::Distance(start, landing) / kLeapSpeed;
    float t = 0;
    while (t < kFlightEnd) {
        t += engine::Time::deltaTime() / duration;
        // Past the landing point the lob goes on down until the zombie is back at the landing
        // height (the ground it leapt to, wherever that lies).
        if (t >= 1.0f && transform().position().y <= landing.y) co_return;
        const Vector3 ground = FlightPoint(start, landing, t);
        transform().SetPosition(ground + Vector3::up() * (std::sin(engine::Mathf::PI * t) * kLeapHeight));
        co_await engine::NextFrame{};
    }
}
