/*
 * Animates the widget's scale with one named coroutine that starts on enable and stops on disable.
 * The loop has no end of its own, so OnDisable is what finishes it.
 */
#include "menu/UIPulse.h"

#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(UIPulse);

namespace {
constexpr const char* kPulseRoutine = "Pulse";
}

void UIPulse::Fields(engine::FieldVisitor& v) {
    v.Field("loopDelay", loopDelay);
    v.Field("pulseCount", pulseCount);
    v.Field("maxScale", maxScale);
    v.Field("speed", speed);
    v.Field("timeBetweenPulse", timeBetweenPulse);
}

void UIPulse::OnEnable() {
    StopCoroutine(kPulseRoutine);
    StartCoroutine(kPulseRoutine, Pulse());
}

void UIPulse::OnDisable() {
    StopCoroutine(kPulseRoutine);
    // The routine may be stopped halfway through a pulse, so the normal scale is put back here.
    transform().SetLocalScale(engine::Vector3::one());
}

engine::Routine UIPulse::Pulse() {
    if (speed <= 0) co_return;  // a pulse that never moves would hold the widget still anyway
    while (true) {
        co_await engine::WaitForSecondsRealtime{loopDelay};
        for (int i = 0; i < pulseCount; ++i) {
            for (const float goal : {maxScale, 1.0f}) {
                // The exact comparison can end the loop because MoveTowards returns the goal
                // itself once a step reaches it. With the defaults, growing from 1 to 1.1 takes
                // about 0.1 seconds.
                while (transform().localScale().x != goal) {
                    const float s = engine::Mathf::MoveTowards(transform().localScale().x, goal,
                                                               speed * engine::Time::unscaledDeltaTime());
                    transform().SetLocalScale({s, s, s});
                    co_await engine::NextFrame{};
                }
            }
            co_await engine::WaitForSecondsRealtime{timeBetweenPulse};
        }
    }
}
