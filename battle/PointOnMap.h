// The common marker of every world map: where zombies enter, the squad starts, cages fall, money
// boxes and coins lie. Each marker is gated by the player's level and belongs to one world's map;
// markers of world 0 or less form the tutorial area (also where the daily boss is fought).
#pragma once

#include "engine/Component.h"

class PointOnMap : public engine::Component {
public:
    int openAtLevel = 1;  // used only from this player level on
    int worldNumber = 1;  // the world whose map it belongs to; 0 or less: a tutorial marker

    void Fields(engine::FieldVisitor& v) override;

    // Open at `level` and on the map of `world`.
    bool IsUsable(int level, int world) const { return openAtLevel <= level && worldNumber == world; }
};
