// SMGSurvivor: a shooter whose shots sweep back and forth across ±spread degrees about the vertical
// axis, `spreadSpeed` degrees per shot. From the centre the first shots turn by 2, 4, 6, 8 degrees
// (defaults); once the sweep has reached ±spread or beyond it turns round.
#pragma once

#include "battle/SoldierSurvivor.h"

class SMGSurvivor : public SoldierSurvivor {
public:
    float spread = 7;                  // degrees either side reached before the sweep turns round
    float spreadSpeed = 2;             // degrees per shot; its sign is the sweep's direction
    float currentSpreadDirection = 0;  // the last shot's turn, in degrees

    void Fields(engine::FieldVisitor& v) override;
    void AddBullet() override;
};
