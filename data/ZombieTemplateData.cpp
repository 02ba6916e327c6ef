/*
 * Shows the table's stored fields to a visitor; the derived power stays out.
 */
#include "data/ZombieTemplateData.h"

#include "engine/GameObject.h"

void ZombieTemplateData::Fields(engine::FieldVisitor& v) {
    v.Field("type", type);
    v.Field("zombieTemplates", zombieTemplates);
    v.Field("health", health);
    v.Field("damage", damage);
}
