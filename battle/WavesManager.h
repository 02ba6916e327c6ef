// The wave director: how many zombies come, of which kind, where and when, and when a boss comes.
//
// It owns the zombie table, the per-world boss lists and the balance curves, and runs four schedules,
// all as calls by name on this component:
//   Idle      SpawnStaticWave every staticSpawnDelay: small waves sized by the squad's power
//   GamePlay  SpawnGroup every spawnDelayByLevel[level] (x bossDelayMultiplier while a boss lives),
//             the budget growing with the wave number; bosses at point thresholds (TrySpawnBoss)
//   DailyBoss the daily boss plus play groups until it dies
//   tutorial  one wave from the tutorial entry point
// It never creates ordinary zombies itself: it sets a budget and asks an entry point to spend it.
// Bosses it places itself, on open visible ground (BossSpawnManager) or next to an entry point.
//
// Arrays "by level" are indexed with the player's level (entry 0 unused; a level past the end reads
// the last entry), arrays "by world" with the world number minus 1. The daily boss is fought on the
// tutorial area with the world number 0: its boss comes from `dailyBosses` (the loaded world's list
// when that is empty), its waves start as in the world whose map is loaded.
//
// One instance, reached through `instance` (set in Awake). The game mode controller starts and stops
// it; entry points register themselves before their first tick and are forgotten on Reset.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "battle/ZombieRank.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Transform;
}
class BossZombie;
class ZombiesSpawn;

// Per world: the wave number a match starts from, by player level.
struct SFWNBL {
    std::vector<int> startFromWaveNumberByLevel;
    void Fields(engine::FieldVisitor& v);
};

struct Boss {
    engine::Ref<BossZombie> bossTemplate;
    int pointsToGo = 0;  // match points needed after the previous boss died (or the match started)
    int reward = 0;      // the boss's base bounty on the wanted list
    void Fields(engine::FieldVisitor& v);
};

// Per world: its bosses in order of appearance.
struct Bosses {
    std::vector<Boss> bosses;
    std::vector<int> startPointsToGoByLevel;  // added to every threshold, by player level
    std::int64_t allBossesReward = 0;         // paid once for killing every boss of the world
    void Fields(engine::FieldVisitor& v);
};

class WavesManager : public engine::Component {
public:
    static inline WavesManager* instance = nullptr;
    static inline bool inGameWavesActive = false;  // play waves running; cleared on creation and StopIt

    // Names of the calls and routines scheduled by name.
    static constexpr std::string_view kSpawnGroup = "SpawnGroup";
    static constexpr std::string_view kSpawnStaticWave = "SpawnStaticWave";
    static constexpr std::string_view kDelayedBossSpawn = "DelayedBossSpawn";
    // The daily boss is the boss whose template object carries this name.
    static constexpr std::string_view kDailyBossName = "Boss1";
    // A dropped boss lands this long after its arrival effect starts.
    static constexpr float kBossArrivalDelay = 0.5f;

    // --- entry points ---
    std::vector<engine::Ref<ZombiesSpawn>> zombiesSpawns;  // registered non-idle points; sorted by distance
    engine::Ref<engine::Transform> cameraTarget;           // squad centre; distances are measured from it
    float minDistance = 20;                                // a group enters only farther than this

    // --- zombie table ---
    std::vector<ZombieRank> zombies;  // one entry per rank
    std::vector<int> chances;         // weight of each rank
    int maxCountZombies = 40;         // cap on live zombies for director-driven spawns
    float spawnSmooth = 0.1f;         // seconds between two zombies of one spawn process

    // --- wave curves ---
    std::vector<float> spawnDelayByLevel;      // seconds between play groups
    std::vector<float> firstWavePowerByLevel;  // base power of wave 0
    std::vector<SFWNBL> startFromWaveNumberByWorld;
    float firstWavePower = 10;   // of the current match
    float scale1 = 1;            // budget of wave n: firstWavePower * scale1^n + scale2 * n,
    float scale2 = 1;            // times a draw in [1, 2]
    float staticSpawnDelay = 5;  // seconds between background waves

    // --- bosses ---
    std::vector<Bosses> bossesByWorld;
    float bossDelayMultiplier = 2;  // group interval factor while a boss lives
    Bosses dailyBosses;             // the boss list of the daily boss mode (world 0)
    engine::Ref<engine::Transform> dailyBossSpawnPoint;

    // --- match state ---
    int bossesSpawned = 0;               // index of the next boss in the current world's list
    float bossWavesDelayMultiplier = 1;  // 1, or bossDelayMultiplier while a boss lives
    int bossDeadAtPoints = 0;            // match points (truncated) at the last boss death
    bool bossInDaHause = false;          // a boss is alive
    int currentWave = -1;                // number of the last play group

    // The budget of the next spawn.
    float maxCurrentWavePower() const { return maxCurrentWavePower_; }

    // --- lifecycle ---
    void Awake() override;  // becomes `instance`, clears inGameWavesActive, checks the table
    void Start() override;  // finds the squad centre when the scene did not set it
    void Fields(engine::FieldVisitor& v) override;

    // --- schedules (game mode controller, main menu, tutorial) ---
    void StartIdle();       // after the idle squad is placed: background waves from 1 s on
    void StartGame();       // play start: groups from 1 s on and the boss schedule
    void SpawnDailyBoss();  // daily boss mode: the boss and play groups
    // Tutorial: one spawn of `wavePower` from the first tutorial entry point (waveNumber is unused).
    void SpawnTutorialWave(float wavePower, int waveNumber);
    void StopIt();  // cancels every schedule and a boss still on its way; clears inGameWavesActive
    void Reset();   // world or arena swapped: forget the registered entry points

    // --- scheduled steps, called by name ---
    void SpawnStaticWave();
    void SpawnGroup();
    // Sorts the entry points by distance and spends the budget at one of the three nearest usable
    // ones beyond minDistance, or drops the next boss there. False when no point qualified.
    bool FindBestSpawnAndDoIt(bool onlyBoss);

    // --- bosses ---
    void TrySpawnBoss();                  // after every zombie death in GamePlay
    int GetNextBossTargetPoints() const;  // threshold of the next boss; 0 once all are spent
    void BossDead();                      // a boss died in GamePlay
    bool IsNextBossSkipped() const;       // its last bounty stage is claimed or earned
    void TryToSkipNextBoss();
    engine::Routine DelayedBossSpawn(engine::Vector3 position, int currentBossCount);

private:
    // Logs what the content got wrong, naming the rank, entry or boss; pads missing rank weights.
    void CheckContent();
    int Level() const;
    // The world whose by-world arrays serve: the current one, or during the daily boss (world 0) the
    // world whose map is loaded.
    int ListWorld() const;
    // The current world's boss list; in the daily boss mode dailyBosses.
    const Bosses* CurrentBosses() const;
    void StartWaves();  // wave numbering and budget of a new match; first group in 1 s
    void SetTopPanel(bool bossAlive) const;
    void PruneSpawns();  // drops entry points whose objects are gone

    float maxCurrentWavePower_ = 0;
    bool bossPlaceMissing_ = false;  // the due boss found no place; logged once until one is found
};
