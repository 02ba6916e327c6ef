// The wave director's zombie table: ranks of zombie variants with weights.
//
// A rank holds variant entries, each a set of zombie templates of equal standing with the wave from
// which it may appear and whether it may join the background fight. GetZombie removes the entries it
// rejects from the rank it is called on, so spawners draw from copies of the director's table.
#pragma once

#include <vector>

#include "engine/Fields.h"
#include "engine/Ref.h"

class ZombieHuman;

class ZombieVariants {
public:
    std::vector<engine::Ref<ZombieHuman>> variants;  // templates of equal standing
    int minWave = 0;                                 // may appear from this play wave on
    bool readyInIdle = true;                         // may appear in the background fight

    // One of the variants, uniformly; nullptr when there are none.
    ZombieHuman* GetVariant() const;
    void Fields(engine::FieldVisitor& v);
};

class ZombieRank {
public:
    std::vector<ZombieVariants> zombies;
    std::vector<int> chances;  // weight of each entry of `zombies`

    // A template of this rank whose power fits `powerAvailable` and that the current mode and wave
    // allow, or nullptr. Every rejected draw removes its whole entry (and weight) from this rank,
    // even when another template of that entry would have fitted.
    ZombieHuman* GetZombie(float powerAvailable);
    // Weighted index over `chances`.
    int GetBalanceNum() const;
    void Fields(engine::FieldVisitor& v);

    // Pads or trims `chances` to one weight per entry (missing weights are 0); false when it had to.
    bool MatchChances();
};
