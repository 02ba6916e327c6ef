// The player's whole persistent progress: one record, its per-kind entries and
// the enumerations those entries are keyed by. DataLoader::playerData holds the
// one live record; SaveManager stores it (as MS-NRBF in Base64) and the cloud
// copy carries the same bytes.
//
// Field order below is also the member order of the stored form.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"

// ---- enumerations --------------------------------------------------------
// Values of these enumerations may lie outside the named members when they come
// from a stored record; CheckNewData removes such entries.

enum class HeroType : std::int32_t {
    AUTOMATIC = 0,
    SHOTGUN = 1,
    MEDIC = 2,
    SNIPER = 3,
    COOK = 4,
    MINER = 5,
    RPG = 6,
    SMG = 7,
    PISTOL = 8,
};

enum class ZombieType : std::int32_t {
    NORMAL = 0,
    COP = 1,
    FLAG = 2,
    BARBELL = 3,
    CLOWN = 4,
    BOSS = 5,
    DAILYBOSS = 6,
};

enum class BoosterType : std::int32_t {
    NewSurvivor = 0,
    IncSpeed = 1,
    KillAll = 2,
};

// Names and defined values of an enumeration. `typeName` is the full nested type
// name as the stored form and the removal log line spell it.
template <class E>
struct EnumInfo;

template <>
struct EnumInfo<HeroType> {
    static constexpr const char* typeName = "SaveData+HeroData+HeroType";
    static constexpr std::array<const char*, 9> names = {"AUTOMATIC", "SHOTGUN", "MEDIC", "SNIPER", "COOK",
                                                         "MINER",     "RPG",     "SMG",   "PISTOL"};
};
template <>
struct EnumInfo<ZombieType> {
    static constexpr const char* typeName = "SaveData+ZombieData+ZombieType";
    static constexpr std::array<const char*, 7> names = {"NORMAL", "COP",  "FLAG",     "BARBELL",
                                                         "CLOWN",  "BOSS", "DAILYBOSS"};
};
template <>
struct EnumInfo<BoosterType> {
    static constexpr const char* typeName = "SaveData+BoostersData+BoosterType";
    static constexpr std::array<const char*, 3> names = {"NewSurvivor", "IncSpeed", "KillAll"};
};

// The defined values of each enumeration are 0..count-1.
template <class E>
constexpr int EnumCount() {
    return static_cast<int>(EnumInfo<E>::names.size());
}
template <class E>
constexpr bool IsDefined(E value) {
    const auto v = static_cast<std::int32_t>(value);
    return v >= 0 && v < EnumCount<E>();
}
// Member name of a defined value; the decimal number otherwise.
template <class E>
std::string EnumName(E value) {
    if (IsDefined(value)) return EnumInfo<E>::names[static_cast<std::size_t>(value)];
    return std::to_string(static_cast<std::int32_t>(value));
}

// ---- per-kind entries ----------------------------------------------------
// Plain values: reading one from its list gives a copy; a change is written back
// to the same list position.

// The generic initialiser of the per-kind entries (T over enumeration E):
// Initialize fills the entry for value `index` and returns a copy of it.
template <class T, class E>
concept IDataInitializer = requires(T entry, const T& cref, int index) {
    { entry.Initialize(index) } -> std::same_as<T>;
    { cref.GetInitializedType() } -> std::same_as<E>;
    { cref.HasType(index) } -> std::same_as<bool>;
};

struct HeroData {
    HeroType heroType = HeroType::AUTOMATIC;
    std::int32_t currentLevel = 0;
    std::int32_t pickedUpCount = 0;  // survivors of this kind freed from cages, all matches
    std::int32_t diedCount = 0;      // survivors of this kind that died, all matches
    bool isOpened = false;

    // Level 1, counters 0; isOpened is left as it is.
    HeroData Initialize(int index);
    HeroType GetInitializedType() const { return heroType; }
    bool HasType(int index) const { return static_cast<std::int32_t>(heroType) == index; }
    bool operator==(const HeroData&) const = default;
};

struct ZombieData {
    ZombieType zombieType = ZombieType::NORMAL;
    std::int32_t killedByCapsule = 0;   // kept for the stored form; nothing raises it
    std::int32_t totalTimesKilled = 0;  // the BOSS entry decides which worlds are open

    ZombieData Initialize(int index);
    ZombieType GetInitializedType() const { return zombieType; }
    bool HasType(int index) const { return static_cast<std::int32_t>(zombieType) == index; }
    bool operator==(const ZombieData&) const = default;
};

struct BoostersData {
    BoosterType type = BoosterType::NewSurvivor;
    std::int32_t count = 0;

    // A fresh stock holds 3.
    BoostersData Initialize(int index);
    BoosterType GetInitializedType() const { return type; }
    bool HasType(int index) const { return static_cast<std::int32_t>(type) == index; }
    bool operator==(const BoostersData&) const = default;
};

struct AchievementsCompleted {
    std::int32_t typeID = 0;   // the achievement's `type` column
    std::int32_t localID = 0;  // the achievement's `ID` column
    bool operator==(const AchievementsCompleted&) const = default;
};

static_assert(IDataInitializer<HeroData, HeroType>);
static_assert(IDataInitializer<ZombieData, ZombieType>);
static_assert(IDataInitializer<BoostersData, BoosterType>);

// One per boss name ever killed. Unlike the entries above this is a shared
// record: users hold a pointer and change it in place.
struct KilledBosses {
    std::optional<std::string> name;  // key of the record; a stored record may lack it
    std::int32_t count = 0;           // kills since the last claimed bounty stage
    bool rewarded = false;            // kept for the stored form; always false
    std::int32_t rewardedStage = 0;   // bounty stages already claimed

    bool IsKilled() const { return count > 0; }
    bool operator==(const KilledBosses&) const = default;
};

using KilledBossesList = std::vector<std::shared_ptr<KilledBosses>>;

// ---- the record ----------------------------------------------------------

struct SaveData {
    using HeroData = ::HeroData;
    using ZombieData = ::ZombieData;
    using BoostersData = ::BoostersData;
    using AchievementsCompleted = ::AchievementsCompleted;

    static constexpr std::int32_t MaxLevel = 150;

    // Progress and economy.
    std::int32_t survivorMaxLevel = 0;  // forced back to 150 on every load
    double money = 0;
    double experience = 0;  // the player level is derived from it
    float totalDamage = 0;  // lifetime damage
    std::int32_t totalDaysInRow = 0;
    std::int32_t moneyBoxPicked = 0;  // position in the money box table
    std::int64_t bestScore = 0;
    std::int32_t arenaRating = 0;
    std::int32_t gamesPlayed = 0;  // also decides which copy wins in the cloud
    DateTime firstEnterDate{};     // MinValue: not known yet

    // Per-kind lists, addressed by position as if it were the enumeration value.
    std::vector<HeroData> heroData;
    std::vector<ZombieData> zombieData;
    std::vector<AchievementsCompleted> achievementsCompleted;
    std::vector<BoostersData> boosters;
    // Absent (nullopt) in records stored before the field existed; entries may be
    // null in a stored record.
    std::optional<KilledBossesList> killedBosses;

    // A new player: zero counters, totalDaysInRow -1, one default entry per kind,
    // empty achievement and boss lists; then CheckNewData; logs "Data initialized".
    void Init();

    // Brings a loaded record in line with the current enumerations, resets
    // survivorMaxLevel, creates a missing boss list and asks the clock for an
    // unknown first-enter date. True when something changed or is still pending.
    bool CheckNewData();

    // Reconciles one entry list with its enumeration (see the .cpp for the rule).
    template <class T, class E>
    requires IDataInitializer<T, E>
    static bool CheckEnumData(std::vector<T>& list);

    // One fresh entry per defined value of E, in ascending order.
    template <class T, class E>
    requires IDataInitializer<T, E>
    static std::vector<T> InitializeDataByEnum();

    // isOpened of the first entry of that kind; false when there is none.
    bool IsHeroOpened(HeroType type) const;
    // A copy of the first entry of that kind (a default entry of that kind if the
    // list lacks it, which CheckNewData rules out).
    ZombieData GetZombieByType(ZombieType type) const;

    // How long ago the first start was, by the trusted clock. False (span 0) while
    // the clock has no date or the first-enter date is unknown.
    bool GetTimeInGameCount(TimeSpan& span);

    // Copy that shares no KilledBosses with this one.
    SaveData Clone() const;

    // Deep equality (boss records compared by value).
    bool operator==(const SaveData& other) const;
};
