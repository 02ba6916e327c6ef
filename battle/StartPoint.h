// A squad start position on a world map. The game mode controller picks one when it places the
// start squad; in Idle mode the wave director feeds the background fight around it through
// `idleZombieSpawns`.
#pragma once

#include <vector>

#include "battle/PointOnMap.h"
#include "engine/Ref.h"

class ZombiesSpawn;

class StartPoint : public PointOnMap {
public:
    std::vector<engine::Ref<ZombiesSpawn>> idleZombieSpawns;  // normally idle entry points

    void Fields(engine::FieldVisitor& v) override;
};
