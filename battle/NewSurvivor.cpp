#include "battle/NewSurvivor.h"

VEXLINGS_COMPONENT(NewSurvivor);

void NewSurvivor::Fields(engine::FieldVisitor& v) {
    v.Field("heroType", heroType);
}
