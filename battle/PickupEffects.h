// What every money pickup of the battle shares: the coin-income factor, the rising amount over the
// pickup and the pickup burst that outlives the pickup itself.
#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class ParticleSystem;
}

namespace Pickups {

// Seconds the released pickup burst plays before it goes.
inline constexpr float kFxLife = 1.0f;

// The league's coin-income factor every coin income is multiplied by; 1 outside the arena leagues.
float IncomeBonus();
// The controller's floating text at `position` under the effects container, showing `amount`
// rounded down to a whole number.
void ShowAmount(engine::Vector3 position, double amount);
// Takes the burst off the pickup (which is about to go), plays it and destroys it kFxLife later.
void ReleaseFx(const engine::Ref<engine::ParticleSystem>& fx);

}  // namespace Pickups
