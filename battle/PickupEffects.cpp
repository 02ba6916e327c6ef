/*
 * Gives the pickups their shared payout visuals and income factor. What ShowAmount and ReleaseFx
 * put on screen is parented to the effects container, so it does not depend on the pickup, which
 * its caller may destroy right afterwards.
 */
#include "battle/PickupEffects.h"

#include <cmath>
#include <string>

#include "battle/FloatingText.h"
#include "data/DataLoader.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

namespace Pickups {

float IncomeBonus() {
    return DataLoader::CoinIncomeBonus();
}

void ShowAmount(engine::Vector3 position, double amount) {
    const GameManager* game = GameManager::instance;
    const engine::GameObject* original = game ? game->floatingTextTemplate.get() : nullptr;
    if (!original) return;
    engine::GameObject& shown = engine::Instantiate(*original, position, engine::Quaternion::identity(),
                                                    TransformParentManager::Fx());
    // An infinite or NaN amount shows as 0; 44.55 shows as 44.
    const double whole = std::isfinite(amount) ? std::floor(amount) : 0.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", whole);
    if (FloatingText* floating = shown.GetComponentInChildren<FloatingText>(true)) floating->SetText(text);
}

void ReleaseFx(const engine::Ref<engine::ParticleSystem>& fx) {
    engine::ParticleSystem* burst = fx.get();
    if (!burst) return;
    // Has to happen before the pickup is destroyed, or the burst would go with it.
    burst->transform().SetParent(TransformParentManager::Fx());
    // Activated before Play, as an inactive object would not show the burst.
    burst->gameObject().SetActive(true);
    burst->Play();
    engine::Destroy(burst->gameObject(), kFxLife);
}

}  // namespace Pickups
