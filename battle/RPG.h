// RPG: the rocket. A mine that flies straight along its right axis at `speed` from its first tick
// instead of being thrown; it explodes on contact or after `bangTimeout` like a mine.
#pragma once

#include "battle/Mine.h"

class RPG : public Mine {
public:
    int speed = 15;  // units per second

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;  // the launch
};
