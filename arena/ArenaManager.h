// The arena leagues and the ranked rating. The league table (text asset `csvData`, one row per
// line: rating threshold, zombie power, turret damage, wave limit) is split into arenas of
// `arenaStages` rows each; the player's saved `arenaRating` picks the row that applies to the next
// ranked match, and with it the arena, the stage and the coin-income factor every income reads.
//
// Callers: the game mode controller charges a ranked match at its start (StartArenaGame, the loss
// taken in advance so that a match left unfinished counts as lost) and books its end (SaveWin at
// the finish, SaveLose when the squad falls); the arena spawner, the car's stops, the canisters
// and the turret read the current row; the rating screens read the arena numbers and thresholds.
//
// One instance for the whole game, kept across scene loads; a second copy destroys its object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "arena/ArenaInfo.h"
#include "data/ArenaLeague.h"

class ArenaManager : public ArenaLeague {
public:
    static inline ArenaManager* instance = nullptr;

    // Used when the table has no usable row: everyone stays in the first arena, no bonus.
    static constexpr ArenaInfo kDefaultArenaInfo{
        .rating = 2147483647, .power = 20, .turretDamage = 40, .waveNumber = 1};

    // --- settings (content) ---
    std::string csvData = "tables/ArenaInfos.csv";  // the league table
    int arenaStages = 1;                            // rows per arena
    int winRating = 25;                             // gained by a win
    int loseRating = 15;                            // lost by a loss
    int bonusPercentage = 50;                       // coin bonus per arena above the first, in percent

    // --- the table and the player's place in it ---
    std::vector<ArenaInfo> arenaInfos;
    ArenaInfo currentArenaInfo = kDefaultArenaInfo;  // the row of the next ranked match
    int currentArena = 0;                            // arena index, from 0
    int currentStage = 0;                            // stage index within the arena, from 0
    float currentBonus = 0;                          // bonusPercentage * currentArena / 100
    bool isLastGameWon = false;
    int ratingBeforeGame = 0;  // the rating when the last ranked match started

    void Awake() override;  // becomes `instance` and survives scene loads, or destroys its copy
    void Start() override;  // reads the table and places the player in it
    void Fields(engine::FieldVisitor& v) override;

    // Shown to the player, from 1.
    int GetCurrentArenaNumber() const override { return currentArena + 1; }
    int GetCurrentStageNumber() const override { return currentStage + 1; }
    // The factor applied to every coin income.
    float GetCurrentBonus() const override { return 1 + currentBonus; }

    // Parses `csvData`; blank lines are skipped, malformed rows are skipped with a line naming the
    // asset and the line. With no usable row the table is the one default row.
    void InitializeArenaInfos();
    // Parses a league table text; `assetName` names it in the log lines.
    static std::vector<ArenaInfo> ParseArenaInfos(std::string_view text, std::string_view assetName);
    // The arena, stage, bonus and row from the saved rating.
    void UpdateAll();
    void CalculateCurrentArena();
    void CalculateCurrentArenaStage();
    void CalculateCurrentArenaBonus();

    const ArenaInfo& GetCurrentArenaInfo() const { return currentArenaInfo; }
    int GetCurrentArenaInfoIndex() const;
    // The last row of arena `index` counted from 1 (0 reads as 1): the threshold a badge shows.
    const ArenaInfo& GetArenaInfoByIndex(int index) const;

    float GetCurrentStagePower() const override { return currentArenaInfo.power; }
    float GetCurrentArenaTurretDamage() const override { return currentArenaInfo.turretDamage; }
    int GetCurrentArenaWaveNumber() const override { return currentArenaInfo.waveNumber; }
    float GetCurrentArenaMaxPower() const { return Rows().back().power; }
    int GetMaxRating() const { return Rows().back().rating; }
    int GetmaxArenaNumber() const;

    // --- a ranked match ---
    void StartArenaGame() override;  // remembers the rating, charges the loss, saves
    void SaveWin() override;         // the rating before the match plus winRating, capped; saves
    void SaveLose() override;        // the loss was charged at the start
    // What the last ranked match did to the rating: the real gain after the cap, or minus the loss
    // actually taken (never more than the rating had).
    int GetLastRatingChange() const;

private:
    // The table as read, or the default row while it is empty.
    const std::vector<ArenaInfo>& Rows() const;
    int Stages() const { return arenaStages > 0 ? arenaStages : 1; }
    // Index of the first row whose threshold is above `rating`, or the row count when none is.
    int FirstRowAbove(int rating) const;
};
