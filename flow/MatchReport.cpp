/*
 * Turns what happens between the start and end of a match into a summary, and prints that summary
 * as text or JSON. The tracker takes baselines in Begin, compares the live zombie list with its
 * previous look in Observe, and subtracts the baselines in Finish, where it also reads the tallies
 * other managers keep. Calls must come in that order, with BeginArena ahead of Begin for a ranked
 * match. Finish fills neither the upgrades, the open heroes nor the frame cost; its caller adds
 * those.
 */
#include "flow/MatchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "battle/AbilityButton.h"
#include "battle/CarControll.h"
#include "battle/MoneyBoxManager.h"
#include "battle/MoneyCoinManager.h"
#include "battle/UIStreak.h"
#include "battle/ZombieHuman.h"
#include "data/ArenaLeague.h"
#include "data/DataLoader.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "flow/GameManager.h"

namespace {

// Whole numbers print without a fraction, others with two decimals.
std::string Amount(double value) {
    char text[64];
    // The tolerance lets a sum that is whole but for floating-point residue print as whole:
    // 12.0000000001 gives "12", while 12.5 gives "12.50".
    if (std::abs(value - std::round(value)) < 1e-9)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

nlohmann::json FrameCost::ToJson() const {
    // To the microsecond: finer figures are noise.
    const auto ms = [](double value) { return std::round(value * 1000.0) / 1000.0; };
    return {{"mean", ms(mean)}, {"p99", ms(p99)}, {"max", ms(max)}, {"over_2ms", over_2ms}};
}

int MatchSummary::totalKills() const {
    return std::accumulate(kills.begin(), kills.end(), 0,
                           [](int sum, const auto& entry) { return sum + entry.second; });
}

nlohmann::json MatchSummary::ToJson() const {
    // Made an object explicitly: a default json value is null, so a match without kills would
    // otherwise report null instead of {}.
    nlohmann::json killsJson = nlohmann::json::object();
    for (const auto& [kind, count] : kills) killsJson[kind] = count;
    // Game seconds to the millisecond: enough to compare runs, and stable across platforms' printing.
    const double duration = std::round(duration_s * 1000.0) / 1000.0;
    nlohmann::json boostersJson = nlohmann::json::object();
    for (const auto& [name, count] : boostersUsed) boostersJson[name] = count;
    const nlohmann::json pickups = {{"coins", coinsPicked}, {"money_box", moneyBoxes}};
    nlohmann::json upgradesJson = nlohmann::json::object();
    for (const auto& [hero, levels] : upgrades) upgradesJson[hero] = levels;
    nlohmann::json entry = {{"mode", mode},
                            {"duration_s", duration},
                            {"points", points},
                            {"coins", coins},
                            {"experience", experience},
                            {"kills", killsJson},
                            {"bosses", bosses},
                            {"freed", freed},
                            {"pickups", pickups},
                            {"boosters_used", boostersJson},
                            {"streaks", streaks},
                            {"ended", ended},
                            {"upgrades", upgradesJson},
                            {"heroes_open", heroes_open},
                            {"frame_ms", frame_ms.ToJson()},
                            {"credit_stored", notStored.empty()}};
    // These keys are absent for the other modes, so a reader of the report has to look at mode
    // before asking for them.
    if (mode == kArena) {
        entry["won"] = won;
        entry["rating_before"] = rating_before;
        entry["rating_after"] = rating_after;
        entry["arena"] = arena;
        entry["stage"] = stage;
        entry["canisters"] = canisters;
    }
    return entry;
}

std::string MatchSummary::Describe() const {
    // The fraction is cut, not rounded: 125.7 s shows as 2:05, with the exact 125.7 s in brackets
    // after it.
    const int seconds = static_cast<int>(duration_s);
    char head[160];
    std::snprintf(head, sizeof head, "Match %d over (%s) after %d:%02d of play (%.1f s)\n", number,
                  ended.c_str(), seconds / 60, seconds % 60, duration_s);
    std::string text = head;
    text += "  points " + Amount(points) + ", coins " + Amount(coins) + ", experience " + Amount(experience) +
            "\n";
    text += "  kills " + std::to_string(totalKills());
    // The first entry follows a colon and later ones a comma: kinds A with 3 and B with 5 give
    // "kills 8: A 3, B 5". With no kills the line ends at "kills 0".
    const char* separator = ": ";
    for (const auto& [kind, count] : kills) {
        text += separator + kind + " " + std::to_string(count);
        separator = ", ";
    }
    text += "\n  bosses killed " + std::to_string(bosses) + ", survivors freed " + std::to_string(freed) +
            ", coins picked " + std::to_string(coinsPicked) + ", money boxes " + std::to_string(moneyBoxes) +
            ", streaks " + std::to_string(streaks) + "\n";
    if (!boostersUsed.empty()) {
        text += "  boosters";
        separator = ": ";
        for (const auto& [name, count] : boostersUsed) {
            text += separator + name + " " + std::to_string(count);
            separator = ", ";
        }
        text += "\n";
    }
    if (mode == kArena)
        text += std::string("  arena ") + std::to_string(arena) + " stage " + std::to_string(stage) + ": " +
                (won ? "won" : "lost") + ", rating " + std::to_string(rating_before) + " -> " +
                std::to_string(rating_after) + ", canisters delivered " + std::to_string(canisters) + "\n";
    if (!upgrades.empty()) {
        text += "  upgrades";
        separator = ": ";
        for (const auto& [hero, levels] : upgrades) {
            text += separator + hero + " +" + std::to_string(levels);
            separator = ", ";
        }
        text += "\n";
    }
    char frames[160];
    std::snprintf(frames, sizeof frames,
                  "  frames: mean %.3f ms, p99 %.3f ms, worst %.3f ms, %lld over 2 ms\n", frame_ms.mean,
                  frame_ms.p99, frame_ms.max, frame_ms.over_2ms);
    text += frames;
    if (!notStored.empty()) text += "  the credit of this match was NOT stored: " + notStored + "\n";
    return text;
}

nlohmann::json ReportJson(const std::vector<MatchSummary>& matches) {
    // An array from the start, so a run without matches is written as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const MatchSummary& match : matches) list.push_back(match.ToJson());
    return list;
}

// Must run before the press of play, while the rating is still the old one. Begin leaves these
// values alone, and Finish uses them and clears the arena mark. Without a current league, arena
// and stage are both taken as 1.
void MatchTracker::BeginArena() {
    arena_ = true;
    ratingBefore_ = DataLoader::playerData.arenaRating;
    arenaNumber_ = ArenaLeague::current ? ArenaLeague::current->GetCurrentArenaNumber() : 1;
    stageNumber_ = ArenaLeague::current ? ArenaLeague::current->GetCurrentStageNumber() : 1;
}

void MatchTracker::Begin(int number, const GameManager& game) {
    number_ = number;
    startTime_ = engine::Time::timeAsDouble();
    startExperience_ = DataLoader::playerData.experience;
    startBossKills_ = BossKills();
    // Emptied before the Observe below; zombies left over from the match before would otherwise be
    // missing from the new list and count as kills.
    alive_.clear();
    killsByKind_.clear();
    kills_ = 0;
    boostersUsed_.clear();
    streaks_ = 0;
    // Both handlers capture this, so the tracker must not move or go away while they are
    // connected. Finish disconnects them.
    boosterFired_ =
        AbilityButton::fired.Connect([this](BoosterType type) { ++boostersUsed_[EnumName(type)]; });
    streakAnnounced_ = UIStreak::announced.Connect([this](const std::string&) { ++streaks_; });
    Observe(game);
}

// Walks two lists sorted by id side by side. With 3, 5, 8 from the last look and 5, 8, 9 now, 3
// has left and counts as a kill if it was active, 5 and 8 are carried over, and 9 joins. Both the
// sort and the ids staying in order in alive_ are needed for this.
void MatchTracker::Observe(const GameManager& game) {
    // The live list by id (ids only grow, so it comes nearly sorted), merged with the last look's.
    listed_.assign(game.zombies.begin(), game.zombies.end());
    const auto byId = [](const auto& a, const auto& b) { return a.id() < b.id(); };
    std::sort(listed_.begin(), listed_.end(), byId);
    // Works on neighbours only, hence after the sort. A zombie listed twice would otherwise be
    // noted twice and raise the number alive.
    listed_.erase(std::unique(listed_.begin(), listed_.end()), listed_.end());
    seen_.clear();
    auto was = alive_.begin();
    for (const engine::Ref<ZombieHuman>& ref : listed_) {
        const engine::ObjectId id = ref.id();
        // During play a zombie leaves the live list only through its death report.
        for (; was != alive_.end() && was->id < id; ++was)
            if (was->active) CountKill(was->type);
        const bool known = was != alive_.end() && was->id == id;
        const ZombieHuman* zombie = ref.get();
        // A known zombie whose object is already gone keeps its last type and active state, so it
        // can still be counted when it leaves the list. A new reference without an object offers
        // no type to note and is passed over.
        if (known)
            seen_.push_back({id, was->type, zombie ? zombie->isActive : was->active});
        else if (zombie)
            seen_.push_back({id, zombie->zombieType, zombie->isActive});
        // Moves past the matched entry; left in place, it would look like one that had gone when
        // the next, higher id comes up.
        if (known) ++was;
    }
    // Whatever remains has an id above the last one listed, so it has left too. With an empty live
    // list this loop handles every earlier entry.
    for (; was != alive_.end(); ++was)
        if (was->active) CountKill(was->type);
    alive_.swap(seen_);
}

void MatchTracker::CountKill(ZombieType type) {
    ++killsByKind_[EnumName(type)];
    ++kills_;
}

// Looks at the list once more, so that zombies gone since the last frame's look are in the kill
// counts before they are copied.
MatchSummary MatchTracker::Finish(const GameManager& game, std::string ended) {
    Observe(game);
    MatchSummary summary;
    summary.number = number_;
    summary.duration_s = engine::Time::timeAsDouble() - startTime_;
    summary.points = game.Points;
    summary.kills = killsByKind_;
    // The record counts over the whole save, so only the difference belongs to this match: 9 at
    // Begin and 12 now make 3.
    summary.bosses = BossKills() - startBossKills_;
    summary.experience = DataLoader::playerData.experience - startExperience_;
    if (const DataLoader* data = DataLoader::Instance()) {
        summary.coins = data->inGameMoneyCounter;
        summary.freed = std::accumulate(data->pickedSurvivors.begin(), data->pickedSurvivors.end(), 0);
    }
    if (const MoneyCoinManager* coins = MoneyCoinManager::instance) summary.coinsPicked = coins->pickedCoins;
    if (const MoneyBoxManager* boxes = MoneyBoxManager::instance) summary.moneyBoxes = boxes->pickedBoxes;
    summary.boostersUsed = boostersUsed_;
    summary.streaks = streaks_;
    // Disconnected here, so boosters and streaks between matches do not reach the counters.
    boosterFired_.Reset();
    streakAnnounced_.Reset();
    summary.ended = std::move(ended);
    if (arena_) {
        summary.mode = MatchSummary::kArena;
        summary.won = game.arenaMatchWon;
        // A win replaces the reason the caller passed in, which cannot tell a won match from a
        // fallen squad.
        if (summary.won) summary.ended = MatchSummary::kArenaWon;
        summary.rating_before = ratingBefore_;
        summary.rating_after = DataLoader::playerData.arenaRating;
        summary.arena = arenaNumber_;
        summary.stage = stageNumber_;
        summary.canisters = CarControll::instance ? CarControll::instance->fuel : 0;
        // Cleared so that the next match reports as a world match unless BeginArena is called
        // again.
        arena_ = false;
    }
    summary.notStored = engine::PlayerPrefs::Current().lastSaveError();
    return summary;
}

int MatchTracker::BossKills() {
    int kills = 0;
    for (const ZombieData& entry : DataLoader::playerData.zombieData)
        if (entry.zombieType == ZombieType::BOSS) kills += entry.totalTimesKilled;
    return kills;
}
