/*
 * A delayed destroy and a height check end the object, whichever comes first.
 */
#include "battle/Capsule.h"

#include "engine/Object.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(Capsule);

void Capsule::Start() {
    engine::Destroy(gameObject(), kLife);
}

void Capsule::FixedUpdate() {
    if (transform().position().y < kLostBelow) engine::Destroy(gameObject());
}
