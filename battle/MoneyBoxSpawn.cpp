/*
 * Adds the hiding-place text to the fields the PointOnMap base already visits.
 */
#include "battle/MoneyBoxSpawn.h"

VEXLINGS_COMPONENT(MoneyBoxSpawn);

void MoneyBoxSpawn::Fields(engine::FieldVisitor& v) {
    PointOnMap::Fields(v);
    v.Field("helpText", helpText);
}
