/*
 * Creates, repairs, copies and compares the player's progress record. Init builds one entry per
 * enumeration value and then runs CheckNewData, the same pass that brings an existing record up to
 * date through CheckEnumData for each per-kind list. TimeManager supplies the current time and is
 * handed the record when its first-enter date has to be set. Boss records sit behind shared
 * pointers, so Clone and the equality operator treat them apart from the plain fields.
 */
#include "data/SaveData.h"

#include <algorithm>

#include "data/TimeManager.h"
#include "engine/Log.h"

HeroData HeroData::Initialize(int index) {
    heroType = static_cast<HeroType>(index);
    currentLevel = 1;
    pickedUpCount = 0;
    diedCount = 0;
    return *this;
}

ZombieData ZombieData::Initialize(int index) {
    zombieType = static_cast<ZombieType>(index);
    killedByCapsule = 0;
    totalTimesKilled = 0;
    return *this;
}

BoostersData BoostersData::Initialize(int index) {
    type = static_cast<BoosterType>(index);
    count = 3;
    return *this;
}

// firstEnterDate is not reset here, so a date already known survives. The lists are complete and
// the level is set before CheckNewData runs, which leaves it only an unknown date to deal with.
void SaveData::Init() {
    bestScore = 0;
    arenaRating = 0;
    gamesPlayed = 0;
    moneyBoxPicked = 0;
    money = 0;
    experience = 0;
    totalDamage = 0;
    totalDaysInRow = -1;
    survivorMaxLevel = MaxLevel;
    boosters = InitializeDataByEnum<BoostersData, BoosterType>();
    heroData = InitializeDataByEnum<HeroData, HeroType>();
    zombieData = InitializeDataByEnum<ZombieData, ZombieType>();
    achievementsCompleted.clear();
    // Replaces any earlier list with an empty one, so the result is present but holds no bosses;
    // nullopt would mean the field is absent.
    killedBosses.emplace();
    CheckNewData();
    engine::Log::Info("Data initialized");
}

// Fewer entries than kinds: append the missing kinds (in ascending order), leave
// unknown kinds alone. As many: trust the list unchanged, even if its kinds do not
// match. More: drop every entry of an undefined kind, add nothing.
template <class T, class E>
requires IDataInitializer<T, E>
bool SaveData::CheckEnumData(std::vector<T>& list) {
    const int kinds = EnumCount<E>();
    const auto entries = static_cast<std::ptrdiff_t>(list.size());
    if (entries == kinds) return false;
    if (entries < kinds) {
        // Looks entries up by kind, not position, and appends at the end. Hero kinds 0, 1 and 12
        // against 9 defined ones gain 2 to 8, making ten entries; the next call then sees more
        // entries than kinds and drops 12.
        for (int v = 0; v < kinds; ++v) {
            const bool present =
                std::any_of(list.begin(), list.end(), [v](const T& e) { return e.HasType(v); });
            if (present) continue;
            T entry{};
            list.push_back(entry.Initialize(v));
            engine::Log::Info(std::string("New Data:") + EnumInfo<E>::names[static_cast<std::size_t>(v)]);
        }
        return true;
    }
    // Only the kind is tested, so repeated entries of a defined kind stay, in their existing
    // order.
    std::erase_if(list, [](const T& e) {
        if (IsDefined(e.GetInitializedType())) return false;
        engine::Log::Info(std::string(EnumInfo<E>::typeName) + " Data Removed");
        return true;
    });
    return true;
}

template <class T, class E>
requires IDataInitializer<T, E> std::vector<T> SaveData::InitializeDataByEnum() {
    std::vector<T> list;
    list.reserve(static_cast<std::size_t>(EnumCount<E>()));
    for (int v = 0; v < EnumCount<E>(); ++v) {
        // A new value-initialised entry each time, so fields that Initialize leaves alone, such as
        // isOpened, start at their defaults.
        T entry{};
        list.push_back(entry.Initialize(v));
    }
    return list;
}

// The template bodies live in this source file, so other files can link only against the pairs
// instantiated here. A new per-kind entry type needs its own two lines.
template bool SaveData::CheckEnumData<HeroData, HeroType>(std::vector<HeroData>&);
template bool SaveData::CheckEnumData<ZombieData, ZombieType>(std::vector<ZombieData>&);
template bool SaveData::CheckEnumData<BoostersData, BoosterType>(std::vector<BoostersData>&);
template std::vector<HeroData> SaveData::InitializeDataByEnum<HeroData, HeroType>();
template std::vector<ZombieData> SaveData::InitializeDataByEnum<ZombieData, ZombieType>();
template std::vector<BoostersData> SaveData::InitializeDataByEnum<BoostersData, BoosterType>();

bool SaveData::CheckNewData() {
    bool changed = CheckEnumData<HeroData, HeroType>(heroData);
    // The compound assignment does not short-circuit, so this list is reconciled even when the
    // previous one already changed; a logical or would skip it.
    changed |= CheckEnumData<ZombieData, ZombieType>(zombieData);
    changed |= CheckEnumData<BoostersData, BoosterType>(boosters);
    if (survivorMaxLevel != MaxLevel) {
        survivorMaxLevel = MaxLevel;
        changed = true;
    }
    if (!killedBosses) {
        killedBosses.emplace();
        changed = true;
    }
    // Returns true whether or not the date could be set, so a record whose date stays unknown
    // reports a change on every call.
    if (firstEnterDate.IsMinValue()) {
        TimeManager::SetFirstEnterDate(*this);
        return true;
    }
    return changed;
}

bool SaveData::IsHeroOpened(HeroType type) const {
    auto it = std::find_if(heroData.begin(), heroData.end(),
                           [type](const HeroData& h) { return h.heroType == type; });
    return it != heroData.end() && it->isOpened;
}

ZombieData SaveData::GetZombieByType(ZombieType type) const {
    auto it = std::find_if(zombieData.begin(), zombieData.end(),
                           [type](const ZombieData& z) { return z.zombieType == type; });
    if (it != zombieData.end()) return *it;
    return ZombieData{type, 0, 0};
}

bool SaveData::GetTimeInGameCount(TimeSpan& span) {
    // Cleared before the early return, so the caller never reads a stale span after false.
    span = {};
    if (!TimeManager::gotDateTime || firstEnterDate.IsMinValue()) return false;
    span = TimeManager::currentTime - firstEnterDate;
    if (span.ticks < 0) {
        // The stored first date lies in the future: count from today's midnight.
        TimeManager::SetFirstEnterDate(*this);
        span = TimeManager::currentTime.Date() - firstEnterDate;
    }
    return true;
}

SaveData SaveData::Clone() const {
    // The member-wise copy has its own list but the same boss pointers. Each non-null pointer is
    // then redirected to a new record, which leaves the source list untouched; null entries stay
    // null.
    SaveData copy = *this;
    if (copy.killedBosses) {
        for (auto& boss : *copy.killedBosses)
            if (boss) boss = std::make_shared<KilledBosses>(*boss);
    }
    return copy;
}

namespace {
// Comparing the pointers themselves would make a clone differ from its source, so the records
// behind them are compared. An absent list differs from an empty one, and length and order both
// count.
bool SameBosses(const std::optional<KilledBossesList>& a, const std::optional<KilledBossesList>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return std::equal(a->begin(), a->end(), b->begin(), b->end(),
                      [](const std::shared_ptr<KilledBosses>& x, const std::shared_ptr<KilledBosses>& y) {
                          // Null matches only null; this must come before the dereference below.
                          if (!x || !y) return !x && !y;
                          return *x == *y;
                      });
}
}  // namespace

// Fields are listed by hand, so a new one must be added here or differences in it go unnoticed.
bool SaveData::operator==(const SaveData& o) const {
    // Floating fields compare by value; a NaN never equals itself, as elsewhere.
    return survivorMaxLevel == o.survivorMaxLevel && money == o.money && experience == o.experience &&
           totalDamage == o.totalDamage && totalDaysInRow == o.totalDaysInRow &&
           moneyBoxPicked == o.moneyBoxPicked && bestScore == o.bestScore && arenaRating == o.arenaRating &&
           gamesPlayed == o.gamesPlayed && firstEnterDate == o.firstEnterDate && heroData == o.heroData &&
           zombieData == o.zombieData && achievementsCompleted == o.achievementsCompleted &&
           boosters == o.boosters && SameBosses(killedBosses, o.killedBosses);
}
