#include "battle/ZombieHuman.h"

VEXLINGS_COMPONENT(ZombieHuman);

void ZombieHuman::Fields(engine::FieldVisitor& v) {
    BaseHuman::Fields(v);
    v.Field("zombieType", zombieType);
    v.Field("damage", damage);
    v.Field("power", power);
}
