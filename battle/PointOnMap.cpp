/*
 * Passes a marker's level gate and world number to a field visitor.
 */
#include "battle/PointOnMap.h"

VEXLINGS_COMPONENT(PointOnMap);

void PointOnMap::Fields(engine::FieldVisitor& v) {
    v.Field("openAtLevel", openAtLevel);
    v.Field("worldNumber", worldNumber);
}
