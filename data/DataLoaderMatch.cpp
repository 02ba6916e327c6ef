// The bookkeeping of a match: the tallies kept while it runs (coins, kill
// groups, freed survivors), boss kills, the totals credited when it ends, and
// the refresh of live survivors after a hero upgrade.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>

#include "data/ArenaLeague.h"
#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "data/HeroUnit.h"
#include "data/MatchSession.h"
#include "data/StaticConstants.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "services/AnalyticsManager.h"
#include "services/LeaderboardManager.h"

namespace {

// Whole numbers from floats, saturating instead of overflowing.
template <class Int>
Int SaturatingCast(float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (value <= static_cast<float>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

constexpr int kBossEntry = static_cast<int>(ZombieType::BOSS);

}  // namespace

// ---- during a match --------------------------------------------------------

void DataLoader::ResetLocalInfo() {
    UpdateIdleHeroDamage();
    killedZombies.clear();
    pickedSurvivors.fill(0);
    UpdateInGameMoneyCounter(-inGameMoneyCounter);
    CheckClosedWalls();
    secretPicked = false;
    if (GameGui* menu = gui.get()) menu->isnewHeroOpened = false;
}

float DataLoader::CoinIncomeBonus() {
    return ArenaCoinBonus();
}

void DataLoader::UpdateInGameMoneyCounter(double money) {
    inGameMoneyCounter += money;
    if (GameGui* menu = gui.get()) menu->UpdateMoney(inGameMoneyCounter);
}

void DataLoader::SaveDeadZombie(ZombieType type, float power) {
    const auto group = std::find_if(killedZombies.begin(), killedZombies.end(),
                                    [power](const KilledZombies& g) { return g.power == power; });
    if (group != killedZombies.end())
        group->count += 1;
    else
        killedZombies.push_back({static_cast<int>(type), 1, power});

    // Single precision, left to right, as the coin counter has always added it up.
    float coins = power * StaticConstants::InGameGoldConst;
    coins *= static_cast<float>(moneyMultiplier);
    coins *= ArenaCoinBonus();
    UpdateInGameMoneyCounter(coins);
}

void DataLoader::AddPickedUpCount(HeroType type) {
    if (!IsDefined(type)) {
        engine::Log::Error("AddPickedUpCount: unknown hero kind " + EnumName(type));
        return;
    }
    pickedSurvivors[static_cast<std::size_t>(type)] += 1;
}

// Capsule kills are not counted anywhere; the record's killedByCapsule stays 0.
void DataLoader::SaveDeadByCapsule(ZombieType /*type*/) {}

void DataLoader::SaveKilledBoss(float power, const std::string& name) {
    if (playerData.zombieData.size() > static_cast<std::size_t>(kBossEntry))
        playerData.zombieData[kBossEntry].totalTimesKilled += 1;
    else
        engine::Log::Error("The save record has no boss entry to count a boss kill");

    SaveDeadZombie(ZombieType::BOSS, power);

    if (!playerData.killedBosses) playerData.killedBosses.emplace();
    KilledBossesList& bosses = *playerData.killedBosses;
    const auto record = std::find_if(bosses.begin(), bosses.end(),
                                     [&name](const auto& b) { return b && b->name && *b->name == name; });
    if (record != bosses.end())
        (*record)->count += 1;
    else
        bosses.push_back(std::make_shared<KilledBosses>(KilledBosses{name, 1, false, 0}));

    SavePlayerData();

    const int seconds = MatchSession::current ? MatchSession::current->MatchSeconds() : 0;
    AnalyticsManager::LogEvent("KilledBoss", {{"Name", name}, {"TimeFromStart", std::to_string(seconds)}});
}

// ---- the end of a match ----------------------------------------------------

void DataLoader::SaveEndMatchInfo() {
    const MatchSession* game = MatchSession::current;
    const float points = game ? game->MatchPoints() : 0.0f;
    const bool tutorial = game && game->IsTutorialMatch();
    const bool arena = game && game->IsArenaMatch();

    // Kill counts; boss kills were counted when they happened.
    auto& kinds = playerData.zombieData;
    for (const KilledZombies& group : killedZombies) {
        if (group.id == kBossEntry) continue;
        const auto first = std::find_if(kinds.begin(), kinds.end(), [&group](const ZombieData& z) {
            return static_cast<int>(z.zombieType) == group.id;
        });
        if (first == kinds.end()) {
            engine::Log::Error("The save record has no entry for zombie kind " + std::to_string(group.id));
            continue;
        }
        const int total = first->totalTimesKilled + group.count;
        for (ZombieData& entry : kinds)
            if (static_cast<int>(entry.zombieType) == group.id) entry.totalTimesKilled = total;
    }
    playerData.totalDamage += DamageOfKills();

    playerData.money += inGameMoneyCounter;

    // Experience in single precision, rounded up: 333 points give 99.9000015, so 100.
    const float experience = points * StaticConstants::InGameExpConst;
    const int gained = SaturatingCast<int>(std::ceil(experience));
    if (!arena) {
        playerData.experience += gained;
        if (!levelExperience.empty())
            playerData.experience = std::min(playerData.experience, levelExperience.back());
        experienceChanged.Emit();
    }

    const std::size_t heroes = std::min(playerData.heroData.size(), pickedSurvivors.size());
    for (std::size_t k = 0; k < heroes; ++k) {
        HeroData& hero = playerData.heroData[k];
        hero.pickedUpCount += pickedSurvivors[k];
        hero.diedCount += pickedSurvivors[k] + startSquad[k];
    }
    const int newVexlings = std::accumulate(pickedSurvivors.begin(), pickedSurvivors.end(), 0);

    playerData.gamesPlayed += 1;

    matchCounted.Emit();  // the upgrade panel picks its next video offer

    if (!tutorial) {
        const std::int64_t score = SaturatingCast<std::int64_t>(std::trunc(points));
        if (playerData.bestScore < score) playerData.bestScore = score;
        if (LeaderboardManager* board = LeaderboardManager::instance) board->PostScoreOnLeaderBoard(score);
        matchCredited.Emit(
            MatchCredit{inGameMoneyCounter, newVexlings, gained, score, game ? game->MatchSeconds() : 0});
    }

    SavePlayerData();
}

// Lifetime damage grows by the health of everything killed: each kill group
// counts the health of its kind's zombie row. Groups are keyed by power, and
// power is health / kHealthPerPower, so kinds sharing a group share that
// health. A kind without a row counts power × kHealthPerPower, the inverse.
float DataLoader::DamageOfKills() const {
    float damage = 0;
    for (const KilledZombies& group : killedZombies) {
        const auto row = std::find_if(
            zombieTemplateData.begin(), zombieTemplateData.end(),
            [&group](const ZombieTemplateData& z) { return static_cast<int>(z.type) == group.id; });
        const float health = row != zombieTemplateData.end()
                                 ? static_cast<float>(row->health)
                                 : group.power * ZombieTemplateData::kHealthPerPower;
        damage += static_cast<float>(group.count) * health;
    }
    return damage;
}

// ---- live survivors after upgrades -----------------------------------------

void DataLoader::UpdateIdleHeroDamage() {
    for (HeroUnit* survivor : engine::FindObjectsOfType<HeroUnit>())
        survivor->SetHeroDamage(GetHeroDamage(survivor->UnitHeroType()));
}

// Each survivor takes the value of its own hero's level: the cook's buffers read it as their buff
// rate, the medic's healers and the shooters of the upgraded hero as their damage.
void DataLoader::UpdateIdleHero(HeroType type) {
    engine::Transform* last = nullptr;
    for (HeroUnit* survivor : engine::FindObjectsOfType<HeroUnit>()) {
        if (!survivor->TakesUpgradeOf(type)) continue;
        survivor->TakeUpgrade(type, GetHeroDamage(survivor->UnitHeroType()));
        last = &survivor->UnitTransform();
    }
    heroUpgraded.Emit(type, last);  // the match plays the upgrade effect on the last one
}
