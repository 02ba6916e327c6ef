// GameGui: the main menu as the layers below it reach it, through `DataLoader.gui`. The menu
// controller `GUI` implements it and registers itself with SetGui; the data holder and the match
// call it directly, so its redraws run exactly where and when the economy and the match change
// things. Nothing below the menu includes the menu itself.
#pragma once

#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

class GameGui : public engine::Component {
public:
    // The animator's flag of the secret widget: open while a money box of the day is to be found.
    static constexpr const char* kSecretOpened = "IsOpened";

    engine::Ref<engine::GameObject> newSecret;     // marker of a money box not yet picked today
    engine::Ref<engine::Animator> secretAnimator;  // the secret widget; flag kSecretOpened
    bool isnewHeroOpened = false;                  // a hero opened during the match; cleared at match start

    // Data start-up, after the player was reset: shows the play and joystick panels and the
    // tutorial panel.
    virtual void StartTutorialAfterReset() = 0;
    // Economy, after every change of the player's coins: redraws the coin counter.
    virtual void UpdateMoney() = 0;
    // Match bookkeeping: redraws the coins counted in the current match.
    virtual void UpdateMoney(double money) = 0;
    // Economy, when a hero may have become available: announces newly opened heroes.
    virtual void CheckOpenedHeroes() = 0;
    // After upgrades, hero opening and claims: refreshes the hero and achievement lists.
    virtual void UpdateMenuContent() = 0;

    // Game mode controller: the loading overlay around scene swaps (true shows, false fades out),
    // the ends of a match, the arena start and the boss progress bar.
    virtual void Loading(bool state) = 0;
    virtual void GameOver(bool isPause) = 0;
    virtual void WinArena() = 0;
    virtual void DailyBossComplete() = 0;
    virtual void StartArena() = 0;
    virtual void RefreshProgressToBoss() = 0;
    // A boss on its set-up and on every hit, the killing one included: the boss health bar and name.
    virtual void RefreshBossHealth(float maxCountHealth, float countHealth, const std::string& name) = 0;
    // Wave director on play start, boss arrival, boss death and daily boss start: the top panel's
    // boss mode.
    virtual void SetTopPanelAnimationState(bool bossInDaHause) = 0;

    // The hero list, after the first level-up ever: the upgrade tutorial ends.
    virtual void UpgradeTutorialComplete() = 0;
    // The results screen's exit, in this order: back to the idle world, the "MainMenu" state, the
    // interstitial pacing step.
    virtual void MainMenu() = 0;
    virtual void ChangeAnimationState(const std::string& trigger) = 0;
    virtual void TryToShowInterstirial() = 0;

    // The idle income manager: true while heroes wait to be announced (no offline popup then).
    virtual bool HasHeroesInQueue() const { return false; }
    // The idle income manager's connection check: blocks the game while not connected, and on
    // reconnection refreshes the clock and the idle income.
    virtual void NoInternetPanel(bool /*isConnected*/) {}
    // The idle income manager's offline popup: the popup container shown with `dialog` alone in it.
    virtual void ShowPopupAlone(engine::GameObject& dialog) { dialog.SetActive(true); }

    // The arena's part of the battle screen; a menu without it ignores them. The car at its
    // set-up: one icon per canister of the tank. A canister picked up or delivered: the icons of
    // the canisters in hand. The arena countdown each second and when it stops: the fuel-tank bar.
    virtual void InitCanistersUI(int /*countCanisters*/) {}
    virtual void RefreshCarCaravanProgress(int /*canistersInHand*/) {}
    virtual void RefreshArenaTimeRemaining(float /*seconds*/, bool /*setFull*/, float /*countdownLength*/) {}
    virtual void RefreshFuelTankFill(float /*capacity*/, float /*value*/) {}
};
