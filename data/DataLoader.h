// DataLoader: the game's data holder. Created in the loading scene and kept
// across every later scene load, it owns the one live save record, the balance
// tables and the editor-made definition lists, and it is the only way the game
// pays, charges and credits the player.
//
// Start-up (Awake, once): a second copy destroys itself; the first loads the
// record (or resets the player when none loads), reads the tables, writes the
// zombie table onto the zombie templates and lets the loading screen go on.
// `initialized` turns true when the main menu registers itself (SetGui).
//
// The start-up never loses progress: a reset keeps every record it clears in a
// file beside the store first, and when that, or reading the store, fails, it
// stops with `startupError` set, the store's writes blocked and nothing changed.
//
// The operations are grouped as the game uses them: start-up and tables here
// (DataLoader.cpp), the player economy (DataLoaderEconomy.cpp) and the
// bookkeeping of a match (DataLoaderMatch.cpp).
//
// The data holder sits below the match and the screens: it reaches the main menu and the idle
// income manager through `gui` and `dataUpdateManager` (interfaces they implement), and tells
// everything else what changed through the signals below, which the match and the screens
// subscribe to in their Awake. Each signal is raised at the point of the operation where its
// reaction has to run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/Achievements.h"
#include "data/DailyBonusData.h"
#include "data/KilledZombies.h"
#include "data/SaveData.h"
#include "data/Survivors.h"
#include "data/ZombieTemplateData.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Signal.h"
#include "services/TextAsset.h"

class GameGui;
class IdleIncome;
class LevelScenery;

namespace engine {
class Transform;
}

// What a finished match credited, for the results screen.
struct MatchCredit {
    double coins = 0;     // coins earned in the match
    int newVexlings = 0;  // survivors freed from cages
    int experience = 0;   // experience gained (none in the arena)
    std::int64_t score = 0;
    int seconds = 0;  // length of the match
};

class DataLoader : public engine::Component {
public:
    // Hero table column i belongs to `survivors` row kTableToRow[i].
    static constexpr std::array<int, 9> kTableToRow = {0, 1, 2, 3, 4, 6, 8, 5, 7};
    static constexpr int kHeroKinds = EnumCount<HeroType>();

    // ---- shared state -------------------------------------------------------
    // The live data holder; nullptr before the loading scene made it.
    static DataLoader* Instance() { return instance_; }
    // The save record. Every system reads and changes it here and stores it with SavePlayerData.
    static inline SaveData playerData;
    // The main menu, registered by SetGui (or found during a player reset).
    static inline engine::Ref<GameGui> gui;
    // The idle income manager, looked up at start-up.
    static inline engine::Ref<IdleIncome> dataUpdateManager;
    // False while the start-up runs; true once the main menu registered.
    static inline bool initialized = false;
    // Why the start-up stopped before the game could come up; empty when it went on. The program
    // reports it and ends; the loading screen is never told to continue.
    static inline std::string startupError;

    // ---- signals: what changed, for the layers above -------------------------
    // Subscribers of one signal run in this order: the match reacts before the screens.
    static constexpr int kMatchReacts = 0;
    static constexpr int kScreensReact = 1;
    // The player's coins changed (after the main menu redrew its counter).
    static inline engine::Signal<> moneyChanged;
    // The player's experience, and so maybe the level, changed.
    static inline engine::Signal<> experienceChanged;
    // A closed hero was opened (after the main menu announced it).
    static inline engine::Signal<HeroType> heroOpened;
    // The live survivors of a hero took its upgrade; `last` is the last one refreshed (null: none).
    static inline engine::Signal<HeroType, engine::Transform*> heroUpgraded;
    static inline engine::Signal<BoosterType> boostersChanged;
    // The day's money box was touched at a world position and pays `coins` (before the payment).
    static inline engine::Signal<engine::Vector3, float> moneyBoxPicked;
    // The day's money box was paid (after the main menu hid its marker).
    static inline engine::Signal<> moneyBoxPaid;
    // A match's tallies were turned into lasting progress (before the score is recorded).
    static inline engine::Signal<> matchCounted;
    // A match outside the tutorial was credited and its score recorded: the results to show.
    static inline engine::Signal<const MatchCredit&> matchCredited;
    // No record loaded at start-up: the player was reset to a new record.
    static inline engine::Signal<> recordReplaced;

    // ---- settings (scene; unset lists come from content/tables) -------------
    // Text assets, as paths under the content folder.
    std::string survivorLevels = "tables/SurvivorLevels.csv";  // costs: a line per hero
    std::string survivorPowers = "tables/SurvivorPowers.csv";  // powers: a line per level
    std::string survivorDamage = "tables/SurvivorDamage.csv";  // damage: a line per level
    std::string achievementData = "tables/Achievements.csv";
    std::string experienceData = "tables/Experience.csv";
    std::string moneyBoxData = "tables/MoneyBox.csv";
    // Definition lists; an empty list is read from tables/<name>.json.
    std::vector<Survivors> survivors;  // nine rows, in HeroType order
    std::vector<Achievements> achievements;
    std::vector<DailyBonusData> dailyBonus;
    std::vector<ZombieTemplateData> zombieTemplateData;

    // ---- tables filled at start-up ------------------------------------------
    std::vector<double> levelExperience;  // entry k: total experience at which level k+1 starts
    std::vector<float> moneyBoxGold;      // coins of each money box

    // ---- economy ------------------------------------------------------------
    int moneyMultiplier = 1;    // the money multiplier in force (set by the idle income manager)
    bool secretPicked = false;  // the day's money box was picked in this match
    int currentDayInRow = -1;   // position of today in the 14-day daily calendar
    std::vector<engine::Ref<LevelScenery>> hidingObjects;

    // ---- match tallies (rebuilt by ResetLocalInfo) --------------------------
    double inGameMoneyCounter = 0;  // coins earned in this match, credited at its end
    std::vector<KilledZombies> killedZombies;
    std::array<int, kHeroKinds> pickedSurvivors{};  // freed from cages, by hero kind
    std::array<int, kHeroKinds> startSquad{};       // start squad, by hero table row

    // ---- lifecycle ----------------------------------------------------------
    void Awake() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    // ---- start-up and tables (DataLoader.cpp) -------------------------------
    // The whole start-up; run once from Awake.
    void Initialize();
    // Stores the record under the save key, if one is loaded.
    static void SavePlayerData();

    // The main menu, before its first tick.
    void SetGui(GameGui& menu);
    // The survivor template of the first hero row of that kind; nullptr when none.
    engine::GameObject* GetSurvivorTemplate(HeroType type) const;
    void FillSurvivorLevels();
    void FillAchievements();
    void SetZombieTemplateData();

    // ---- player economy (DataLoaderEconomy.cpp) -----------------------------
    // Adds `money` (negative charges); refuses a charge beyond the coins held.
    bool RefreshMoney(double money, bool needToSave);
    int GetCurrentPlayerLevel() const;
    // Sets the experience to the threshold of `level` and saves (the tutorial).
    void SetPlayerLevel(int level);
    float GetHeroDamage(HeroType heroType) const;
    // The table power / 10.
    float GetHeroPower(HeroType heroType) const;
    // Opens a closed hero (a rewarded video on the hero card); false if it is open already.
    bool OpenHero(HeroType heroType);
    // Opens every hero whose rule now holds; returns those to announce. Does not save.
    std::vector<HeroData> GetNewOpenedHeroes();
    void BuyBoosters(BoosterType boosterType, int amount);
    bool UseBoosters(BoosterType boosterType);
    int GetBoostersCount(BoosterType boosterType) const;
    // A multiplier reward: extends a running multiplier by durationInSeconds.
    void SetNewMultiplier(int multiplier, int durationInSeconds);
    // Time left of the running multiplier; zero when none.
    TimeSpan GetMultiplierTime() const;
    // The day's money box was touched at a world position: show and pay its coins.
    void SavePickedMoneyBox(engine::Vector3 position);
    void SetTotalDays(int value, bool needToSave);
    // Level gates of the scenery, checked against the current player level.
    void CheckClosedWalls();
    void GetHidingObjects();
    void UpdateClosedWallsText();

    // ---- match bookkeeping (DataLoaderMatch.cpp) ----------------------------
    // Starts a match's tallies.
    void ResetLocalInfo();
    void UpdateInGameMoneyCounter(double money);
    // The arena league's coin-income factor, which every coin income of a match is multiplied by.
    static float CoinIncomeBonus();
    // A zombie died in a match: joins the kill group of its power and pays into the counter.
    void SaveDeadZombie(ZombieType type, float power);
    void AddPickedUpCount(HeroType type);
    // A falling cage killed a zombie; such kills are not counted.
    void SaveDeadByCapsule(ZombieType type);
    // A boss died: counted, paid, recorded by name and saved at once.
    void SaveKilledBoss(float power, const std::string& name);
    // The end of a match: turns the tallies into lasting progress, shows the results, saves.
    void SaveEndMatchInfo();
    // Gives every live survivor the damage of its hero's current level.
    void UpdateIdleHeroDamage();
    // After an upgrade of that hero: updates its live survivors and plays the upgrade effect.
    void UpdateIdleHero(HeroType type);

private:
    static inline DataLoader* instance_ = nullptr;
    static inline bool recordLoaded_ = false;  // playerData holds a loaded or new record

    // Start-up steps.
    void LoadDefinitionLists();
    void AdoptRecordOfMovedDataDir() const;
    // False, with the reason in `error`, when a record could not be kept and nothing was cleared.
    bool ResetPlayer(std::string& error);
    bool KeepRecordsBeforeReset(std::string& error) const;
    // Stops the start-up: nothing more is written.
    void Refuse(const std::string& why);
    std::optional<TextAsset> ReadAsset(const std::string& name) const;
    void ReadExperienceTable();
    void ReadMoneyBoxTable();

    // The row of the hero table for that kind; nullptr when none.
    const Survivors* FindSurvivor(HeroType type) const;
    // The level entry of the hero's current level, clamped into the table; nullptr when the
    // record or the hero table has no such hero.
    const SurvivorLevels* CurrentLevelOf(HeroType type) const;
    // Lifetime damage a match's kills add (see DataLoaderMatch.cpp).
    float DamageOfKills() const;
};
