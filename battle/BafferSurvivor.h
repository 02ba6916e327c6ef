// The cook: raises the shooting speed of nearby survivors. For this hero the
// damage column of the level table is a rate (buffs per second).
#pragma once

#include "battle/SurvivorHuman.h"

class BafferSurvivor : public SurvivorHuman {
public:
    float bafDelay = 1;  // seconds between buffs: 1 / the hero's rate at its level

    void Fields(engine::FieldVisitor& v) override;
};
