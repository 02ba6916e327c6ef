// SurviviorContent: one cell of the hero upgrade list, for one row of the hero table (cellIndex).
// It shows the hero locked (with the player level or the countdown that opens it), open (price of
// the next level, power and its increment, perk tier) or at the maximum level, and upgrades the hero
// for coins or, when this cell holds the offer, for a rewarded video.
//
// A level is read clamped to the table's maximum: a damaged record or a late reward never shows or
// charges a level the table has no row for. A video reward is checked again when it arrives: it
// pays only while this cell still holds the offer it was requested under and the hero is below the
// maximum.
#pragma once

#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/SaveData.h"
#include "data/Survivors.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/ParticleSystem.h"
#include "engine/RawImage.h"
#include "engine/Text.h"
#include "engine/UIScrollCell.h"

class SurviviorContent : public engine::UIScrollCell {
public:
    static constexpr int kPerkEvery = 25;
    static constexpr int kPerkTiers = 6;
    static constexpr float kPowerFactor = 10.0f;  // shown power = 10 x the table's
    static constexpr int kVideoPlacement = 3;
    static constexpr double kVideoUpgradeDelay = 0.5;
    static constexpr float kPlateOpen = 250, kPlateClosed = 165, kPlateRate = 550;
    static constexpr float kInfoOpen = 267, kInfoClosed = 338;
    static constexpr const char* kDayTimerRoutine = "DayHeroTimer";
    static constexpr const char* kLevelScalerRoutine = "LevelScaler";
    static constexpr const char* kPlateRoutine = "SetPowerPlashkaSize";

    // --- widgets (layout) ---
    engine::Ref<engine::Image> heroIcon;
    engine::Ref<engine::Text> heroNameText, lockedNameText, costText, levelText, newLevelPowerText,
        levelRequiredText;
    engine::Ref<engine::Button> upgradeButton, videoUpgradeButton;
    engine::Ref<engine::Image> imageUpgradeButton, imagePerk, imagePerkFillBar;
    engine::Ref<engine::Animator> upgradeButtonAnimator;
    engine::Ref<engine::RawImage> rawImage;
    engine::Ref<engine::ParticleSystem> upgradeFX, unlockFX;
    engine::Ref<engine::RectTransform> imageLevel, powerPlashKa, buttonInfoRect;
    engine::Ref<engine::GameObject> newLevelPower, fakeVideoUpgrade, levelRequired, lockObj, lockedName,
        currentlevel;
    // Sprites: the coin button's pair and the perk tiers' icons.
    engine::Sprite upgradeActive, upgradeInactive;
    std::vector<engine::Sprite> perks;

    // --- state ---
    std::vector<SurvivorLevels> levelsInfo;
    HeroData heroData;
    HeroType type = HeroType::AUTOMATIC;
    engine::Vector2 startSize;
    float speed = 200;
    float scale = 1.2f;
    bool canMakeVideoUpgrade = false;

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;

    void SetContent(int index) override;
    void UpdateContent();
    void Upgrade(bool rewarded);
    void IncreaseLevel(bool rewarded);
    bool SetVideoButton(bool active);
    void UpdateInactiveButton();
    void SetPerk(int currentLevel);
    float GetLevelPower(int level) const;
    bool IsEnoughMoney() const;
    bool IsVideoAvailable() const { return canMakeVideoUpgrade; }
    void DisableCharacter(bool isOpened);
    void SetLocalizedText();
    void ActivateCamera(bool active);

    // The level shown and charged: the record's, within 0..MaxLevel().
    int CurrentLevel() const;
    int MaxLevel() const;
    // The coin price of the next level; 0 at the maximum.
    int Price() const;
    // A countdown as the cell shows it: "2 05:07:09" from a day on, "05:07:09" under one.
    static std::string FormatCountdown(TimeSpan left);
    // The power read-out: "<color=#ffffff>125</color>+2.5", without the increment at the maximum.
    std::string PowerText() const;

    // Every new offer (and every refill after a match) gets a new number; a reward requested under an
    // older one is dropped.
    int offerGeneration = 0;

private:
    const Survivors* Row() const;
    engine::Routine DayHeroTimer();
    engine::Routine DelayedVideoUpgrade();
    engine::Routine LevelScaler();
    engine::Routine SetPowerPlashkaSize(bool open);
};
