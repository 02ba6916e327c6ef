/*
 * Counters the parent's rotation by rewriting the local angles on every update.
 */
#include "battle/NoRotatable.h"

#include "engine/Transform.h"

VEXLINGS_COMPONENT(NoRotatable);

void NoRotatable::Fields(engine::FieldVisitor& v) {
    v.Field("x", x);
    v.Field("y", y);
    v.Field("z", z);
}

void NoRotatable::Update() {
    engine::Transform& t = transform();
    // Without a parent these are zero, so a flagged axis is held at local 0; a parent yaw of 90
    // gives a local yaw of -90.
    const engine::Vector3 parentAngles = t.parent() ? t.parent()->eulerAngles() : engine::Vector3{};
    engine::Vector3 local = t.localEulerAngles();
    if (x) local.x = -parentAngles.x;
    if (y) local.y = -parentAngles.y;
    if (z) local.z = -parentAngles.z;
    t.SetLocalEulerAngles(local);
}
