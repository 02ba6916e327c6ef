// MoneyBox: the money box of a match, lying on a money box marker. The first survivor of the squad
// to walk into it picks it up once. The big coin pays ten coins of the match (times the money
// multiplier and the league bonus) into the match's money counter; the daily box is paid and
// recorded for the day by the economy.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

class MoneyBox : public engine::Component {
public:
    static constexpr double kBigCoinWorth = 10;  // coins of the match a big coin pays

    bool isBigCoin = false;  // the match's box; otherwise the daily box
    bool complete = false;   // picked up; a box pays once
    engine::Ref<engine::ParticleSystem> pickUpFx;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void PickUp();
};
