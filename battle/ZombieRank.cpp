/*
 * Finds a zombie template within a power limit by weighted draws without replacement. GetZombie
 * draws an entry, takes one of its variants at random and checks it against the mode, the wave and
 * the limit. A rejected entry is erased together with its weight, so the loop ends after at most
 * one draw per entry.
 */
#include "battle/ZombieRank.h"

#include "battle/WavesManager.h"
#include "battle/WeightedDraw.h"
#include "battle/ZombieHuman.h"
#include "engine/Random.h"
#include "flow/ArenaWaves.h"
#include "flow/GameManager.h"

namespace {

// Whether the current mode and wave let this entry appear.
bool AllowedNow(const ZombieVariants& entry) {
    const GameManager* game = GameManager::instance;
    if (!game) return true;
    switch (game->currentGameMode) {
        case GameModes::Idle:
            return entry.readyInIdle;
        case GameModes::GamePlay: {
            const WavesManager* waves = WavesManager::instance;
            // The wave limit applies only while waves run and a director exists: minWave 3 is
            // refused at wave 2 and allowed from wave 3.
            return !WavesManager::inGameWavesActive || !waves || waves->currentWave >= entry.minWave;
        }
        case GameModes::Arena: {
            const ArenaWaves* arena = ArenaWaves::current;
            return !arena || arena->zombiesLimiterWaveNumber >= entry.minWave;
        }
        default:
            return true;
    }
}

}  // namespace

void ZombieVariants::Fields(engine::FieldVisitor& v) {
    v.Field("variants", variants);
    v.Field("minWave", minWave);
    v.Field("readyInIdle", readyInIdle);
}

ZombieHuman* ZombieVariants::GetVariant() const {
    if (variants.empty()) return nullptr;
    return variants[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(variants.size())))]
        .get();
}

void ZombieRank::Fields(engine::FieldVisitor& v) {
    v.Field("zombies", zombies);
    v.Field("chances", chances);
}

int ZombieRank::GetBalanceNum() const {
    return WeightedDraw(chances);
}

bool ZombieRank::MatchChances() {
    if (chances.size() == zombies.size()) return true;
    chances.resize(zombies.size(), 0);
    return false;
}

ZombieHuman* ZombieRank::GetZombie(float powerAvailable) {
    // The drawn index is used on both vectors, so their lengths must agree first.
    MatchChances();
    while (!zombies.empty()) {
        // Once only zero weights are left the draw returns 0, so those entries are then tried from
        // the front.
        const auto a = static_cast<std::size_t>(GetBalanceNum());
        const ZombieVariants& entry = zombies[a];
        ZombieHuman* t = entry.GetVariant();
        // A missing template counts as one that does not fit.
        if (t && AllowedNow(entry) && t->power <= powerAvailable) return t;
        zombies.erase(zombies.begin() + static_cast<std::ptrdiff_t>(a));
        chances.erase(chances.begin() + static_cast<std::ptrdiff_t>(a));
    }
    return nullptr;
}
