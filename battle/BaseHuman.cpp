#include "battle/BaseHuman.h"

VEXLINGS_COMPONENT(BaseHuman);

void BaseHuman::Fields(engine::FieldVisitor& v) {
    v.Field("countHealth", countHealth);
}
