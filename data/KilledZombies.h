// One kill group of a match: every zombie of the same power killed so far.
// The match bookkeeping (DataLoader::SaveDeadZombie) keys groups by power, so
// two kinds of equal power share a group counted for the kind killed first.
#pragma once

struct KilledZombies {
    int id = 0;  // zombie kind (ZombieType value) of the group's first kill
    int count = 0;
    float power = 0;  // the power every kill of the group shares

    bool operator==(const KilledZombies&) const = default;
};
