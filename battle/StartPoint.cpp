/*
 * Adds the idle zombie spawns to the fields that PointOnMap visits.
 */
#include "battle/StartPoint.h"

#include "battle/ZombiesSpawn.h"

VEXLINGS_COMPONENT(StartPoint);

void StartPoint::Fields(engine::FieldVisitor& v) {
    PointOnMap::Fields(v);
    v.Field("idleZombieSpawns", idleZombieSpawns);
}
