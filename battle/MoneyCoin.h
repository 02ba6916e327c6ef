// MoneyCoin: a coin lying on the map. The first survivor of the squad to walk into it picks it up
// once: the coin's worth for this match, times the money multiplier and the league bonus, goes into
// the match's money counter and rises over the spot.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

class MoneyCoin : public engine::Component {
public:
    bool complete = false;  // picked up; a coin pays once
    engine::Ref<engine::ParticleSystem> pickUpFx;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void PickUp();
};
