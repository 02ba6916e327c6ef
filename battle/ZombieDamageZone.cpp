/*
 * Turns a collider entering the trigger into a lethal hit on the zombie it belongs to, found by
 * tag and then by parent lookup.
 */
#include "battle/ZombieDamageZone.h"

#include <string_view>

#include "battle/ZombieHuman.h"
#include "engine/Collider.h"

VEXLINGS_COMPONENT(ZombieDamageZone);

namespace {
constexpr std::string_view kZombieTag = "Zombie";
}

void ZombieDamageZone::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(kZombieTag)) return;
    if (ZombieHuman* zombie = other.gameObject().GetComponentInParent<ZombieHuman>())
        zombie->TakeDamage(zombie->maxCountHealth + kOverkill);
}
