// One zombie kind of the zombie table: its templates and the health and blow
// damage written onto them at start-up, with the power derived from health.
#pragma once

#include <vector>

#include "data/SaveData.h"
#include "engine/Fields.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

struct ZombieTemplateData {
    // A kind's power is its health / kHealthPerPower.
    static constexpr float kHealthPerPower = 53.0f;

    ZombieType type = ZombieType::NORMAL;
    std::vector<engine::Ref<engine::GameObject>> zombieTemplates;  // templates of this kind
    int health = 0;
    int damage = 0;   // damage of one blow
    float power = 0;  // health / kHealthPerPower, computed at start-up

    void Fields(engine::FieldVisitor& v);
};
