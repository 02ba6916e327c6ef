/*
 * Launches the rocket once, in Start, by dropping the vertical part of its right axis and scaling
 * by speed.
 */
#include "battle/RPG.h"

#include "engine/Rigidbody.h"

VEXLINGS_COMPONENT(RPG);

void RPG::Fields(engine::FieldVisitor& v) {
    Mine::Fields(v);
    v.Field("speed", speed);
}

void RPG::Start() {
    const engine::Vector3 right = transform().right();
    if (engine::Rigidbody* body = rigid.get())
        body->SetVelocity(engine::Vector3{right.x, 0, right.z} * static_cast<float>(speed));
}
