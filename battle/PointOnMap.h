// The common marker of every world map: where zombies enter, the squad starts, cages fall, money
// boxes and coins lie. So far only the two gates every marker carries; the markers' own behaviour
// builds on this class.
#pragma once

#include "engine/Component.h"

class PointOnMap : public engine::Component {
public:
    int openAtLevel = 1;  // used only from this player level on
    int worldNumber = 1;  // the world whose map it belongs to; 0 or less: a tutorial marker

    void Fields(engine::FieldVisitor& v) override;
};
