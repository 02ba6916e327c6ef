/*
 * Lays out a match's coins and fixes what each is worth. StartGame filters the scene's markers by
 * level and world, draws as many as the count table asks for, then works out coinMoney from the
 * level and the loader's multiplier. The coins read coinMoney and raise pickedCoins through the
 * shared instance, so StartGame has to run before the first pickup.
 */
#include "battle/MoneyCoinManager.h"

#include <cmath>
#include <string>

#include "battle/MoneyCoin.h"
#include "battle/MoneyCoinSpawn.h"
#include "battle/TableIndex.h"
#include "data/DataLoader.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(MoneyCoinManager);

void CCBL::Fields(engine::FieldVisitor& v) {
    v.Field("values", values);
}

void MoneyCoinManager::Fields(engine::FieldVisitor& v) {
    v.Field("countCoinsByLevel", countCoinsByLevel);
    v.Field("moneyCoinTemplate", moneyCoinTemplate);
    v.Field("coinMultyplier", coinMultyplier);
}

void MoneyCoinManager::Awake() {
    ClaimInstance(instance);
    if (!moneyCoinTemplate)
        engine::Log::Error("MoneyCoinManager on " + gameObject().name + ": no coin template");
}

void MoneyCoinManager::StartGame() {
    const int level = PlayerLevel();
    const int world = CurrentWorld();
    places.clear();
    pickedCoins = 0;
    for (MoneyCoinSpawn* point : engine::FindObjectsOfType<MoneyCoinSpawn>())
        if (point->IsUsable(level, world)) places.emplace_back(point);
    if (places.empty()) {
        engine::Log::Error(kNoCoinPlace);
        return;
    }

    // Without a template the loop below lays nothing, but the coin value is still set.
    const engine::GameObject* original = moneyCoinTemplate.get();
    // Markers are drawn from this copy, so places keeps the full list of open ones.
    std::vector<engine::Ref<MoneyCoinSpawn>> free = places;
    const int count = CoinCount(level, world);
    for (int i = 0; i < count && original && !free.empty(); ++i) {
        const auto pick = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(free.size())));
        engine::Instantiate(*original, free[pick]->transform().position(), engine::Quaternion::identity(),
                            TransformParentManager::MoneyBox());
        // A used marker leaves the draw, so no two coins share one; with 3 markers and a count of
        // 5, the loop ends after 3 coins.
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    UpdateCoinMoney();
}

int MoneyCoinManager::CoinCount(int level, int world) const {
    const CCBL* row = AtWorld(countCoinsByLevel, world);
    if (!row) {
        engine::Log::Warning("MoneyCoinManager: no coin count for world " + std::to_string(world));
        return 0;
    }
    // A level without an entry gives 0, and a negative entry is raised to 0.
    return std::max(0, AtLevel(row->values, level, 0));
}

void MoneyCoinManager::EndGame() {
    for (MoneyCoin* coin : engine::FindObjectsOfType<MoneyCoin>(true)) engine::Destroy(coin->gameObject());
}

double MoneyCoinManager::CoinValue(int level, int coinMultyplier, int multiplier) {
    // Single precision, left to right: 1.35 x 30 is exactly 40.5 there, which goes to 40.
    float value = std::pow(kLevelGrowth, static_cast<float>(level - 1));
    value *= static_cast<float>(coinMultyplier);
    // Rounding waits until both factors are in: level 2 with 30 and a multiplier of 2 gives 81,
    // where rounding 40.5 first would give 80.
    value *= static_cast<float>(multiplier);
    return static_cast<double>(std::nearbyint(value));
}

void MoneyCoinManager::UpdateCoinMoney() {
    const DataLoader* loader = DataLoader::Instance();
    coinMoney = CoinValue(PlayerLevel(), coinMultyplier, loader ? loader->moneyMultiplier : 1);
}
