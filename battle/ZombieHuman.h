// An ordinary zombie. So far only the values the zombie table writes onto every
// zombie template at start-up; waking, hunting and dying build on this class.
#pragma once

#include "battle/BaseHuman.h"
#include "data/SaveData.h"

class ZombieHuman : public BaseHuman {
public:
    ZombieType zombieType = ZombieType::NORMAL;
    int damage = 0;   // damage of one blow
    float power = 0;  // match points on death, cost in wave power, coin value

    void Fields(engine::FieldVisitor& v) override;
};
