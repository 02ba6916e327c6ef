// The player economy: coins, experience and level, hero damage and power, the
// opening of heroes, boosters, the money multiplier, the daily money box and
// the level gates of the scenery.
#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "data/IdleIncome.h"
#include "data/LevelGates.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "services/AnalyticsManager.h"

namespace {

// The moment stored under a preference key as decimal ticks, if it reads as one.
std::optional<std::int64_t> StoredTicks(const std::string& key) {
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    const std::string text = engine::PlayerPrefs::GetString(key);
    std::int64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    if (error != std::errc() || end != text.data() + text.size() || ticks < 0 || ticks > DateTime::MaxTicks) {
        engine::Log::Warning("Preference " + key + " holds no moment: \"" + text + "\"");
        return std::nullopt;
    }
    return ticks;
}

}  // namespace

// ---- coins and experience --------------------------------------------------

bool DataLoader::RefreshMoney(double money, bool needToSave) {
    if (playerData.money + money < 0) return false;
    playerData.money += money;
    if (GameGui* menu = gui.get()) menu->UpdateMoney();
    moneyChanged.Emit();
    if (needToSave) SavePlayerData();
    return true;
}

// Level k+1 holds from levelExperience[k] (included) to levelExperience[k+1]
// (excluded); the last level is kept beyond its threshold.
int DataLoader::GetCurrentPlayerLevel() const {
    const std::size_t n = levelExperience.size();
    if (n < 1) return 1;
    const double x = playerData.experience;
    for (std::size_t k = 0;; ++k) {
        if (k + 1 >= n) return static_cast<int>(n);
        if (levelExperience[k] <= x && x < levelExperience[k + 1]) return static_cast<int>(k + 1);
    }
}

void DataLoader::SetPlayerLevel(int level) {
    if (levelExperience.empty()) {
        engine::Log::Error("SetPlayerLevel(" + std::to_string(level) + "): the experience table is empty");
        return;
    }
    const int last = static_cast<int>(levelExperience.size());
    if (level < 1 || level > last) {
        engine::Log::Error("SetPlayerLevel(" + std::to_string(level) + "): levels run from 1 to " +
                           std::to_string(last));
        level = std::clamp(level, 1, last);
    }
    playerData.experience = levelExperience[static_cast<std::size_t>(level - 1)];
    experienceChanged.Emit();
    SavePlayerData();
}

// ---- heroes ----------------------------------------------------------------

const SurvivorLevels* DataLoader::CurrentLevelOf(HeroType type) const {
    const auto entry = std::find_if(playerData.heroData.begin(), playerData.heroData.end(),
                                    [type](const HeroData& h) { return h.heroType == type; });
    const Survivors* row = FindSurvivor(type);
    if (entry == playerData.heroData.end() || !row) {
        engine::Log::Error("No hero data for " + EnumName(type));
        return nullptr;
    }
    if (row->levels.empty()) return nullptr;
    // A level beyond the table (a damaged or foreign record) counts as the nearest level it has.
    const int last = static_cast<int>(row->levels.size());
    const int level = entry->currentLevel;
    if (level < 1 || level > last)
        engine::Log::Warning("Hero " + EnumName(type) + " is at level " + std::to_string(level) +
                             ", outside its " + std::to_string(last) + " levels");
    return &row->levels[static_cast<std::size_t>(std::clamp(level, 1, last) - 1)];
}

float DataLoader::GetHeroDamage(HeroType heroType) const {
    const SurvivorLevels* level = CurrentLevelOf(heroType);
    return level ? level->damage : 0.0f;
}

float DataLoader::GetHeroPower(HeroType heroType) const {
    const SurvivorLevels* level = CurrentLevelOf(heroType);
    return level ? level->power / 10.0f : 0.0f;
}

bool DataLoader::OpenHero(HeroType heroType) {
    auto& heroes = playerData.heroData;
    const auto entry = std::find_if(heroes.begin(), heroes.end(),
                                    [heroType](const HeroData& h) { return h.heroType == heroType; });
    if (entry == heroes.end() || entry->isOpened) return false;
    entry->isOpened = true;
    SavePlayerData();

    if (GameGui* menu = gui.get()) {
        menu->CheckOpenedHeroes();
        menu->UpdateMenuContent();
    }
    heroOpened.Emit(heroType);  // the world goes back to idle, then the hero card unlocks
    return true;
}

std::vector<HeroData> DataLoader::GetNewOpenedHeroes() {
    const int level = GetCurrentPlayerLevel();
    TimeSpan sinceFirstStart;
    const bool known = playerData.GetTimeInGameCount(sinceFirstStart);

    std::vector<HeroData> announced;
    for (HeroData& entry : playerData.heroData) {
        if (entry.isOpened) continue;
        bool opened = false;
        for (const Survivors& row : survivors) {
            if (row.heroType != entry.heroType) continue;
            HeroData copy = entry;
            copy.isOpened = true;
            if (row.heroOpenType == HeroOpenType::Level) {
                if (level < row.requiredLevelToOpen) continue;
                opened = true;
                // The starting hero opens silently.
                if (entry.heroType != HeroType::AUTOMATIC) announced.push_back(copy);
            } else if (row.heroOpenType == HeroOpenType::Day) {
                if (!known || sinceFirstStart.TotalDays() < row.daysToOpen) continue;
                opened = true;
                announced.push_back(copy);
            }
        }
        if (opened) entry.isOpened = true;
    }
    return announced;
}

// ---- boosters --------------------------------------------------------------

void DataLoader::BuyBoosters(BoosterType boosterType, int amount) {
    for (BoostersData& entry : playerData.boosters)
        if (entry.type == boosterType) entry.count += amount;
    SavePlayerData();
    boostersChanged.Emit(boosterType);
}

// The count has no lower bound here: the booster button only uses one while the count is
// above 0. The record is saved with the match totals.
bool DataLoader::UseBoosters(BoosterType boosterType) {
    auto& boosters = playerData.boosters;
    const auto entry = std::find_if(boosters.begin(), boosters.end(),
                                    [boosterType](const BoostersData& b) { return b.type == boosterType; });
    if (entry == boosters.end()) return false;
    entry->count -= 1;
    const std::string name = EnumName(boosterType);
    AnalyticsManager::LogEvent("Used_Ability",
                               {{"Type", name}, {"Count_Remaining", std::to_string(entry->count)}});
    engine::Log::Info("Used booster " + name);
    return true;
}

int DataLoader::GetBoostersCount(BoosterType boosterType) const {
    for (const BoostersData& entry : playerData.boosters)
        if (entry.type == boosterType) return entry.count;
    return 0;
}

// ---- money multiplier ------------------------------------------------------

TimeSpan DataLoader::GetMultiplierTime() const {
    TimeSpan left{std::numeric_limits<std::int64_t>::min()};
    if (const auto end = StoredTicks(StaticConstants::DailyMultiplierTime))
        left = DateTime::FromTicks(*end, DateTimeKind::Utc) - TimeManager::currentTime;
    return left.ticks > 0 ? left : TimeSpan{};
}

void DataLoader::SetNewMultiplier(int multiplier, int durationInSeconds) {
    if (!TimeManager::gotDateTime) return;
    if (moneyMultiplier < multiplier) engine::PlayerPrefs::SetInt(StaticConstants::MultiplierKey, multiplier);
    // A running multiplier is extended, not replaced.
    const double seconds = GetMultiplierTime().TotalSeconds() + durationInSeconds;
    const DateTime end = TimeManager::currentTime.AddSeconds(seconds);
    engine::PlayerPrefs::SetString(StaticConstants::DailyMultiplierTime, end.TicksText());
    if (IdleIncome* idle = dataUpdateManager.get()) idle->UpdateMoneyMultiplier();
    SavePlayerData();
}

// ---- daily money box and streak --------------------------------------------

void DataLoader::SavePickedMoneyBox(engine::Vector3 position) {
    if (!TimeManager::gotDateTime) return;
    engine::PlayerPrefs::SetString(StaticConstants::MoneyBoxKey, TimeManager::currentTime.Date().TicksText());
    playerData.moneyBoxPicked += 1;

    // A counter outside the table (a damaged record) pays the nearest box.
    float coins = 0;
    if (moneyBoxGold.empty()) {
        engine::Log::Error("The money box table is empty: the box pays nothing");
    } else {
        const int last = static_cast<int>(moneyBoxGold.size()) - 1;
        coins = moneyBoxGold[static_cast<std::size_t>(std::clamp(playerData.moneyBoxPicked - 1, 0, last))];
    }

    moneyBoxPicked.Emit(position, coins);  // the floating text of its coins

    const int boxes = static_cast<int>(moneyBoxGold.size());
    if (boxes > 0 && playerData.moneyBoxPicked >= boxes - 1)
        playerData.moneyBoxPicked = std::max(0, playerData.moneyBoxPicked - 5);

    const float paid = coins * static_cast<float>(moneyMultiplier);
    RefreshMoney(paid, true);

    if (GameGui* menu = gui.get())
        if (engine::GameObject* marker = menu->newSecret.get()) marker->SetActive(false);
    moneyBoxPaid.Emit();  // the money box manager places the next box
    secretPicked = true;

    AnalyticsManager::LogEvent("MoneyBoxPicked", {{"Level", std::to_string(playerData.moneyBoxPicked)}});
}

void DataLoader::SetTotalDays(int value, bool needToSave) {
    playerData.totalDaysInRow = value;
    if (needToSave) SavePlayerData();
}

// ---- level gates of the scenery --------------------------------------------

void DataLoader::CheckClosedWalls() {
    const int level = GetCurrentPlayerLevel();
    for (LevelWall* wall : engine::FindObjectsOfType<LevelWall>()) wall->Check(level);
    GetHidingObjects();
    for (const engine::Ref<LevelScenery>& ref : hidingObjects)
        if (LevelScenery* hiding = ref.get()) hiding->UpdateObject(level);
}

// Hidden objects are inactive, so the lookup includes inactive ones: otherwise
// scenery once hidden could never come back.
void DataLoader::GetHidingObjects() {
    hidingObjects.clear();
    for (LevelScenery* hiding : engine::FindObjectsOfType<LevelScenery>(true))
        hidingObjects.emplace_back(hiding);
}

void DataLoader::UpdateClosedWallsText() {
    for (LevelWall* wall : engine::FindObjectsOfType<LevelWall>()) wall->UpdateText();
}
