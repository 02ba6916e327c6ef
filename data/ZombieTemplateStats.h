// ZombieTemplateStats: a zombie template as the data start-up writes the zombie table onto it
// (SetZombieTemplateData). Zombies implement it.
#pragma once

#include "data/SaveData.h"

class ZombieTemplateStats {
public:
    virtual void SetTableStats(ZombieType type, float health, int damage, float power) = 0;

protected:
    ~ZombieTemplateStats() = default;
};
