// GameManager: the game mode controller of the main scene. It owns the current mode, the live lists
// of survivors and zombies, the match points and the match clock; it loads the world and arena scenes
// on top of the main scene, places the start squad and performs every mode transition:
//
//   (creation) -> Idle, or GamePlay with isTutorialNow on the very first run
//   Idle -> GamePlay (Go), DailyBoss (GoDailyBoss), Arena (GoArena -> StartArena -> ArenaReadyToStart)
//   GamePlay / Arena / DailyBoss -> match over in the same mode (GameOver, WinArena, DailyBossComplete)
//   any -> Idle (Reset; from Arena by reloading the world first)
//
// One instance, reached through `instance`. Scenes are named "World" + n and "Arena" + n and always
// loaded additively; callbacks after a load run once it is done and half a second has passed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/MatchSession.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Signal.h"
#include "flow/GameModes.h"

namespace engine {
class ParticleSystem;
}
class SurvivorHuman;
class ZombieHuman;
class StartPoint;
class CameraTarget;

class GameManager : public MatchSession {
public:
    static inline GameManager* instance = nullptr;

    // Names of the calls this controller schedules by name.
    static constexpr std::string_view kIncreaseGameTime = "IncreaseGameTime";
    // Name of the routine waiting for a scene load; a newer load stops the older wait.
    static constexpr std::string_view kWaitForScene = "WaitForScene";
    static constexpr std::string_view kArenaReadyToStart = "ArenaReadyToStart";
    // The loading screen reports the arena ready once it has faded out; without one on screen the
    // arena starts this long after its scene is in.
    static constexpr float kArenaReadyFallback = 2.0f;
    // Scene names: the number follows in decimal.
    static constexpr std::string_view kWorldScenePrefix = "World";
    static constexpr std::string_view kArenaScenePrefix = "Arena";
    static constexpr std::string_view kBossTag = "ZombieBoss";
    static constexpr const char* kNoStartPlace = "Compatible places for SpawnStartSquad Not Found!";

    // --- mode and match state ---
    GameModes currentGameMode = GameModes::Idle;
    float allHeroPowers = 0;   // summed hero power of every kind, open or not (CalculateAllHeroPowers)
    float Points = 0;          // summed power of the zombies killed in this match
    int newSurvivorsLeft = 0;  // cages on the map not yet opened
    int inGameTime = 0;        // seconds since the match started
    bool isTutorialNow = false;
    bool squadSpawned = true;     // cleared by every end of a match and by Reset
    bool GoToFinishLine = false;  // the arena car heads for the finish
    bool arenaMatchOver = false;  // the ranked match under way was won or lost; set until the next one
    bool arenaMatchWon = false;   // ... and it was won
    // The match under way was booked (lost, won or given up); set until the next one starts. A give-up
    // leaves survivors standing, and their later deaths must not book the same match again.
    bool matchOver = false;

    // --- live fighters: each joins before its first tick, leaves through Decrease* ---
    std::vector<engine::Ref<SurvivorHuman>> survivors;
    std::vector<engine::Ref<ZombieHuman>> zombies;

    // --- worlds and arenas ---
    int currentWorldNumber = 1;  // 0 during the daily boss
    int currentArenaNumber = 1;
    std::vector<int> bossKillsForOpenWorld;             // entry n-1: boss kills that open world n
    std::vector<std::string> worldNames;                // localisation keys of the world titles
    std::shared_ptr<engine::AsyncOperation> operation;  // the scene load in progress

    // --- squad placement ---
    std::vector<engine::Ref<StartPoint>> startPoints;   // every start marker of the loaded scenes
    engine::Ref<StartPoint> startPoint;                 // the marker the squad stands on
    engine::Ref<engine::Transform> tutorialStartPoint;  // first marker with worldNumber <= 0
    engine::Ref<engine::GameObject> protectDome;        // shown around the idle squad
    engine::Ref<CameraTarget> cameraTarget;

    // --- templates used by the battle (content) ---
    engine::Ref<engine::GameObject> floatingTextTemplate;
    engine::Ref<engine::GameObject> healingFxTemplate;
    engine::Ref<engine::GameObject> survivorHitFxTemplate;
    engine::Ref<engine::GameObject> zombieHitFxTemplate;
    engine::Ref<engine::GameObject> zombieBloodTemplate;
    engine::Ref<engine::GameObject> rareGlowTemplate;
    engine::Ref<engine::GameObject> buffFxTemplate;
    engine::Ref<engine::GameObject> landingFxTemplate;
    engine::Ref<engine::GameObject> zombieTrailTemplate;
    engine::Ref<engine::GameObject> protestFxTemplate;
    engine::Ref<engine::GameObject> zombieSpawnFxTemplate;
    engine::Ref<engine::GameObject> killAllFxTemplate;
    engine::Ref<engine::GameObject> bossDeathFxTemplate;
    engine::Ref<engine::GameObject> inGameUpgrade;  // hero upgrade effect during a match
    engine::Ref<engine::ParticleSystem> killAllFx;  // made from killAllFxTemplate on first use

    // --- lifecycle ---
    void Awake() override;      // BecomeInstance, picks Idle or the tutorial, finds the camera target
    void Start() override;      // loads the current world, then OpenGame
    void OnDestroy() override;  // ends its subscriptions (`instance` is let go of after it)
    // Becomes `instance`, the match the data holder reads, and subscribes to the economy's
    // announcements. Awake runs it; a test or bench that keeps the controller's object inactive (so
    // it loads no world) calls it itself.
    void BecomeInstance();
    void Fields(engine::FieldVisitor& v) override;

    // --- mode transitions (main menu, pause menu, car, loading screen, tutorial) ---
    void Go();                    // start a normal run from the menu
    void GoDailyBoss();           // respawn at the world-0 marker and fight the daily boss
    void GoArena();               // swap the world for an arena scene; StartArena follows its load
    void StartArena();            // scene callback: squad placed, tallies reset
    void ArenaReadyToStart();     // the loading screen has faded out in Arena mode
    void GameOver(bool isPuase);  // last survivor dead (false) or quit from the pause menu (true)
    void WinArena();              // the car reached the finish
    void DailyBossComplete();     // the last zombie of the daily boss fight died
    void Reset();                 // back to the idle world

    // --- worlds ---
    void RefreshCurrentWorldNumber();
    bool IsWorldOpen(int worldNumber) const;
    // +1 / -1 from the world arrows: 0 once the change is under way, else the boss kills still missing.
    int ChangeWorld(int direction);
    int GetWorldsCount() const { return static_cast<int>(bossKillsForOpenWorld.size()); }

    // --- play ---
    void SpawnStartSquad();
    void CalculateAllHeroPowers();
    void IncreaseGameTime() { ++inGameTime; }
    void DecreaseSurvivor(SurvivorHuman& survivor);  // a survivor died
    void DecreaseZombie(ZombieHuman& zombie);        // a zombie died
    // A parachute went without bringing its survivor into the squad: ends the match if it was the
    // last hope of an empty squad.
    void ParashuteGone();
    bool ParashuteDescending() const;  // a live parachute is still coming down with a survivor
    void KillAll();                    // the kill-all booster: every zombie but bosses
    void DeleteAllInactiveZombies();
    bool IsTutorialCompleted() const;
    // A world or arena scene is loading, or its load's callback has not run yet; play cannot start.
    bool SceneSwapPending() const { return sceneSwapPending_; }

    // --- the match as the data holder reads it ---
    float MatchPoints() const override { return Points; }
    int MatchSeconds() const override { return inGameTime; }
    bool IsTutorialMatch() const override { return isTutorialNow; }
    bool IsArenaMatch() const override { return currentGameMode == GameModes::Arena; }

private:
    using SceneCallback = void (GameManager::*)();

    // Waits until `operation` is done and half a second more, then collects the start markers, runs
    // `callback` and ends the loading screen.
    engine::Routine WaitForScene(SceneCallback callback);
    void LoadSceneThen(std::string sceneName, SceneCallback callback);
    void SwapScene(const std::string& from, std::string to, SceneCallback callback);
    bool SceneLoadInProgress() const;
    void RefreshStartPoints();
    void OpenGame() { SpawnStartSquad(); }

    void StartMatchClock();
    void StopMatchClock();
    void StopSpawners();  // cage drops and waves stop, coins and money boxes are removed
    // The end of a ranked match: the car's stops and every entry point stop spawning, the car
    // stops driving and its gun and kill zone go off.
    void StopArenaBattle();
    void DestroySurvivors();  // every live survivor, and the list
    void DestroyZombies();    // every live zombie, and the list
    int BossKills() const;
    void SetDomeShown(bool shown);
    void PlayKillAllFx();

    // What the economy announces: a hero opened sends the world back to idle, a money box shows its
    // coins in a floating text, an upgrade plays its effect on the refreshed survivor.
    void SubscribeToEconomy();
    void ShowMoneyBoxCoins(engine::Vector3 position, float coins);
    void PlayUpgradeEffect(engine::Transform* parent);
    engine::Connection heroOpened_;
    engine::Connection moneyBoxPicked_;
    engine::Connection heroUpgraded_;
    bool arenaReady_ = false;  // ArenaReadyToStart ran for the ranked match under way
    bool sceneSwapPending_ = false;
};
