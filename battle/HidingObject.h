// Scenery that appears once the player reaches a level.
#pragma once

#include "data/LevelGates.h"

class HidingObject : public LevelScenery {
public:
    int showOnLevel = 1;

    void Fields(engine::FieldVisitor& v) override;

    // Level gates of the economy: the object is active exactly when playerLevel >= showOnLevel.
    void UpdateObject(int playerLevel) override;
};
