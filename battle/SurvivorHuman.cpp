#include "battle/SurvivorHuman.h"

VEXLINGS_COMPONENT(SurvivorHuman);

void SurvivorHuman::Fields(engine::FieldVisitor& v) {
    BaseHuman::Fields(v);
    v.Field("heroType", heroType);
}
