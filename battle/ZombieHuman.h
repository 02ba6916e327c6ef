// An ordinary zombie. So far the values the zombie table writes onto every
// zombie template at start-up, joining the live list and the plain death that
// reports to the game mode controller; waking, hunting and the death's effects
// build on this class.
#pragma once

#include "battle/BaseHuman.h"
#include "data/SaveData.h"

class ZombieHuman : public BaseHuman {
public:
    ZombieType zombieType = ZombieType::NORMAL;
    int damage = 0;        // damage of one blow
    float power = 0;       // match points on death, cost in wave power, coin value
    bool isActive = true;  // an inactive zombie stands still until woken

    void Start() override;  // joins the controller's live zombie list
    void Fields(engine::FieldVisitor& v) override;

    // On death reports DecreaseZombie once and destroys the zombie.
    float TakeDamage(float damage) override;
};
