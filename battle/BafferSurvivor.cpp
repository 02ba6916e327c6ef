#include "battle/BafferSurvivor.h"

VEXLINGS_COMPONENT(BafferSurvivor);

void BafferSurvivor::Fields(engine::FieldVisitor& v) {
    SurvivorHuman::Fields(v);
    v.Field("bafDelay", bafDelay);
}
