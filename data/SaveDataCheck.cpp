/*
 * Tests the values of a save record against fixed ranges and gathers a line of text for each
 * failure instead of stopping at the first. Problems goes through the single values, then the
 * lists in turn, while a Checker keeps the lines in its problems vector in the order found.
 * Entries are labelled by position from zero, so "boosters[2]: count is negative (-1)" points at
 * the third booster. The record itself is not changed.
 */
#include "data/SaveDataCheck.h"

#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <type_traits>

#include "data/StaticConstants.h"

namespace SaveDataCheck {
namespace {

class Checker {
public:
    std::vector<std::string> problems;

    template <class T>
    void NotNegative(const std::string& field, T value) {
        if constexpr (std::is_floating_point_v<T>) {
            // NaN has to be caught here: it compares false with 0, so the sign test below would
            // let it through.
            if (!std::isfinite(value)) return Add(field + " is not a finite number");
        }
        if (value < 0) Add(field + " is negative (" + Text(value) + ")");
    }

    // Both ends are allowed. Taking long long lets 32-bit fields and limits be compared without
    // overflow.
    void Within(const std::string& field, long long value, long long low, long long high) {
        if (value < low || value > high)
            Add(field + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." +
                std::to_string(high));
    }

    // The kinds of an entry list: each a defined value, none twice.
    template <class E, class Entry, class KindOf>
    void Kinds(const std::string& list, const std::vector<Entry>& entries, KindOf kindOf) {
        std::set<int> seen;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const E kind = kindOf(entries[i]);
            const int value = static_cast<int>(kind);
            // An unknown kind is not entered in seen, so the same unknown kind twice gives two
            // lines of this sort and none about a repeat. EnumName is thus asked for defined kinds
            // only.
            if (!IsDefined(kind))
                Add(Item(list, i) + ": unknown kind " + std::to_string(value));
            else if (!seen.insert(value).second)
                Add(Item(list, i) + ": " + EnumName(kind) + " is listed twice");
        }
    }

    static std::string Item(const std::string& list, std::size_t i) {
        return list + "[" + std::to_string(i) + "]";
    }

private:
    void Add(std::string line) { problems.push_back(std::move(line)); }

    template <class T>
    static std::string Text(T value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }
};

}  // namespace

std::vector<std::string> Problems(const SaveData& r) {
    Checker c;
    c.Within("survivorMaxLevel", r.survivorMaxLevel, 0, SaveData::MaxLevel);
    c.NotNegative("money", r.money);
    c.NotNegative("experience", r.experience);
    c.NotNegative("totalDamage", r.totalDamage);
    c.Within("totalDaysInRow", r.totalDaysInRow, -1,
             std::numeric_limits<std::int32_t>::max());  // -1: none yet
    c.NotNegative("moneyBoxPicked", r.moneyBoxPicked);
    c.NotNegative("bestScore", r.bestScore);
    c.NotNegative("arenaRating", r.arenaRating);
    c.NotNegative("gamesPlayed", r.gamesPlayed);

    c.Kinds<HeroType>("heroData", r.heroData, [](const HeroData& e) { return e.heroType; });
    for (std::size_t i = 0; i < r.heroData.size(); ++i) {
        const HeroData& e = r.heroData[i];
        const std::string item = Checker::Item("heroData", i);
        // A hero's level starts at 1, while survivorMaxLevel above may be 0.
        c.Within(item + ": currentLevel", e.currentLevel, 1, SaveData::MaxLevel);
        c.NotNegative(item + ": pickedUpCount", e.pickedUpCount);
        c.NotNegative(item + ": diedCount", e.diedCount);
    }
    c.Kinds<ZombieType>("zombieData", r.zombieData, [](const ZombieData& e) { return e.zombieType; });
    for (std::size_t i = 0; i < r.zombieData.size(); ++i) {
        const std::string item = Checker::Item("zombieData", i);
        c.NotNegative(item + ": killedByCapsule", r.zombieData[i].killedByCapsule);
        c.NotNegative(item + ": totalTimesKilled", r.zombieData[i].totalTimesKilled);
    }
    c.Kinds<BoosterType>("boosters", r.boosters, [](const BoostersData& e) { return e.type; });
    for (std::size_t i = 0; i < r.boosters.size(); ++i)
        c.NotNegative(Checker::Item("boosters", i) + ": count", r.boosters[i].count);

    // The key is the pair, so 1/2 and 2/2 are different achievements; a second 1/2 is reported at
    // its own position.
    std::set<std::pair<int, int>> achievements;
    for (std::size_t i = 0; i < r.achievementsCompleted.size(); ++i) {
        const AchievementsCompleted& a = r.achievementsCompleted[i];
        if (!achievements.emplace(a.typeID, a.localID).second)
            c.problems.push_back(Checker::Item("achievementsCompleted", i) + ": achievement " +
                                 std::to_string(a.typeID) + "/" + std::to_string(a.localID) +
                                 " is listed twice");
    }

    std::set<std::string> bosses;
    const int stages = static_cast<int>(StaticConstants::bossStages.size());
    const KilledBossesList noBosses;
    // An absent boss list is checked as an empty one. noBosses is a named object because killed is
    // a reference and needs something that lives as long as the loop.
    const KilledBossesList& killed = r.killedBosses ? *r.killedBosses : noBosses;
    for (std::size_t i = 0; i < killed.size(); ++i) {
        const std::string item = Checker::Item("killedBosses", i);
        const KilledBosses* boss = killed[i].get();
        if (!boss) continue;
        // A boss without a name cannot clash with another. One shared record in two slots does
        // count as a repeat if it has a name.
        if (boss->name && !bosses.insert(*boss->name).second)
            c.problems.push_back(item + ": boss \"" + *boss->name + "\" is listed twice");
        c.NotNegative(item + ": count", boss->count);
        // The number of stages is itself allowed: with 3 stages, 0 to 3 pass and 4 fails.
        c.Within(item + ": rewardedStage", boss->rewardedStage, 0, stages);
    }
    return c.problems;
}

}  // namespace SaveDataCheck
