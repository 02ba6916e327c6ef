// A cage holding a survivor, dropped on the map during a match. So far only what the game mode
// controller needs to clear the map on a reset; opening the cage builds on this class.
#pragma once

#include "data/SaveData.h"
#include "engine/Component.h"

class NewSurvivor : public engine::Component {
public:
    HeroType heroType = HeroType::AUTOMATIC;

    void Fields(engine::FieldVisitor& v) override;
};
