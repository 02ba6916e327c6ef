// A survivor of the squad. So far its hero kind, the damage the data holder
// refreshes after an upgrade, joining the live list and the plain death that
// reports to the game mode controller; walking and fighting build on this class.
#pragma once

#include "battle/BaseHuman.h"
#include "data/SaveData.h"

class SurvivorHuman : public BaseHuman {
public:
    HeroType heroType = HeroType::AUTOMATIC;
    float heroDamage = 0;  // the hero's damage at its current level

    // Class-wide speed factors: the canisters carried in the arena and the speed booster; reset to 1
    // by every reset of the world.
    static inline float moveForceArenaMultiplier = 1.0f;
    static inline float moveForceAbilityMultiplier = 1.0f;

    void Start() override;  // joins the controller's live survivor list
    void Fields(engine::FieldVisitor& v) override;

    // Ignored in Idle mode; on death reports DecreaseSurvivor once and destroys the survivor.
    float TakeDamage(float damage) override;
};
