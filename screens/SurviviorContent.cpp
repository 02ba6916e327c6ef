/*
 * Shows one hero in the scrolling list and handles its upgrades, paid with money or with a
 * rewarded video. SetContent binds the cell to a row of the survivors table, and UpdateContent
 * then reloads the hero's saved record and redraws the cell from it. Both kinds of upgrade end in
 * IncreaseLevel, which writes the new level to the player data, refreshes the menu and saves. A
 * video offer is tracked by canMakeVideoUpgrade and offerGeneration, so a video that finishes late
 * can be matched to the offer it was started for.
 */
#include "screens/SurviviorContent.h"

#include <cmath>
#include <cstdio>

#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "data/TimeManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/LanguageManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(SurviviorContent);

namespace {
constexpr const char* kActive = "Active";

// Drops trailing zeros and a needless decimal point: 12.0 gives "12" and 2.5 gives "2.5".
std::string Shortest(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}
std::string Localized(LanguageKeysEnum key) {
    return LanguageManager::instance ? LanguageManager::instance->GetLocalizedText(key) : std::string{};
}
void ApplyFont(engine::Text* text) {
    if (text && LanguageManager::instance) text->font = LanguageManager::instance->currentLanguage().font;
}
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}
}  // namespace

void SurviviorContent::Awake() {
    UIScrollCell::Awake();
    if (engine::Button* b = upgradeButton.get()) b->onClick.AddListener([this] { Upgrade(false); });
    if (engine::Button* b = videoUpgradeButton.get()) b->onClick.AddListener([this] { Upgrade(true); });
}

void SurviviorContent::Fields(engine::FieldVisitor& v) {
    UIScrollCell::Fields(v);
    v.Field("heroIcon", heroIcon);
    v.Field("heroNameText", heroNameText);
    v.Field("lockedNameText", lockedNameText);
    v.Field("costText", costText);
    v.Field("levelText", levelText);
    v.Field("newLevelPowerText", newLevelPowerText);
    v.Field("levelRequiredText", levelRequiredText);
    v.Field("upgradeButton", upgradeButton);
    v.Field("videoUpgradeButton", videoUpgradeButton);
    v.Field("imageUpgradeButton", imageUpgradeButton);
    v.Field("imagePerk", imagePerk);
    v.Field("imagePerkFillBar", imagePerkFillBar);
    v.Field("upgradeButtonAnimator", upgradeButtonAnimator);
    v.Field("rawImage", rawImage);
    v.Field("upgradeFX", upgradeFX);
    v.Field("unlockFX", unlockFX);
    v.Field("imageLevel", imageLevel);
    v.Field("powerPlashKa", powerPlashKa);
    v.Field("buttonInfoRect", buttonInfoRect);
    v.Field("newLevelPower", newLevelPower);
    v.Field("fakeVideoUpgrade", fakeVideoUpgrade);
    v.Field("levelRequired", levelRequired);
    v.Field("lockObj", lockObj);
    v.Field("lockedName", lockedName);
    v.Field("currentlevel", currentlevel);
    v.Field("upgradeActive", upgradeActive);
    v.Field("upgradeInactive", upgradeInactive);
    v.Field("perks", perks);
    v.Field("speed", speed);
    v.Field("scale", scale);
}

// Returns null while the cell index lies outside the table. The pointer leads into the data
// loader's own list, so callers look it up afresh rather than keep it.
const Survivors* SurviviorContent::Row() const {
    DataLoader* data = DataLoader::Instance();
    if (!data || cellIndex < 0 || cellIndex >= static_cast<int>(data->survivors.size())) return nullptr;
    return &data->survivors[static_cast<std::size_t>(cellIndex)];
}

// The level table limits the maximum, and a positive limit in the player data can lower it
// further: 60 table rows with a limit of 40 give 40, and a limit of 0 gives 60. An empty table
// gives 0.
int SurviviorContent::MaxLevel() const {
    const int tableMax = static_cast<int>(levelsInfo.size());
    const int recordMax = DataLoader::playerData.survivorMaxLevel;
    return std::max(0, recordMax > 0 ? std::min(recordMax, tableMax) : tableMax);
}

// A saved level outside the range is clamped for use here, which also keeps the table lookup in
// Price within bounds.
int SurviviorContent::CurrentLevel() const {
    return std::clamp(heroData.currentLevel, 0, MaxLevel());
}

// The row at index `level` holds the cost of going from that level to the next, so level 3 reads
// index 3. At the maximum there is nothing to buy and the price is 0.
int SurviviorContent::Price() const {
    const int level = CurrentLevel();
    if (level >= MaxLevel()) return 0;
    return levelsInfo[static_cast<std::size_t>(level)].cost;
}

// Power rows are shifted by one against levels: level 1 reads index 0 and level 5 reads index 4.
// Level 0 shares the first row with level 1, and levels past the table use its last row.
float SurviviorContent::GetLevelPower(int level) const {
    if (levelsInfo.empty()) return 0;
    const int row = std::clamp(std::max(level, 1) - 1, 0, static_cast<int>(levelsInfo.size()) - 1);
    return kPowerFactor * levelsInfo[static_cast<std::size_t>(row)].power;
}

bool SurviviorContent::IsEnoughMoney() const {
    return DataLoader::playerData.money > Price();
}

// Binds the cell to a table row. The level table and hero type must be set before UpdateContent,
// which finds the saved record by type and the maximum level by table. Closing the video offer at
// the end keeps an offer made for the previous content from carrying over.
void SurviviorContent::SetContent(int index) {
    UIScrollCell::SetContent(index);
    if (const Survivors* row = Row()) {
        if (engine::Image* icon = heroIcon.get()) icon->sprite = engine::Sprites::Get(row->icon);
        levelsInfo = row->levels;
        type = row->heroType;
    }
    UpdateContent();
    if (imageLevel) startSize = imageLevel->sizeDelta();
    SetVideoButton(false);
}

// Rebuilds heroData from the player data, so a change made only to the local copy is lost here. A
// hero without a saved record gets a default one carrying just its type.
void SurviviorContent::UpdateContent() {
    heroData = HeroData{};
    heroData.heroType = type;
    for (const HeroData& hero : DataLoader::playerData.heroData)
        if (hero.heroType == type) {
            heroData = hero;
            break;
        }
    const int level = CurrentLevel();
    const int maxLevel = MaxLevel();
    SetLocalizedText();
    if (engine::Button* b = upgradeButton.get()) b->interactable = true;
    DisableCharacter(heroData.isOpened);
    // A hero at the maximum has nothing left to upgrade, so a pending video offer is withdrawn.
    if (level >= maxLevel) SetVideoButton(false);
    if (engine::Animator* a = upgradeButtonAnimator.get(); a && a->gameObject().activeInHierarchy())
        a->SetBool(kActive, false);
    if (level >= maxLevel) {
        if (engine::Button* b = upgradeButton.get()) b->interactable = false;
        if (engine::Text* cost = costText.get()) {
            cost->text = Localized(LanguageKeysEnum::Max_Maximum);
            ApplyFont(cost);
        }
    } else {
        UpdateInactiveButton();
        if (engine::Text* cost = costText.get()) cost->text = std::to_string(Price());
    }
    SetPerk(level);
    if (engine::Text* power = newLevelPowerText.get()) power->text = PowerText();
    if (engine::Text* text = levelText.get()) text->text = std::to_string(level);
    // Stopping first leaves at most one countdown per cell, and ends it when the cell now shows an
    // opened hero or one that is not opened by days.
    StopCoroutine(kDayTimerRoutine);
    const Survivors* row = Row();
    if (row && row->heroOpenType == HeroOpenType::Day && !heroData.isOpened &&
        gameObject().activeInHierarchy())
        StartCoroutine(kDayTimerRoutine, DayHeroTimer());
}

std::string SurviviorContent::PowerText() const {
    const int level = CurrentLevel();
    const std::string now = Shortest(std::nearbyint(GetLevelPower(level)));
    std::string text = "<color=#ffffff>" + now + "</color>";
    if (heroData.isOpened && level < MaxLevel()) {
        const double delta = std::nearbyint((GetLevelPower(level + 1) - GetLevelPower(level)) * 10.0) / 10.0;
        text += "+" + Shortest(delta);
    }
    return text;
}

void SurviviorContent::SetLocalizedText() {
    const Survivors* row = Row();
    if (!row) return;
    const std::string name = Localized(row->name);
    if (engine::Text* t = heroNameText.get()) {
        t->text = name;
        ApplyFont(t);
    }
    if (engine::Text* t = lockedNameText.get()) {
        t->text = name;
        ApplyFont(t);
    }
    // Only heroes opened by level get their requirement here; for those opened by days,
    // DayHeroTimer writes the same label.
    if (row->heroOpenType == HeroOpenType::Level)
        if (engine::Text* t = levelRequiredText.get())
            t->text = Localized(LanguageKeysEnum::Level) + " " + std::to_string(row->requiredLevelToOpen);
    ApplyFont(levelRequiredText.get());
}

// Despite the name, true shows the opened side of the cell (upgrade button, level, power) and
// false shows the lock side.
void SurviviorContent::DisableCharacter(bool isOpened) {
    SetShown(lockObj, !isOpened);
    SetShown(levelRequired, !isOpened);
    SetShown(lockedName, !isOpened);
    if (upgradeButton) upgradeButton->gameObject().SetActive(isOpened);
    SetShown(currentlevel, isOpened);
    SetShown(newLevelPower, isOpened);
}

void SurviviorContent::UpdateInactiveButton() {
    const bool inactive = CurrentLevel() >= MaxLevel() || !heroData.isOpened || !IsEnoughMoney();
    engine::Animator* animator = upgradeButtonAnimator.get();
    if (animator && animator->gameObject().activeInHierarchy()) animator->SetBool(kActive, !inactive);
    // An open video offer also blocks the paid button, though the sprite below still follows only
    // level, lock and money.
    if (engine::Button* b = upgradeButton.get()) b->interactable = !inactive && !canMakeVideoUpgrade;
    if (engine::Image* image = imageUpgradeButton.get())
        image->sprite = inactive ? upgradeInactive : upgradeActive;
}

// The bar shows progress towards the next perk and empties at each multiple of kPerkEvery. The
// icon first appears at level kPerkEvery with the first sprite, moves on one sprite per multiple,
// and stays at tier kPerkTiers from then on.
void SurviviorContent::SetPerk(int currentLevel) {
    engine::Image* icon = imagePerk.get();
    if (icon) icon->gameObject().SetActive(currentLevel >= kPerkEvery);
    if (engine::Image* bar = imagePerkFillBar.get())
        bar->SetFillAmount(static_cast<float>(std::max(currentLevel, 0) % kPerkEvery) / kPerkEvery);
    if (!icon || currentLevel < kPerkEvery) return;
    const int tier = std::min(currentLevel / kPerkEvery, kPerkTiers) - 1;
    if (tier >= 0 && tier < static_cast<int>(perks.size())) {
        icon->sprite = perks[static_cast<std::size_t>(tier)];
        icon->SetNativeSize();
    }
}

// Prints whole seconds, adding days only when there is at least one: 93784 seconds give "1
// 02:03:04" and 7384 give "02:03:04". Negative time shows as zero.
std::string SurviviorContent::FormatCountdown(TimeSpan left) {
    const long long total = std::max<long long>(0, static_cast<long long>(left.TotalSeconds()));
    const long long days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60,
                    seconds = total % 60;
    char text[48];
    if (days >= 1)
        std::snprintf(text, sizeof text, "%lld %02lld:%02lld:%02lld", days, hours, minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    return text;
}

// Counts down to the day the hero opens, then asks the menu to check for opened heroes and ends.
// The first wait keeps that check out of the UpdateContent call that started the routine.
engine::Routine SurviviorContent::DayHeroTimer() {
    co_await engine::NextFrame{};
    // Nothing to count from until the clock has a date.
    while (!TimeManager::gotDateTime) co_await engine::NextFrame{};
    while (true) {
        // Looked up on every pass, since the cell or the table may have changed during the wait.
        const Survivors* row = Row();
        if (!row) co_return;
        // Worked out from the clock every second, so a late or corrected date shows at once.
        const TimeSpan left = (DataLoader::playerData.firstEnterDate + TimeSpan::FromDays(row->daysToOpen)) -
                              TimeManager::currentTime;
        // With a first entry on the 10th at 08:00 and three days to open, this is reached on the
        // 13th at 08:00.
        if (left.TotalSeconds() <= 0) {
            if (GameGui* menu = DataLoader::gui.get()) menu->CheckOpenedHeroes();
            co_return;
        }
        if (engine::Text* text = levelRequiredText.get()) text->text = FormatCountdown(left);
        co_await engine::WaitForSecondsRealtime{1.0};
    }
}

// Handles both upgrade buttons. A locked or fully upgraded hero is turned away before any money is
// taken or a video requested.
void SurviviorContent::Upgrade(bool rewarded) {
    if (!heroData.isOpened || CurrentLevel() >= MaxLevel()) return;
    if (rewarded) {
        if (!canMakeVideoUpgrade) return;
        AdsManager* ads = AdsManager::instance;
        if (!ads) return;
        // Remembers which offer the video belongs to; the callback compares it with the current
        // number.
        const int generation = offerGeneration;
        if (engine::Button* b = videoUpgradeButton.get()) b->interactable = false;  // one request per offer
        ads->ShowRewardedVideo(kVideoPlacement, *this, [this, generation] {
            // The offer may have moved on (a new match refilled the list) or the hero reached the
            // maximum meanwhile: then the video pays nothing.
            if (generation != offerGeneration || !canMakeVideoUpgrade) return;
            // Reloads the record, because the level may have changed while the video played; the
            // maximum is then checked against fresh data.
            UpdateContent();
            if (CurrentLevel() >= MaxLevel()) return;
            // Cleared before the upgrade starts, so a second callback for the same offer fails the
            // check above and pays nothing.
            canMakeVideoUpgrade = false;
            StartCoroutine(DelayedVideoUpgrade());
            AnalyticsManager::LogEvent(
                "RewardedHeroUpgrade",
                {{"HeroType", EnumName(type)}, {"Level", std::to_string(CurrentLevel() + 1)}});
        });
        return;
    }
    DataLoader* data = DataLoader::Instance();
    // The price is charged first, and a refused charge leaves the level as it was.
    if (!data || !data->RefreshMoney(-static_cast<double>(Price()), false)) return;
    IncreaseLevel(false);
    AnalyticsManager::LogEvent("HeroUpgrade",
                               {{"HeroType", EnumName(type)}, {"Level", std::to_string(CurrentLevel())}});
}

// Raises the level at once but leaves the offer's look in place for kVideoUpgradeDelay seconds
// before SetVideoButton puts the normal button back.
engine::Routine SurviviorContent::DelayedVideoUpgrade() {
    IncreaseLevel(true);
    co_await engine::WaitForSeconds{kVideoUpgradeDelay};
    SetVideoButton(false);
}

// Raises the hero by one level without charging; payment is the caller's task. At the maximum it
// does nothing beyond the refresh.
void SurviviorContent::IncreaseLevel(bool /*rewarded*/) {
    UpdateContent();  // the record may have changed since the last refresh
    if (CurrentLevel() >= MaxLevel()) return;
    if (engine::ParticleSystem* fx = upgradeFX.get()) fx->Play();
    StopCoroutine(kLevelScalerRoutine);
    if (gameObject().activeInHierarchy()) StartCoroutine(kLevelScalerRoutine, LevelScaler());
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->upgradeSound);
    heroData.currentLevel = CurrentLevel() + 1;
    bool written = false;
    for (HeroData& hero : DataLoader::playerData.heroData)
        if (hero.heroType == type) {
            hero = heroData;
            written = true;
            break;
        }
    // A hero with no record yet gets one appended, so its first upgrade is kept too.
    if (!written) DataLoader::playerData.heroData.push_back(heroData);
    // Must follow the write above: UpdateContent reloads heroData from the player data and would
    // otherwise bring back the old level.
    UpdateContent();
    if (DataLoader* data = DataLoader::Instance()) data->UpdateIdleHero(type);
    if (GameGui* menu = DataLoader::gui.get()) menu->UpdateMenuContent();
    // Saved once the record holds the new level and the idle hero and menu have been updated.
    DataLoader::SavePlayerData();
    if (GameGui* menu = DataLoader::gui.get()) menu->UpgradeTutorialComplete();
}

// Opens or closes the video offer and returns whether it is open. Opening is refused for a locked
// or fully upgraded hero, and such a call closes the offer instead.
bool SurviviorContent::SetVideoButton(bool active) {
    if (active && heroData.isOpened && CurrentLevel() < MaxLevel()) {
        SetShown(fakeVideoUpgrade, true);
        if (engine::Button* b = videoUpgradeButton.get()) b->interactable = true;
        if (engine::Button* b = upgradeButton.get()) b->interactable = false;
        if (!canMakeVideoUpgrade) {
            // The number moves on when an offer opens and when a pending one is closed. If an
            // offer opens as 5, closing it makes 6 and the next offer is 7, so a late video from 5
            // no longer matches. Repeated calls during an open offer keep its number.
            ++offerGeneration;
            StopCoroutine(kPlateRoutine);
            if (gameObject().activeInHierarchy()) StartCoroutine(kPlateRoutine, SetPowerPlashkaSize(true));
            canMakeVideoUpgrade = true;
        }
        return true;
    }
    SetShown(fakeVideoUpgrade, false);
    if (canMakeVideoUpgrade) ++offerGeneration;
    // Must be cleared before UpdateInactiveButton, which keeps the paid button off while the flag
    // is set.
    canMakeVideoUpgrade = false;
    if (engine::Button* b = upgradeButton.get()) b->interactable = true;
    UpdateInactiveButton();
    StopCoroutine(kPlateRoutine);
    if (gameObject().activeInHierarchy()) StartCoroutine(kPlateRoutine, SetPowerPlashkaSize(false));
    return false;
}

// Makes the level badge swell to `scale` times its start width and shrink back, in real time. A
// start width of 80 and a scale of 1.5 turn it around at 120 or just above. If restarted midway,
// it carries on from the badge's current size.
engine::Routine SurviviorContent::LevelScaler() {
    engine::RectTransform* badge = imageLevel.get();
    if (!badge || startSize.x <= 0) co_return;
    while ((badge = imageLevel.get()) && badge->sizeDelta().x < scale * startSize.x) {
        const float step = speed * engine::Time::unscaledDeltaTime();
        badge->SetSizeDelta({badge->sizeDelta().x + step, badge->sizeDelta().y + step});
        co_await engine::NextFrame{};
    }
    while ((badge = imageLevel.get()) && badge->sizeDelta().x > startSize.x) {
        const float step = speed * engine::Time::unscaledDeltaTime();
        badge->SetSizeDelta({badge->sizeDelta().x - step, badge->sizeDelta().y - step});
        co_await engine::NextFrame{};
    }
    // The last step can undershoot, so the exact start size is set at the end.
    if ((badge = imageLevel.get())) badge->SetSizeDelta(startSize);
}

// Opens the power plate in one step but closes it gradually, at kPlateRate units per second of
// real time. The info button's rectangle takes its closed height only after the plate has
// finished. Both directions run under one routine name, so a new call replaces a movement still
// under way.
engine::Routine SurviviorContent::SetPowerPlashkaSize(bool open) {
    engine::RectTransform* plate = powerPlashKa.get();
    if (!plate) co_return;
    using Axis = engine::RectTransform::Axis;
    if (open) {
        plate->SetSizeWithCurrentAnchors(Axis::Vertical, kPlateOpen);
        if (engine::RectTransform* info = buttonInfoRect.get())
            info->SetSizeWithCurrentAnchors(Axis::Vertical, kInfoOpen);
        co_return;
    }
    while ((plate = powerPlashKa.get()) && plate->rect().height > kPlateClosed) {
        // The clamp keeps a long frame from shrinking the plate below its closed height.
        const float h =
            std::max(kPlateClosed, plate->rect().height - kPlateRate * engine::Time::unscaledDeltaTime());
        plate->SetSizeWithCurrentAnchors(Axis::Vertical, h);
        co_await engine::NextFrame{};
    }
    if ((plate = powerPlashKa.get())) plate->SetSizeWithCurrentAnchors(Axis::Vertical, kPlateClosed);
    if (engine::RectTransform* info = buttonInfoRect.get())
        info->SetSizeWithCurrentAnchors(Axis::Vertical, kInfoClosed);
}

void SurviviorContent::ActivateCamera(bool /*active*/) {
    // Portraits are stills taken once; there is no live camera to switch in this build.
}
