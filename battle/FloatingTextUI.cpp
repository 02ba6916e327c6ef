/*
 * Moves an interface label upwards while it and its coin fade, with the label's alpha serving as
 * the timer.
 */
#include "battle/FloatingTextUI.h"

#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

VEXLINGS_COMPONENT(FloatingTextUI);

void FloatingTextUI::Fields(engine::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("coinImage", coinImage);
    v.Field("color", color);
}

void FloatingTextUI::Update() {
    engine::Text* label = text.get();
    if (!label) return;
    const float dt = engine::Time::deltaTime();
    engine::RectTransform& rect = label->rectTransform();
    rect.SetAnchoredPosition(rect.anchoredPosition() + engine::Vector2{0, kRiseSpeed * dt});
    // Alpha drops by the seconds elapsed: at 0.02 s a frame an opaque label climbs 3.2 units per
    // frame for about 50 frames.
    label->color.a -= dt;
    if (engine::Image* coin = coinImage.get()) coin->color.a -= dt;
    if (label->color.a <= 0) engine::Destroy(gameObject());
}
