// MatchReport: what the headless runner tells about one match. A MatchTracker watches a match from
// the press of play to its end, between frames, and turns what it saw into a MatchSummary: the
// summary lines printed after the match and one entry of the --report file.
//
// Sources: the points and the match clock of the game mode controller; the coins, freed survivors
// and credited experience of the data holder's tallies and save record; kills by zombie kind as the
// tracker sees zombies leave the live list during play (a zombie leaves it only by dying); boss
// kills from the save record's boss counter, which counts them as they happen; pickups from the coin
// and money box managers' counts; boosters and streak announcements as they are announced.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/SaveData.h"
#include "engine/Ref.h"
#include "engine/Signal.h"

class GameManager;
class ZombieHuman;

// What the frames of a match cost on the main thread, in wall-clock milliseconds: what a player
// would see as a hitch. These figures differ from run to run; everything else in a summary is the
// same for the same seed and data.
struct FrameCost {
    double mean = 0;
    double p99 = 0;
    double max = 0;
    long long over_2ms = 0;  // frames that took longer than 2 ms

    nlohmann::json ToJson() const;
};

struct MatchSummary {
    int number = 0;         // 1 for the first match of a run
    double duration_s = 0;  // game seconds from the press of play to the end
    double points = 0;      // the controller's match points at the end
    double coins = 0;       // coins of the match, credited at its end
    double experience = 0;  // experience credited (less than earned once the last level is reached)
    std::map<std::string, int> kills;         // by zombie kind name (ZombieType member)
    int bosses = 0;                           // bosses killed
    int freed = 0;                            // survivors freed from cages
    int coinsPicked = 0;                      // coins picked up from the map
    int moneyBoxes = 0;                       // money boxes picked up (the match's or the day's)
    std::map<std::string, int> boostersUsed;  // by booster name (BoosterType member)
    int streaks = 0;                          // kill streaks announced
    std::string ended;                        // why it ended: kSquadFell, kTimeCap, kStuck or kArenaWon

    // The mode of the match: kWorld, or kArena for a ranked car match, which also tells its result,
    // the rating before the press of play and after the match, the league arena and stage it was
    // played in, and the canisters delivered to the car.
    std::string mode = kWorld;
    bool won = false;
    int rating_before = 0;
    int rating_after = 0;
    int arena = 0;
    int stage = 0;
    int canisters = 0;

    static constexpr const char* kWorld = "world";
    static constexpr const char* kArena = "arena";
    static constexpr const char* kTutorial = "tutorial";  // the first run's guided match
    static constexpr const char* kArenaWon = "car reached the finish";
    // Between this match and the next, through the menu: hero levels bought (by hero kind) and the
    // hero kinds open afterwards.
    std::map<std::string, int> upgrades;
    std::vector<std::string> heroes_open;
    FrameCost frame_ms;  // set by the runner that played the match
    // Why the credit of the match is not on disk (the last write of the preference store after the
    // match failed); empty when it was stored.
    std::string notStored;

    static constexpr const char* kSquadFell = "squad fell";
    static constexpr const char* kTimeCap = "time cap";
    static constexpr const char* kStuck = "stuck";
    static constexpr const char* kNoPlay = "no play button";

    int totalKills() const;
    // The report entry: mode, duration_s, points, coins, experience, kills, bosses, freed, pickups
    // (coins, money_box), boosters_used, streaks, ended, upgrades, heroes_open, frame_ms,
    // credit_stored; an arena match adds won, rating_before, rating_after, arena, stage, canisters.
    nlohmann::json ToJson() const;
    // The summary lines printed after a match.
    std::string Describe() const;
};

// The --report document: a list of match entries.
nlohmann::json ReportJson(const std::vector<MatchSummary>& matches);

class MatchTracker {
public:
    // The press of play: remembers the record's counters and the game time.
    void Begin(int number, const GameManager& game);
    // Before the press of play of a ranked match: the rating and the league position it starts from.
    void BeginArena();
    // After every frame of the match: notes the zombies that joined and those that died.
    void Observe(const GameManager& game);
    // The match is over (or given up): the summary.
    MatchSummary Finish(const GameManager& game, std::string ended);

    // Zombies alive now, as the last Observe saw them.
    int zombiesAlive() const { return static_cast<int>(alive_.size()); }
    int killsSoFar() const { return kills_; }
    double startTime() const { return startTime_; }
    int number() const { return number_; }

private:
    static int BossKills();

    int number_ = 0;
    double startTime_ = 0;
    double startExperience_ = 0;
    int startBossKills_ = 0;
    struct Seen {
        engine::ObjectId id;
        ZombieType type;
        bool active;  // a sleeping guard leaves the list when it is cleared away, not killed
    };
    void CountKill(ZombieType type);
    // Zombies on the live list at the last look, by object id; the ids of the list now, and the
    // next look being put together (kept to reuse their memory).
    std::vector<Seen> alive_, seen_;
    std::vector<engine::Ref<ZombieHuman>> listed_;
    bool arena_ = false;
    int ratingBefore_ = 0;
    int arenaNumber_ = 0;
    int stageNumber_ = 0;
    std::map<std::string, int> killsByKind_;
    int kills_ = 0;
    std::map<std::string, int> boostersUsed_;
    int streaks_ = 0;
    engine::Connection boosterFired_, streakAnnounced_;
};
