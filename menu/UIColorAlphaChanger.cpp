/*
 * Blinks an image from a single endless routine begun in Start. Waits and steps use unscaled time,
 * so it keeps blinking in a pause. With the defaults and a start alpha of 0, a cycle lasts 1 + 2 *
 * (1 + 1 + 0.2) = 5.4 seconds.
 */
#include "menu/UIColorAlphaChanger.h"

#include "engine/Math.h"
#include "engine/Time.h"

VEXLINGS_COMPONENT(UIColorAlphaChanger);

void UIColorAlphaChanger::Fields(engine::FieldVisitor& v) {
    v.Field("image", image);
    v.Field("loopDelay", loopDelay);
    v.Field("speed", speed);
    v.Field("timeBetweenColorChange", timeBetweenColorChange);
    v.Field("changesCount", changesCount);
}

void UIColorAlphaChanger::Start() {
    if (!image) image = GetComponent<engine::Image>();
    // A speed of 0 or less would never reach the goal alpha.
    if (!image || speed <= 0) return;
    startColor = image->color;
    currentColor = startColor;
    StartCoroutine(Blink());
}

engine::Routine UIColorAlphaChanger::Blink() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{loopDelay};
        for (int i = 0; i < changesCount; ++i) {
            for (const float goal : {1.0f, 0.0f}) {
                // MoveTowards lands exactly on the goal, so this comparison ends the loop. The
                // first rise begins at the image's own alpha.
                while (currentColor.a != goal) {
                    currentColor.a = engine::Mathf::MoveTowards(currentColor.a, goal,
                                                                speed * engine::Time::unscaledDeltaTime());
                    if (engine::Image* target = image.get())
                        target->color = {startColor.r, startColor.g, startColor.b, currentColor.a};
                    co_await engine::NextFrame{};
                }
            }
            co_await engine::WaitForSecondsRealtime{timeBetweenColorChange};
        }
    }
}
