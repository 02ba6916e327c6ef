/*
 * Runs the matches and swaps the world and arena scenes around them. The current mode decides what
 * a death, a reset or a spawn does, and the repeating kIncreaseGameTime call doubles as the sign
 * that a match is under way. Scenes load through LoadSceneThen, whose coroutine gathers the start
 * points before it runs the callback that spawns or resets. DecreaseSurvivor and DecreaseZombie
 * take the dead off the live lists and can end the match when a list runs empty. Reset leads back
 * to Idle; from an arena it takes two passes, with a scene swap between them.
 */
#include "flow/GameManager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "battle/CameraTarget.h"
#include "battle/CarControll.h"
#include "battle/CarPointer.h"
#include "battle/CarTargetPoint.h"
#include "battle/FloatingText.h"
#include "battle/FuelPointer.h"
#include "battle/MoneyBoxManager.h"
#include "battle/MoneyCoinManager.h"
#include "battle/NewSurvivor.h"
#include "battle/Parashute.h"
#include "battle/SpawnManager.h"
#include "battle/StartPoint.h"
#include "battle/SurvivorHuman.h"
#include "battle/UIStreak.h"
#include "battle/WavesManager.h"
#include "battle/ZombieHuman.h"
#include "battle/ZombiesSpawn.h"
#include "data/ArenaLeague.h"
#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "data/StaticConstants.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/ArenaWaves.h"
#include "flow/TransformParentManager.h"
#include "services/AnalyticsManager.h"

VEXLINGS_COMPONENT(GameManager);

namespace {

constexpr float kSceneSettleSeconds = 0.5f;  // callbacks wait this long after a scene load is done
constexpr float kSquadScatter = 0.5f;        // start squad members stand up to this far off the marker
constexpr float kKillAllOverkill = 10.0f;    // kill-all damage beyond a zombie's full health

std::string SceneName(std::string_view prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}

void ShowLoading(bool state) {
    if (GameGui* gui = DataLoader::gui.get()) gui->Loading(state);
}

int PlayerLevel() {
    const DataLoader* loader = DataLoader::Instance();
    // Without a loader the player counts as level 1, so only start points open at that level are
    // offered.
    return loader ? loader->GetCurrentPlayerLevel() : 1;
}

void ResetLocalInfo() {
    if (DataLoader* loader = DataLoader::Instance()) loader->ResetLocalInfo();
}

void SaveEndMatchInfo() {
    if (DataLoader* loader = DataLoader::Instance()) loader->SaveEndMatchInfo();
}

void ResetStreak() {
    engine::IfInstance(UIStreak::instance, &UIStreak::ResetStreak);
}

// Shortest text that reads back to the same float, as amounts are shown ("500", "1234.5").
std::string PlainNumber(float value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating null, so the string is built from the range it filled.
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------------------------

void GameManager::Fields(engine::FieldVisitor& v) {
    v.Field("bossKillsForOpenWorld", bossKillsForOpenWorld);
    v.Field("worldNames", worldNames);
    v.Field("protectDome", protectDome);
    v.Field("cameraTarget", cameraTarget);
    v.Field("floatingTextTemplate", floatingTextTemplate);
    v.Field("healingFxTemplate", healingFxTemplate);
    v.Field("survivorHitFxTemplate", survivorHitFxTemplate);
    v.Field("zombieHitFxTemplate", zombieHitFxTemplate);
    v.Field("zombieBloodTemplate", zombieBloodTemplate);
    v.Field("rareGlowTemplate", rareGlowTemplate);
    v.Field("buffFxTemplate", buffFxTemplate);
    v.Field("landingFxTemplate", landingFxTemplate);
    v.Field("zombieTrailTemplate", zombieTrailTemplate);
    v.Field("protestFxTemplate", protestFxTemplate);
    v.Field("zombieSpawnFxTemplate", zombieSpawnFxTemplate);
    v.Field("killAllFxTemplate", killAllFxTemplate);
    v.Field("bossDeathFxTemplate", bossDeathFxTemplate);
    v.Field("inGameUpgrade", inGameUpgrade);
}

void GameManager::Awake() {
    BecomeInstance();
    // Only the presence of the key counts, not its value: GameOver stores 0 under it when the
    // tutorial ends.
    if (engine::PlayerPrefs::HasKey(StaticConstants::TutorialCompleted)) {
        currentGameMode = GameModes::Idle;
    } else {
        // The tutorial is a match from the start: its clock already runs while Start loads the
        // world.
        isTutorialNow = true;
        currentGameMode = GameModes::GamePlay;
        StartMatchClock();
    }
    if (!cameraTarget) cameraTarget = engine::FindObjectOfType<CameraTarget>(true);
}

void GameManager::Start() {
    // The scene name below is built from this number, so it has to be settled first.
    RefreshCurrentWorldNumber();
    LoadSceneThen(SceneName(kWorldScenePrefix, currentWorldNumber), &GameManager::OpenGame);
}

void GameManager::OnDestroy() {
    // The connected lambdas capture this manager, so the connections must not outlive it.
    heroOpened_.Reset();
    moneyBoxPicked_.Reset();
    heroUpgraded_.Reset();
}

// --- scene loading --------------------------------------------------------------------------------

// Every swap of the loaded scene goes the same way: the old scene is unloaded, the spawners
// forget it, and the new one loads with its callback.
void GameManager::SwapScene(const std::string& from, std::string to, SceneCallback callback) {
    // Nothing waits for the unload; only the load that LoadSceneThen stores in `operation` is
    // waited for.
    engine::SceneManager::UnloadSceneAsync(from);
    engine::IfInstance(SpawnManager::instance, &SpawnManager::Reset);
    engine::IfInstance(WavesManager::instance, &WavesManager::Reset);
    LoadSceneThen(std::move(to), callback);
}

void GameManager::LoadSceneThen(std::string sceneName, SceneCallback callback) {
    operation = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    // A newer load supersedes a wait still running: only the latest callback may fire.
    StopCoroutine(kWaitForScene);
    // Stays set through the settle delay until just before the callback, so it covers more than
    // SceneLoadInProgress, which turns false as soon as the load is done. Go relies on the longer
    // span.
    sceneSwapPending_ = true;
    StartCoroutine(kWaitForScene, WaitForScene(callback));
}

engine::Routine GameManager::WaitForScene(SceneCallback callback) {
    while (operation && !operation->isDone()) co_await engine::NextFrame{};
    co_await engine::WaitForSeconds{kSceneSettleSeconds};
    // The callbacks Reset and StartArena spawn the squad at these points, so the list must be that
    // of the new scene by then. The flag is cleared before the callback, so a callback that starts
    // another load keeps the flag that load sets.
    RefreshStartPoints();
    sceneSwapPending_ = false;
    (this->*callback)();
    ShowLoading(false);
}

bool GameManager::SceneLoadInProgress() const {
    return operation && !operation->isDone();
}

void GameManager::RefreshStartPoints() {
    startPoints.clear();
    tutorialStartPoint.Reset();
    for (StartPoint* point : engine::FindObjectsOfType<StartPoint>()) {
        startPoints.emplace_back(point);
        // The first point with a world number of 0 or less becomes the tutorial's place. It stays
        // in startPoints as well, where a point numbered 0 serves the daily boss, which plays as
        // world 0.
        if (!tutorialStartPoint && point->worldNumber <= 0) tutorialStartPoint = &point->transform();
    }
}

// --- worlds ---------------------------------------------------------------------------------------

void GameManager::RefreshCurrentWorldNumber() {
    const int stored = engine::PlayerPrefs::GetInt(StaticConstants::currentWorld, 1);
    // A stored world that is locked or out of range falls back to world 1. The stored value itself
    // is left alone.
    currentWorldNumber = IsWorldOpen(stored) ? stored : 1;
}

int GameManager::BossKills() const {
    return DataLoader::playerData.GetZombieByType(ZombieType::BOSS).totalTimesKilled;
}

bool GameManager::IsWorldOpen(int worldNumber) const {
    // Worlds count from 1; anything else (a damaged "CurrentWorld") is no world at all.
    if (worldNumber < 1 || worldNumber > GetWorldsCount()) return false;
    // The thresholds are indexed from 0, so world 3 opens once the boss kills reach
    // bossKillsForOpenWorld[2].
    return BossKills() >= bossKillsForOpenWorld[worldNumber - 1];
}

// Returns how many boss kills are still missing for a locked world: with 7 kills and a threshold
// of 10 it returns 3. It returns 0 both when the swap starts and when it is refused, because there
// is no such world or a scene is loading, so 0 alone does not prove a change.
int GameManager::ChangeWorld(int direction) {
    const int target = currentWorldNumber + direction;
    if (target < 1 || target > GetWorldsCount()) {
        engine::Log::Warning("ChangeWorld: there is no world " + std::to_string(target));
        return 0;
    }
    if (!IsWorldOpen(target)) return bossKillsForOpenWorld[target - 1] - BossKills();
    // Swapping again before the last swap has loaded would leave two worlds on top of each other.
    if (SceneLoadInProgress()) {
        engine::Log::Warning("ChangeWorld: a scene is still loading");
        return 0;
    }

    ShowLoading(true);
    // The old scene's name is taken before currentWorldNumber changes. The new number must be in
    // place before the load ends, because Reset picks the start point by it.
    const std::string from = SceneName(kWorldScenePrefix, currentWorldNumber);
    currentWorldNumber = target;
    SwapScene(from, SceneName(kWorldScenePrefix, target), &GameManager::Reset);
    engine::PlayerPrefs::SetInt(StaticConstants::currentWorld, target);
    engine::PlayerPrefs::Save();
    return 0;
}

// --- mode transitions -----------------------------------------------------------------------------

void GameManager::Go() {
    // The swap's own reset would come right after and leave an Idle world with the match clock
    // running: a match that never ends.
    if (sceneSwapPending_) {
        engine::Log::Warning("Go: the world is still being swapped; play waits for it");
        return;
    }
    // Go spawns no squad: it plays on with the survivors already standing in the world and only
    // takes away the dome that SpawnStartSquad put up over them.
    SetDomeShown(false);
    currentGameMode = GameModes::GamePlay;
    if (WavesManager* waves = WavesManager::instance) {
        // Before the booster tutorial is done the waves wait for it (the main menu starts them).
        if (isTutorialNow || engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted))
            waves->StartGame();
        else
            waves->StopIt();
    }
    // Zeroed before the clock starts, since the clock's first tick is due without delay.
    inGameTime = 0;
    StartMatchClock();
    AnalyticsManager::LogEvent("GameStarted");
    engine::IfInstance(SpawnManager::instance, &SpawnManager::StartGame);
    engine::IfInstance(MoneyCoinManager::instance, &MoneyCoinManager::StartGame);
    engine::IfInstance(MoneyBoxManager::instance, &MoneyBoxManager::StartGame);
    ResetLocalInfo();
    CalculateAllHeroPowers();
    ResetStreak();
}

void GameManager::GoDailyBoss() {
    // World 0 must be set before Reset, whose squad spawn picks points with this number. The real
    // world number comes back when a later Reset finds the DailyBoss mode and reads it from the
    // preferences.
    currentWorldNumber = 0;
    Reset();
    // Reset shows the dome, sets the mode to Idle and stops the clock, so hiding the dome, setting
    // the mode and starting the clock all have to follow it.
    SetDomeShown(false);
    currentGameMode = GameModes::DailyBoss;
    engine::IfInstance(WavesManager::instance, &WavesManager::SpawnDailyBoss);
    inGameTime = 0;
    StartMatchClock();
    ResetLocalInfo();
}

void GameManager::GoArena() {
    currentGameMode = GameModes::Arena;
    // The camera target stays off during the swap; SpawnStartSquad moves it to the new squad and
    // turns it on again.
    if (CameraTarget* target = cameraTarget.get()) target->SetEnabled(false);
    GoToFinishLine = false;
    engine::IfInstance(WavesManager::instance, &WavesManager::StopIt);
    ShowLoading(true);

    DestroyZombies();
    DestroySurvivors();

    // A rating of 0 or less gets arena 1. Above that it is arena 1 or 2, as the upper bound of the
    // integer Range is excluded.
    currentArenaNumber = DataLoader::playerData.arenaRating <= 0 ? 1 : engine::Random::Range(1, 3);
    // currentWorldNumber is not touched here: Reset needs it to bring back the world the player
    // left.
    SwapScene(SceneName(kWorldScenePrefix, currentWorldNumber),
              SceneName(kArenaScenePrefix, currentArenaNumber), &GameManager::StartArena);
    // These flags still hold the result of the previous ranked match. They are cleared before
    // StartArena can run, since a leftover arenaReady_ would make ArenaReadyToStart return without
    // starting the clock.
    arenaMatchOver = false;
    arenaMatchWon = false;
    arenaReady_ = false;
    engine::IfInstance(ArenaLeague::current, &ArenaLeague::StartArenaGame);
}

void GameManager::StartArena() {
    // The arena's spawner comes with the arena scene, so its league limit can only be set once the
    // scene is in.
    if (ArenaWaves* spawner = ArenaWaves::current)
        spawner->zombiesLimiterWaveNumber = ArenaLeague::WaveNumber();
    SpawnStartSquad();
    // Has to follow SpawnStartSquad, which shows the dome outside the tutorial.
    SetDomeShown(false);
    Points = 0;
    newSurvivorsLeft = 0;
    AnalyticsManager::LogEvent("ArenaStarted", {{"ArenaNumber", std::to_string(currentArenaNumber)}});
    ResetLocalInfo();
    CalculateAllHeroPowers();
    ResetStreak();
    // The match clock and the arena timer start only in ArenaReadyToStart; this delayed call gets
    // them going if nothing else calls it sooner.
    Invoke(kArenaReadyToStart, &GameManager::ArenaReadyToStart, kArenaReadyFallback);
}

void GameManager::ArenaReadyToStart() {
    // Once per ranked match, whichever of the loading screen and the fallback comes first.
    CancelInvoke(kArenaReadyToStart);
    // A call that comes after the player has left the arena, or a second one in the same match,
    // must not set the time back to zero.
    if (currentGameMode != GameModes::Arena || arenaReady_) return;
    arenaReady_ = true;
    inGameTime = 0;
    StartMatchClock();
    engine::IfInstance(ArenaWaves::current, &ArenaWaves::StartArenaTimer);
    if (GameGui* gui = DataLoader::gui.get()) gui->StartArena();
    // The way to the car and to the canisters; starting them twice is harmless.
    if (CarPointer* pointer = engine::FindObjectOfType<CarPointer>(true)) pointer->StartPointer();
    if (FuelPointer* pointer = engine::FindObjectOfType<FuelPointer>(true)) pointer->StartPointer();
}

void GameManager::GameOver(bool isPuase) {
    if (currentGameMode == GameModes::Arena) {
        // A ranked match ends once: a squad falling after the finish changes nothing.
        if (arenaMatchOver) return;
        arenaMatchOver = true;
        engine::IfInstance(ArenaLeague::current, &ArenaLeague::SaveLose);
        engine::IfInstance(ArenaWaves::current, &ArenaWaves::StopArenaTimer, false);
        StopArenaBattle();
    }
    // The mode is left as it is. Reset reads it later to know whether an arena has to be swapped
    // out or the world number restored.
    StopSpawners();
    squadSpawned = false;
    // With the clock stopped, DecreaseSurvivor and ParashuteGone see no match under way and will
    // not end this one again.
    StopMatchClock();
    SaveEndMatchInfo();
    if (GameGui* gui = DataLoader::gui.get()) gui->GameOver(isPuase);
    if (isTutorialNow) {
        isTutorialNow = false;
        engine::PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 0);
        engine::PlayerPrefs::Save();
    }
}

void GameManager::WinArena() {
    if (currentGameMode != GameModes::Arena || arenaMatchOver) {
        engine::Log::Warning("WinArena: no ranked match under way");
        return;
    }
    // Set first, so that a GameOver from here on returns at once and DecreaseZombie stops adding
    // points.
    arenaMatchOver = true;
    arenaMatchWon = true;
    StopArenaBattle();
    engine::IfInstance(ArenaLeague::current, &ArenaLeague::SaveWin);
    squadSpawned = false;
    StopMatchClock();
    SaveEndMatchInfo();
    if (GameGui* gui = DataLoader::gui.get()) gui->WinArena();
}

// DecreaseZombie calls this when the last zombie of the daily boss fight has fallen. Stopping the
// clock keeps a survivor's later death from turning the win into a GameOver.
void GameManager::DailyBossComplete() {
    engine::Log::Info("Daily boss complete");
    squadSpawned = false;
    StopMatchClock();
    SaveEndMatchInfo();
    if (GameGui* gui = DataLoader::gui.get()) gui->DailyBossComplete();
}

void GameManager::Reset() {
    engine::Time::SetTimeScale(1.0f);
    // GoDailyBoss set the number to 0. It is restored before the squad is spawned below, so that
    // the start point belongs to the player's world again.
    if (currentGameMode == GameModes::DailyBoss) RefreshCurrentWorldNumber();
    if (currentGameMode == GameModes::Arena) {
        // The world comes back first; this reset runs again once it is in.
        ShowLoading(true);
        // Idle must be set before the swap. The callback is Reset itself, and with the mode still
        // Arena it would come into this branch again and swap scenes instead of finishing.
        currentGameMode = GameModes::Idle;
        SwapScene(SceneName(kArenaScenePrefix, currentArenaNumber),
                  SceneName(kWorldScenePrefix, currentWorldNumber), &GameManager::Reset);
        return;
    }

    currentGameMode = GameModes::Idle;
    StopSpawners();
    StopMatchClock();  // the idle world has no match to time

    DestroySurvivors();
    squadSpawned = false;
    for (NewSurvivor* cage : engine::FindObjectsOfType<NewSurvivor>(true))
        engine::Destroy(cage->gameObject());
    // A parachute left descending would make ParashuteDescending true in the next match and keep
    // that match open after its squad had fallen.
    for (Parashute* parachute : engine::FindObjectsOfType<Parashute>(true))
        engine::Destroy(parachute->gameObject());
    DestroyZombies();

    // Comes after the clearing above, which would otherwise take the new squad with it, and after
    // the mode is Idle, so that the idle waves start as well.
    SpawnStartSquad();

    Points = 0;
    newSurvivorsLeft = 0;
    if (DataLoader* loader = DataLoader::Instance()) loader->CheckClosedWalls();
    // These multipliers are static and outlive the survivors, so a boost from the last match would
    // carry over to the new squad.
    SurvivorHuman::moveForceArenaMultiplier = 1.0f;
    SurvivorHuman::moveForceAbilityMultiplier = 1.0f;
}

// --- play -----------------------------------------------------------------------------------------

void GameManager::SpawnStartSquad() {
    // If no start place is found, an error is logged and the squad still spawns, at this default
    // position.
    engine::Vector3 place;
    if (isTutorialNow) {
        if (const engine::Transform* marker = tutorialStartPoint.get())
            place = marker->position();
        else
            engine::Log::Error(kNoStartPlace);
    } else {
        const int level = PlayerLevel();
        std::vector<StartPoint*> candidates;
        for (const auto& ref : startPoints) {
            StartPoint* point = ref.get();
            if (!point) continue;
            // An arena takes any start point, whatever its level or world. Elsewhere both must
            // fit: at level 5 in world 2, a point of world 2 open at level 3 qualifies, and one
            // open at level 6 does not.
            if (currentGameMode == GameModes::Arena ||
                (level >= point->openAtLevel && point->worldNumber == currentWorldNumber))
                candidates.push_back(point);
        }
        if (candidates.empty()) {
            engine::Log::Error(kNoStartPlace);
        } else {
            // The upper bound is excluded, so the index stays within the list; the empty list was
            // handled above.
            StartPoint* chosen = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
            startPoint = chosen;
            place = chosen->transform().position();
        }
    }

    if (engine::GameObject* dome = protectDome.get()) {
        if (!isTutorialNow) dome->transform().SetPosition(place);
        // Shown for every squad outside the tutorial. Go, GoDailyBoss and StartArena hide it again
        // when play begins.
        dome->SetActive(!isTutorialNow);
    }

    if (DataLoader* loader = DataLoader::Instance()) {
        loader->startSquad = {};
        engine::Transform* container = TransformParentManager::Heroes();
        for (std::size_t row = 0; row < loader->survivors.size(); ++row) {
            const HeroType type = loader->survivors[row].heroType;
            // One survivor is spawned for each opened hero type that has a template. Rows skipped
            // here or below are not counted in startSquad.
            if (!DataLoader::playerData.IsHeroOpened(type)) continue;
            engine::GameObject* original = loader->GetSurvivorTemplate(type);
            if (!original) {
                engine::Log::Error("SpawnStartSquad: no survivor template for " + EnumName(type));
                continue;
            }
            // Each survivor uses two random draws. Adding, dropping or reordering draws changes
            // what later random choices give for the same seed.
            const float dx = engine::Random::Range(-kSquadScatter, kSquadScatter);
            const float dz = engine::Random::Range(-kSquadScatter, kSquadScatter);
            engine::Instantiate(*original, place + engine::Vector3{dx, 0.0f, dz},
                                engine::Quaternion::identity(), container);
            // startSquad may have fewer entries than there are survivor rows; a survivor beyond
            // its end is spawned but not counted.
            if (row < loader->startSquad.size()) loader->startSquad[row] += 1;
        }
    }

    if (CameraTarget* target = cameraTarget.get()) {
        target->transform().SetPosition(place);
        target->SetEnabled(true);
    }
    // StartArena also spawns its squad here, but in Arena mode, so no idle waves start there.
    if (!isTutorialNow && currentGameMode == GameModes::Idle && WavesManager::instance)
        WavesManager::instance->StartIdle();
}

void GameManager::CalculateAllHeroPowers() {
    const DataLoader* loader = DataLoader::Instance();
    // The sum is built anew from zero over all entries of heroData, opened or not. Without a
    // loader it stays 0.
    allHeroPowers = 0;
    if (!loader) return;
    for (const HeroData& hero : DataLoader::playerData.heroData)
        allHeroPowers += loader->GetHeroPower(hero.heroType);
}

void GameManager::DecreaseSurvivor(SurvivorHuman& survivor) {
    const engine::Ref<SurvivorHuman> ref(survivor);
    const auto removed = std::erase(survivors, ref);
    // A survivor that is not on the list, because it was reported twice or the list was cleared by
    // DestroySurvivors, cannot end the match. Only the removal that empties the list goes on.
    if (removed == 0 || !survivors.empty()) return;
    // A match already over (quit from the pause menu) is not ended, and credited, a second time.
    if (!IsInvoking(kIncreaseGameTime)) return;
    // A survivor still coming down by parachute keeps the match going; it joins the squad on landing.
    // Only a live parachute still descending counts: a landed or inactive one brings no one.
    if (ParashuteDescending()) return;
    GameOver(false);
}

bool GameManager::ParashuteDescending() const {
    const auto parachutes = engine::FindObjectsOfType<Parashute>();
    return std::any_of(parachutes.begin(), parachutes.end(),
                       [](const Parashute* p) { return p->isActiveAndEnabled() && p->IsDescending(); });
}

// The parachute that reports must no longer count as descending when this is called, or it would
// hold the match open itself.
void GameManager::ParashuteGone() {
    // The last survivor may have died while this parachute was on its way: it was the one thing
    // holding the match open.
    if (!survivors.empty() || ParashuteDescending() || currentGameMode == GameModes::Idle) return;
    if (!IsInvoking(kIncreaseGameTime)) return;
    GameOver(false);
}

void GameManager::DecreaseZombie(ZombieHuman& zombie) {
    const engine::Ref<ZombieHuman> ref(zombie);
    const auto removed = std::erase(zombies, ref);
    // The zombie leaves the list in every mode, but in the tutorial and the idle world its death
    // brings no points, no saved kill and no streak.
    if (removed == 0 || isTutorialNow || currentGameMode == GameModes::Idle) return;
    // The match was booked and saved: later deaths belong to no match.
    if (currentGameMode == GameModes::Arena && arenaMatchOver) return;

    Points += zombie.power;
    if (DataLoader* loader = DataLoader::Instance()) loader->SaveDeadZombie(zombie.zombieType, zombie.power);
    engine::IfInstance(UIStreak::instance, &UIStreak::IncreaseStreak);

    if (currentGameMode == GameModes::DailyBoss) {
        // The dead zombie is already off the list, so empty means that it was the last one. The
        // fight is won when all listed zombies are gone, not when a boss falls.
        if (zombies.empty()) DailyBossComplete();
    } else if (currentGameMode == GameModes::GamePlay) {
        engine::IfInstance(WavesManager::instance, &WavesManager::TrySpawnBoss);
        if (GameGui* gui = DataLoader::gui.get()) gui->RefreshProgressToBoss();
    }
}

void GameManager::KillAll() {
    // Each death leaves the live list while we walk it, so walk a copy taken at the start.
    const std::vector<engine::Ref<ZombieHuman>> targets = zombies;
    for (const auto& ref : targets) {
        ZombieHuman* zombie = ref.get();
        // The copy holds references, not plain pointers, so a zombie destroyed during the walk
        // reads as null and is skipped. Bosses are spared.
        if (!zombie || zombie->gameObject().CompareTag(kBossTag)) continue;
        // A zombie with a full health of 50 takes 60, whatever health it has left.
        zombie->TakeDamage(zombie->maxCountHealth + kKillAllOverkill);
    }
    PlayKillAllFx();
}

void GameManager::PlayKillAllFx() {
    // The effect is made on first use, then kept and replayed.
    if (!killAllFx) {
        const engine::GameObject* original = killAllFxTemplate.get();
        if (!original) return;
        engine::GameObject& made =
            engine::Instantiate(*original, original->transform().position(), original->transform().rotation(),
                                TransformParentManager::Fx());
        killAllFx = made.GetComponentInChildren<engine::ParticleSystem>(true);
        if (!killAllFx) return;
    }
    engine::ParticleSystem* fx = killAllFx.get();
    const engine::Vector3 centre = cameraTarget ? cameraTarget->transform().position() : engine::Vector3{};
    const engine::Vector3 at = fx->transform().position();
    // Only x and z follow the camera target; the effect keeps the height it was made with.
    fx->transform().SetPosition({centre.x, at.y, centre.z});
    fx->Play();
}

void GameManager::DeleteAllInactiveZombies() {
    // References to destroyed zombies are dropped, and inactive zombies are destroyed and dropped.
    // As this bypasses DecreaseZombie, it gives no points and cannot complete a daily boss fight.
    std::erase_if(zombies, [](const engine::Ref<ZombieHuman>& ref) {
        ZombieHuman* zombie = ref.get();
        if (!zombie) return true;
        if (zombie->isActive) return false;
        engine::Destroy(zombie->gameObject());
        return true;
    });
}

bool GameManager::IsTutorialCompleted() const {
    return engine::PlayerPrefs::HasKey(StaticConstants::TutorialCompleted) &&
           engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted) &&
           engine::PlayerPrefs::HasKey(StaticConstants::UpgradeTutorialCompleted);
}

// --- helpers --------------------------------------------------------------------------------------

void GameManager::StartMatchClock() {
    // Without this, a second start would leave two repeating calls, and the time would advance
    // twice a second.
    CancelInvoke(kIncreaseGameTime);
    InvokeRepeating(kIncreaseGameTime, &GameManager::IncreaseGameTime, 0.0f, 1.0f);
}

void GameManager::StopMatchClock() {
    CancelInvoke(kIncreaseGameTime);
}

// Covers the spawners of the normal world; those of an arena are stopped by StopArenaBattle.
void GameManager::StopSpawners() {
    engine::IfInstance(SpawnManager::instance, &SpawnManager::StopIt);
    engine::IfInstance(WavesManager::instance, &WavesManager::StopIt);
    engine::IfInstance(MoneyCoinManager::instance, &MoneyCoinManager::EndGame);
    engine::IfInstance(MoneyBoxManager::instance, &MoneyBoxManager::EndGame);
}

void GameManager::StopArenaBattle() {
    for (CarTargetPoint* point : engine::FindObjectsOfType<CarTargetPoint>()) point->StopSpawnZombies();
    for (ZombiesSpawn* spawn : engine::FindObjectsOfType<ZombiesSpawn>()) spawn->StopAllCoroutines();
    for (CarControll* car : engine::FindObjectsOfType<CarControll>()) car->Halt();
}

void GameManager::DestroySurvivors() {
    for (const auto& ref : survivors)
        if (SurvivorHuman* survivor = ref.get()) engine::Destroy(survivor->gameObject());
    // Emptied at once, so that a DecreaseSurvivor for one of these finds nothing to remove and
    // does not count the clearing as a defeat.
    survivors.clear();
}

void GameManager::DestroyZombies() {
    for (const auto& ref : zombies)
        if (ZombieHuman* zombie = ref.get()) engine::Destroy(zombie->gameObject());
    // As with the survivors, a late DecreaseZombie for one of these finds nothing and credits no
    // kill.
    zombies.clear();
}

void GameManager::SetDomeShown(bool shown) {
    if (engine::GameObject* dome = protectDome.get()) dome->SetActive(shown);
}

// --- what the economy announces ---------------------------------------------------------------------

void GameManager::BecomeInstance() {
    ClaimInstance(instance);
    ClaimInstance(current);
    SubscribeToEconomy();
}

void GameManager::SubscribeToEconomy() {
    // A newly opened hero joins through Reset, which clears the field and spawns one survivor for
    // each opened type.
    heroOpened_ = DataLoader::heroOpened.Connect([this](HeroType) { Reset(); }, DataLoader::kMatchReacts);
    moneyBoxPicked_ = DataLoader::moneyBoxPicked.Connect(
        [this](engine::Vector3 position, float coins) { ShowMoneyBoxCoins(position, coins); },
        DataLoader::kMatchReacts);
    heroUpgraded_ = DataLoader::heroUpgraded.Connect(
        [this](HeroType, engine::Transform* last) { PlayUpgradeEffect(last); }, DataLoader::kMatchReacts);
}

void GameManager::ShowMoneyBoxCoins(engine::Vector3 position, float coins) {
    engine::GameObject* source = floatingTextTemplate.get();
    if (!source) return;
    TransformParentManager* containers = TransformParentManager::Instance;
    // Without a container manager the text is made with a null parent rather than left out.
    engine::GameObject& shown = engine::Instantiate(*source, position, engine::Quaternion::identity(),
                                                    containers ? containers->fx.get() : nullptr);
    if (FloatingText* text = shown.GetComponentInChildren<FloatingText>(true))
        text->SetText(PlainNumber(coins));
}

// The hero upgrade effect, under `parent` (the scene root when null).
void GameManager::PlayUpgradeEffect(engine::Transform* parent) {
    engine::GameObject* source = inGameUpgrade.get();
    if (!source) return;
    engine::GameObject& effect = engine::Instantiate(*source, parent);
    auto* particles = effect.GetComponentInChildren<engine::ParticleSystem>(true);
    // Without particles there is no duration to time the removal by, so the effect is destroyed at
    // once instead of staying in the scene.
    if (!particles) {
        engine::Destroy(effect);
        return;
    }
    particles->Play();
    engine::Destroy(effect, particles->duration);
}
