// A survivor of the squad. So far only its hero kind and the damage the data
// holder refreshes after an upgrade; walking and fighting build on this class.
#pragma once

#include "battle/BaseHuman.h"
#include "data/SaveData.h"

class SurvivorHuman : public BaseHuman {
public:
    HeroType heroType = HeroType::AUTOMATIC;
    float heroDamage = 0;  // the hero's damage at its current level

    void Fields(engine::FieldVisitor& v) override;
};
