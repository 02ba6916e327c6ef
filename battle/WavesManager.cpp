/*
 * Decides when zombies and bosses enter a match and how strong each wave is. The wave steps
 * schedule themselves again by name: each one stores a budget in maxCurrentWavePower_ and then
 * tells an entry point to spawn, so the budget must be set first. Kills lead to TrySpawnBoss,
 * which compares the points gained since the last boss death with a threshold and starts
 * DelayedBossSpawn; BossDead then reopens the way for the next boss. The boss index, the delay
 * multiplier and bossInDaHause tie both sides together, and a new start resets them.
 */
#include "battle/WavesManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/BossSpawnManager.h"
#include "battle/BossZombie.h"
#include "battle/CameraTarget.h"
#include "battle/StartPoint.h"
#include "battle/SurvivorHuman.h"
#include "battle/TableIndex.h"
#include "battle/ZombieHuman.h"
#include "battle/ZombiesSpawn.h"
#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "data/StaticConstants.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(WavesManager);

using engine::Vector3;

namespace {

constexpr float kFirstStepDelay = 1.0f;     // the first background wave or play group comes after this
constexpr float kDefaultGroupDelay = 5.0f;  // without a delay table
constexpr float kStaticPowerMin = 0.25f;    // background wave budget: squad power times a draw
constexpr float kStaticPowerMax = 0.35f;    //   in [kStaticPowerMin, kStaticPowerMax]
constexpr float kGroupPowerMin = 1.0f;      // play group budget: wave base times a draw
constexpr float kGroupPowerMax = 2.0f;      //   in [kGroupPowerMin, kGroupPowerMax]
constexpr int kNearestCandidates = 3;       // a group enters at one of this many nearest points

// A random shift on the ground plane; the height stays 0, so the result keeps the height of the
// point it is added to.
Vector3 Jitter() {
    const float u = engine::Random::Range(ZombiesSpawn::kOffsetMin, ZombiesSpawn::kOffsetMax);
    const float v = engine::Random::Range(ZombiesSpawn::kOffsetMin, ZombiesSpawn::kOffsetMax);
    return {u, 0.0f, v};
}

}  // namespace

// --- content --------------------------------------------------------------------------------------

void SFWNBL::Fields(engine::FieldVisitor& v) {
    v.Field("startFromWaveNumberByLevel", startFromWaveNumberByLevel);
}

void Boss::Fields(engine::FieldVisitor& v) {
    v.Field("bossTemplate", bossTemplate);
    v.Field("pointsToGo", pointsToGo);
    v.Field("reward", reward);
}

void Bosses::Fields(engine::FieldVisitor& v) {
    v.Field("bosses", bosses);
    v.Field("startPointsToGoByLevel", startPointsToGoByLevel);
    v.Field("allBossesReward", allBossesReward);
}

void WavesManager::Fields(engine::FieldVisitor& v) {
    v.Field("zombies", zombies);
    v.Field("chances", chances);
    v.Field("maxCountZombies", maxCountZombies);
    v.Field("spawnDelayByLevel", spawnDelayByLevel);
    v.Field("firstWavePowerByLevel", firstWavePowerByLevel);
    v.Field("startFromWaveNumberByWorld", startFromWaveNumberByWorld);
    v.Field("firstWavePower", firstWavePower);
    v.Field("scale1", scale1);
    v.Field("scale2", scale2);
    v.Field("cameraTarget", cameraTarget);
    v.Field("staticSpawnDelay", staticSpawnDelay);
    v.Field("bossesByWorld", bossesByWorld);
    v.Field("bossDelayMultiplier", bossDelayMultiplier);
    v.Field("dailyBosses", dailyBosses);
    v.Field("dailyBossSpawnPoint", dailyBossSpawnPoint);
    v.Field("spawnSmooth", spawnSmooth);
    v.Field("minDistance", minDistance);
}

// --- lifecycle ------------------------------------------------------------------------------------

void WavesManager::Awake() {
    ClaimInstance(instance);
    inGameWavesActive = false;
    CheckContent();
}

// Reports content errors once at start-up, so that the later steps can pass over bad entries.
// Apart from the size of the weight list it changes nothing.
void WavesManager::CheckContent() {
    const std::string who = "WavesManager on " + gameObject().name + ": ";
    if (chances.size() != zombies.size()) {
        engine::Log::Error(who + std::to_string(chances.size()) + " rank weights for " +
                           std::to_string(zombies.size()) + " ranks; missing weights are 0");
        // Weights are matched to ranks by index. Three weights for four ranks give the last rank
        // weight 0; a surplus weight at the end is cut off.
        chances.resize(zombies.size(), 0);
    }
    for (std::size_t r = 0; r < zombies.size(); ++r) {
        if (!zombies[r].MatchChances())
            engine::Log::Error(who + "rank " + std::to_string(r) + " has a weight count unlike its entries");
        for (std::size_t e = 0; e < zombies[r].zombies.size(); ++e) {
            const ZombieVariants& entry = zombies[r].zombies[e];
            const bool whole = !entry.variants.empty() &&
                               std::all_of(entry.variants.begin(), entry.variants.end(),
                                           [](const engine::Ref<ZombieHuman>& t) { return bool(t); });
            if (!whole)
                engine::Log::Error(who + "rank " + std::to_string(r) + " entry " + std::to_string(e) +
                                   " lacks a zombie template; drawing the missing one rejects the entry");
        }
    }
    for (std::size_t w = 0; w < bossesByWorld.size(); ++w)
        for (std::size_t b = 0; b < bossesByWorld[w].bosses.size(); ++b)
            if (!bossesByWorld[w].bosses[b].bossTemplate)
                engine::Log::Error(who + "boss " + std::to_string(b) + " of world " + std::to_string(w + 1) +
                                   " has no boss template; it is passed over");
    for (std::size_t b = 0; b < dailyBosses.bosses.size(); ++b)
        if (!dailyBosses.bosses[b].bossTemplate)
            engine::Log::Error(who + "daily boss " + std::to_string(b) + " has no boss template");
}

void WavesManager::Start() {
    // A centre set in the scene wins; the search only fills an empty reference.
    if (!cameraTarget) {
        if (CameraTarget* centre = engine::FindObjectOfType<CameraTarget>(true))
            cameraTarget = &centre->transform();
    }
}

// --- helpers --------------------------------------------------------------------------------------

int WavesManager::Level() const {
    // Without a loader the level counts as 1, the first one the level arrays use.
    const DataLoader* loader = DataLoader::Instance();
    return loader ? loader->GetCurrentPlayerLevel() : 1;
}

// Returns at least 1, so that the index of world minus 1 never goes negative. When the current
// world is 0, the stored world number stands in, and a stored value below 1 is read as 1.
int WavesManager::ListWorld() const {
    const int world = CurrentWorld();
    if (world >= 1) return world;
    const int stored = engine::PlayerPrefs::GetInt(StaticConstants::currentWorld, 1);
    return stored >= 1 ? stored : 1;
}

// The result may be null, and callers check for that. It is looked up on each call because the
// answer changes with the current world.
const Bosses* WavesManager::CurrentBosses() const {
    if (CurrentWorld() <= 0 && !dailyBosses.bosses.empty()) return &dailyBosses;
    return AtWorld(bossesByWorld, ListWorld());
}

void WavesManager::SetTopPanel(bool bossAlive) const {
    if (GameGui* gui = DataLoader::gui.get()) gui->SetTopPanelAnimationState(bossAlive);
}

// FindBestSpawnAndDoIt dereferences the references without a test, so this has to run before it
// reads them.
void WavesManager::PruneSpawns() {
    std::erase_if(zombiesSpawns, [](const engine::Ref<ZombiesSpawn>& point) { return !point; });
}

// --- background waves -----------------------------------------------------------------------------

void WavesManager::StartIdle() {
    // During the tutorial no background waves are scheduled.
    if (GameManager::instance && GameManager::instance->isTutorialNow) return;
    // A second start must not run a second chain of waves beside the first.
    CancelInvoke(kSpawnStaticWave);
    Invoke(kSpawnStaticWave, &WavesManager::SpawnStaticWave, kFirstStepDelay);
}

void WavesManager::SpawnStaticWave() {
    float squadPower = 0;
    const GameManager* game = GameManager::instance;
    if (const DataLoader* loader = DataLoader::Instance(); game && loader)
        for (const engine::Ref<SurvivorHuman>& ref : game->survivors)
            if (const SurvivorHuman* survivor = ref.get())
                squadPower += loader->GetHeroPower(survivor->heroType);
    // A squad of power 100 gives a budget between 25 and 35. Without a game manager or a loader
    // the sum stays 0, and so does the budget.
    maxCurrentWavePower_ = squadPower * engine::Random::Range(kStaticPowerMin, kStaticPowerMax);

    // A start point without idle entry points has no background fight; the schedule goes on.
    if (const StartPoint* start = game ? game->startPoint.get() : nullptr;
        start && !start->idleZombieSpawns.empty()) {
        const int pick = engine::Random::Range(0, static_cast<int>(start->idleZombieSpawns.size()));
        if (ZombiesSpawn* point = start->idleZombieSpawns[static_cast<std::size_t>(pick)].get())
            point->Spawn();
    }
    // The next wave is scheduled whether or not a point spawned in this one, so the chain runs
    // until its name is cancelled.
    Invoke(kSpawnStaticWave, &WavesManager::SpawnStaticWave, staticSpawnDelay);
}

// --- play waves -----------------------------------------------------------------------------------

void WavesManager::StartGame() {
    // Background and play waves share one budget field, so the background chain ends before the
    // play groups begin.
    CancelInvoke(kSpawnStaticWave);
    StartWaves();
    bossesSpawned = 0;
    // Must follow the reset of bossesSpawned, because the skipping starts from that index.
    TryToSkipNextBoss();
    bossWavesDelayMultiplier = 1;
    bossDeadAtPoints = 0;
    bossInDaHause = false;
    SetTopPanel(false);
    inGameWavesActive = true;
}

void WavesManager::StartWaves() {
    const int level = Level();
    // The old value of firstWavePower is the fallback when the level table has no entry.
    firstWavePower = AtLevel(firstWavePowerByLevel, level, firstWavePower);
    const SFWNBL* start = AtWorld(startFromWaveNumberByWorld, ListWorld());
    // One less than the starting wave, because SpawnGroup raises the number before using it. A
    // start at wave 3 stores 2 here, and the first group is wave 3.
    currentWave = (start ? AtLevel(start->startFromWaveNumberByLevel, level, 0) : 0) - 1;
    maxCurrentWavePower_ = firstWavePower;
    CancelInvoke(kSpawnGroup);
    Invoke(kSpawnGroup, &WavesManager::SpawnGroup, kFirstStepDelay);
}

void WavesManager::SpawnGroup() {
    PruneSpawns();
    // Leaving here schedules no further group; the chain then stays stopped until StartWaves
    // begins a new one.
    if (zombiesSpawns.empty()) return;
    const int n = ++currentWave;
    // With firstWavePower 10, scale1 2 and scale2 1, wave 3 has a base of 10 * 8 + 3 = 83, and the
    // draw makes that a budget between 83 and 166.
    const float base =
        firstWavePower * std::pow(scale1, static_cast<float>(n)) + scale2 * static_cast<float>(n);
    maxCurrentWavePower_ = base * engine::Random::Range(kGroupPowerMin, kGroupPowerMax);
    // The result is not needed: a group that finds no point is dropped, its wave number stays
    // used, and the next one comes on schedule.
    FindBestSpawnAndDoIt(false);
    const float delay = AtLevel(spawnDelayByLevel, Level(), kDefaultGroupDelay);
    // A delay of 5 seconds becomes 10 while a boss with multiplier 2 lives. The factor is read
    // when the call is scheduled, so a boss arriving or dying changes the interval after the
    // pending one.
    Invoke(kSpawnGroup, &WavesManager::SpawnGroup, delay * bossWavesDelayMultiplier);
}

// Sorts zombiesSpawns itself, not a copy, so the registered order changes with each call. It then
// looks for the nearest usable point beyond minDistance and draws among that point and the two
// after it.
bool WavesManager::FindBestSpawnAndDoIt(bool onlyBoss) {
    PruneSpawns();
    // Without a centre, distances are measured from the world origin.
    const Vector3 centre = cameraTarget ? cameraTarget->position() : Vector3{};
    const std::size_t n = zombiesSpawns.size();
    std::vector<float> distance(n);
    for (std::size_t i = 0; i < n; ++i)
        distance[i] = Vector3::Distance(zombiesSpawns[i]->transform().position(), centre);
    // Exchange sort: a later entry strictly nearer swaps in. Ties keep this sort's own order, which
    // decides between equally far points.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (distance[j] < distance[i]) {
                // Both lists swap together, so that index i means the same point in each; the
                // search below relies on it.
                std::swap(distance[i], distance[j]);
                std::swap(zombiesSpawns[i], zombiesSpawns[j]);
            }
    // The draw needs three neighbouring entries, so fewer than three points always fail, even when
    // one of them would qualify.
    if (n < static_cast<std::size_t>(kNearestCandidates)) return false;

    const int level = Level();
    const int world = CurrentWorld();
    // Looks only at the kind of point, the level and the world; distance is tested separately, for
    // the first candidate.
    const auto usable = [&](std::size_t k) {
        const ZombiesSpawn& point = *zombiesSpawns[k];
        return !point.isIdleSpawn && point.IsUsable(level, world);
    };
    std::size_t first = n;
    // The bound keeps first + 2 inside the list: with 5 points, i runs from 0 to 2. As the list is
    // sorted, the two entries after the first are at least as far away and need no distance test.
    for (std::size_t i = 0; i + kNearestCandidates <= n; ++i)
        if (usable(i) && distance[i] > minDistance) {
            first = i;
            break;
        }
    if (first == n) return false;

    std::size_t chosen = 0;
    do {
        // An unusable neighbour is drawn again. The loop can end because the entry at first is
        // known to be usable. With first 2 the draw picks 2, 3 or 4.
        chosen = first + static_cast<std::size_t>(engine::Random::Range(0, kNearestCandidates));
    } while (!usable(chosen));

    ZombiesSpawn& point = *zombiesSpawns[chosen];
    if (!onlyBoss) {
        point.Spawn();
    } else {
        const Vector3 at = point.transform().position() + Jitter();
        // The index is handed over now, because TrySpawnBoss raises bossesSpawned right after this
        // returns, while the routine is still waiting.
        StartCoroutine(kDelayedBossSpawn, DelayedBossSpawn(at, bossesSpawned));
    }
    return true;
}

// --- bosses ---------------------------------------------------------------------------------------

int WavesManager::GetNextBossTargetPoints() const {
    const Bosses* list = CurrentBosses();
    // Both ends of the index are checked, since bossesSpawned equals the list size once the last
    // boss has been sent or skipped.
    if (!list || bossesSpawned < 0 || bossesSpawned >= static_cast<int>(list->bosses.size())) return 0;
    return list->bosses[static_cast<std::size_t>(bossesSpawned)].pointsToGo +
           AtLevel(list->startPointsToGoByLevel, Level(), 0);
}

// Sends the next boss once enough points are gathered. One boss at a time: while bossInDaHause is
// set nothing happens, and BossDead must clear it first.
void WavesManager::TrySpawnBoss() {
    const Bosses* list = CurrentBosses();
    GameManager* game = GameManager::instance;
    if (bossInDaHause || !list || !game || bossesSpawned >= static_cast<int>(list->bosses.size())) return;
    const int threshold = GetNextBossTargetPoints();
    // Points count from the last boss death. With 500 points now, 300 at that death and a
    // threshold of 150, the gain of 200 is enough. During the tutorial no boss comes at any score.
    if (game->Points - static_cast<float>(bossDeadAtPoints) < static_cast<float>(threshold) ||
        game->isTutorialNow)
        return;

    // Without this step an entry with no template would hold up the bosses behind it. The points
    // stay uncounted against the next boss, which is tested at the next call.
    if (!list->bosses[static_cast<std::size_t>(bossesSpawned)].bossTemplate) {
        // Named at start-up already; the schedule moves on to the next boss.
        ++bossesSpawned;
        TryToSkipNextBoss();
        return;
    }

    Vector3 spot;
    bool placed = false;
    // Open ground is preferred; an entry point is used only when the placement manager is absent
    // or finds no spot.
    if (BossSpawnManager* placement = BossSpawnManager::instance;
        placement && placement->GetSpawnPosition(spot)) {
        StartCoroutine(kDelayedBossSpawn, DelayedBossSpawn(spot, bossesSpawned));
        placed = true;
    } else {
        placed = FindBestSpawnAndDoIt(true);
    }
    // Counting a boss that never came would leave bossInDaHause set with nobody to clear it, and no
    // boss would come for the rest of the match: keep the bookkeeping and try again at the next kill.
    if (!placed) {
        // The flag limits the warning to one for a run of failed tries; the next success clears
        // it, so a later run is reported again.
        if (!bossPlaceMissing_)
            engine::Log::Warning("TrySpawnBoss: no place for boss " + std::to_string(bossesSpawned) +
                                 "; trying again at the next kill");
        bossPlaceMissing_ = true;
        return;
    }
    bossPlaceMissing_ = false;

    bossWavesDelayMultiplier = bossDelayMultiplier;
    // The index moves on when the boss is sent, not when it dies, so from here on
    // GetNextBossTargetPoints speaks of the following boss.
    ++bossesSpawned;
    TryToSkipNextBoss();
    bossInDaHause = true;
    SetTopPanel(true);
}

// Shows the arrival effect at once and creates the boss after the delay. The position and index
// are the routine's own values, so changes to bossesSpawned during the wait do not touch them.
engine::Routine WavesManager::DelayedBossSpawn(Vector3 position, int currentBossCount) {
    if (BossSpawnManager* placement = BossSpawnManager::instance) placement->SpawnFx(position);
    co_await engine::WaitForSeconds{kBossArrivalDelay};
    // The list is fetched after the wait, so the index is checked against the list in force at
    // that moment.
    const Bosses* list = CurrentBosses();
    const BossZombie* original =
        list && currentBossCount >= 0 && currentBossCount < static_cast<int>(list->bosses.size())
            ? list->bosses[static_cast<std::size_t>(currentBossCount)].bossTemplate.get()
            : nullptr;
    if (!original) {
        engine::Log::Error("DelayedBossSpawn: no boss " + std::to_string(currentBossCount) + " in world " +
                           std::to_string(ListWorld()));
        co_return;
    }
    engine::Instantiate(original->gameObject(), position, engine::Quaternion::identity(),
                        TransformParentManager::Zombies());
}

void WavesManager::BossDead() {
    bossInDaHause = false;
    bossWavesDelayMultiplier = 1;
    const float points = engine::InstanceOr(GameManager::instance, &GameManager::Points, 0.0f);
    // The fraction is dropped: 250.9 points are kept as 250. The next threshold is measured from
    // this value.
    bossDeadAtPoints = static_cast<int>(points);
    SetTopPanel(false);
}

// Looks up the kill record with the next boss's name; the first match decides. Without a list, a
// template or a record the answer is false, and the boss is not skipped.
bool WavesManager::IsNextBossSkipped() const {
    const Bosses* list = CurrentBosses();
    if (!list || bossesSpawned < 0 || bossesSpawned >= static_cast<int>(list->bosses.size())) return false;
    const BossZombie* next = list->bosses[static_cast<std::size_t>(bossesSpawned)].bossTemplate.get();
    if (!next || !DataLoader::playerData.killedBosses) return false;
    for (const auto& record : *DataLoader::playerData.killedBosses) {
        if (!record || record->name != next->myNameIs) continue;
        constexpr auto& stages = StaticConstants::bossStages;
        constexpr int last = static_cast<int>(stages.size());
        // With three stages, for example, a boss is skipped at rewardedStage 3, or at
        // rewardedStage 2 once its count reaches the last entry of the stages. At rewardedStage 1
        // it still comes, however high the count.
        return record->rewardedStage >= last ||
               (record->rewardedStage == last - 1 && record->count >= stages[stages.size() - 1]);
    }
    return false;
}

// Moves past a whole run of finished bosses. If the rest of the list is finished, the index ends
// at the list size and TrySpawnBoss sends nobody more. An entry without a template stops the run,
// as it does not count as skipped.
void WavesManager::TryToSkipNextBoss() {
    const Bosses* list = CurrentBosses();
    if (!list) return;
    while (bossesSpawned < static_cast<int>(list->bosses.size()) && IsNextBossSkipped()) ++bossesSpawned;
}

// --- daily boss, tutorial, stop -------------------------------------------------------------------

void WavesManager::SpawnDailyBoss() {
    // Comes before the search, so the background waves end even when no daily boss is found.
    CancelInvoke(kSpawnStaticWave);
    const BossZombie* daily = nullptr;
    if (const Bosses* list = CurrentBosses())
        for (const Boss& boss : list->bosses)
            if (const BossZombie* t = boss.bossTemplate.get(); t && t->gameObject().name == kDailyBossName) {
                daily = t;
                break;
            }
    if (!daily) {
        // Returning here also leaves out StartWaves, so no play groups are started without the
        // boss.
        engine::Log::Error("SpawnDailyBoss: no boss named " + std::string(kDailyBossName) +
                           " in the boss lists");
        return;
    }

    Vector3 at = transform().position();
    if (const engine::Transform* point = dailyBossSpawnPoint.get())
        at = point->position();
    else
        engine::Log::Error("SpawnDailyBoss: no dailyBossSpawnPoint; the boss comes at the director");
    // Created directly, without the arrival effect or the wait of DelayedBossSpawn, and with the
    // rotation of its template.
    engine::Instantiate(daily->gameObject(), at, daily->transform().rotation());

    StartWaves();
    bossDeadAtPoints = 0;
    bossesSpawned = 0;
    // This boss does not stretch the group interval: the multiplier stays 1, unlike after
    // TrySpawnBoss.
    bossWavesDelayMultiplier = 1;
    bossInDaHause = false;
    SetTopPanel(false);
}

void WavesManager::SpawnTutorialWave(float wavePower, int /*waveNumber*/) {
    currentWave = 0;
    // Set before the search, because the point is told to spawn inside the loop.
    maxCurrentWavePower_ = wavePower;
    // Takes the first match in the current order of the list. Points with a world number of 0 or
    // less serve the tutorial; empty references are passed over.
    for (const engine::Ref<ZombiesSpawn>& ref : zombiesSpawns)
        if (ZombiesSpawn* point = ref.get(); point && point->worldNumber <= 0) {
            point->Spawn();
            return;
        }
    engine::Log::Warning("SpawnTutorialWave: no tutorial entry point");
}

void WavesManager::StopIt() {
    CancelInvoke(kSpawnStaticWave);
    // SpawnGroup schedules its own successor, so cancelling the pending call ends the whole chain.
    CancelInvoke(kSpawnGroup);
    // A boss still on its way would land in whatever mode follows.
    StopCoroutine(kDelayedBossSpawn);
    inGameWavesActive = false;
}

void WavesManager::Reset() {
    // Until points register again, SpawnGroup finds an empty list and stops; pending calls are not
    // cancelled here, that is the work of StopIt.
    zombiesSpawns.clear();
}
