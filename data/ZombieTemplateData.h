// One zombie kind of the zombie table: its templates and the health and blow
// damage written onto them at start-up, with the power derived from health.
#pragma once

#include <vector>

#include "data/SaveData.h"
#include "engine/Fields.h"
#include "engine/Ref.h"

class ZombieHuman;

struct ZombieTemplateData {
    ZombieType type = ZombieType::NORMAL;
    std::vector<engine::Ref<ZombieHuman>> zombieTemplates;  // templates of this kind
    int health = 0;
    int damage = 0;   // damage of one blow
    float power = 0;  // health / 53, computed at start-up

    void Fields(engine::FieldVisitor& v);
};
