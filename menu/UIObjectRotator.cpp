/*
 * Adds `direction` times speed times frame time each frame, so a longer `direction` also turns
 * faster.
 */
#include "menu/UIObjectRotator.h"

#include "engine/Time.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(UIObjectRotator);

void UIObjectRotator::Fields(engine::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("direction", direction);
}

void UIObjectRotator::Update() {
    transform().Rotate(direction * (speed * engine::Time::deltaTime()));
}
