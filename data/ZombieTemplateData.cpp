#include "data/ZombieTemplateData.h"

#include "battle/ZombieHuman.h"

void ZombieTemplateData::Fields(engine::FieldVisitor& v) {
    v.Field("type", type);
    v.Field("zombieTemplates", zombieTemplates);
    v.Field("health", health);
    v.Field("damage", damage);
}
