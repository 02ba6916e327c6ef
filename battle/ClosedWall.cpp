#include "battle/ClosedWall.h"

#include "engine/Object.h"

VEXLINGS_COMPONENT(ClosedWall);

void ClosedWall::Fields(engine::FieldVisitor& v) {
    v.Field("levelRequired", levelRequired);
}

void ClosedWall::Check(int currentLevel) {
    if (currentLevel >= levelRequired) engine::Destroy(gameObject());
}

void ClosedWall::UpdateText() {}
