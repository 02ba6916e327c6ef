// One row of the league table: what the next ranked match is like while the player's rating is
// below `rating`.
#pragma once

#include "engine/Fields.h"

struct ArenaInfo {
    int rating = 0;          // threshold: the row applies while the rating is below it
    float power = 0;         // zombie power of the arena waves and of the car's stops
    float turretDamage = 0;  // damage per shot of the car's turret
    int waveNumber = 1;      // highest wave whose zombie kinds may appear

    bool operator==(const ArenaInfo&) const = default;
    void Fields(engine::FieldVisitor& v) {
        v.Field("rating", rating);
        v.Field("power", power);
        v.Field("turretDamage", turretDamage);
        v.Field("waveNumber", waveNumber);
    }
};
