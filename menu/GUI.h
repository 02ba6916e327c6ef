// The main menu controller. Only what the data holder and the economy call is
// here so far; the menu itself (states, popups, HUD) builds on this class.
#pragma once

#include <string>

#include "data/GameGui.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

class GUI : public GameGui {
public:
    static inline GUI* instance = nullptr;

    // --- widgets set in the scene ---
    engine::Ref<engine::GameObject> PlayUI;
    engine::Ref<engine::GameObject> JoystickUI;
    engine::Ref<engine::GameObject> TutorialUI;
    // newSecret and isnewHeroOpened: see GameGui.

    void Awake() override;
    // Registers with the data holder before the first tick (marks the game data initialised).
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    // Data start-up, after the player was reset: shows the play and joystick panels and the
    // tutorial panel.
    void StartTutorialAfterReset() override;
    // Economy, after every change of the player's coins: redraws the coin counter.
    void UpdateMoney() override;
    // Match bookkeeping: redraws the coins counted in the current match.
    void UpdateMoney(double money) override;
    // Economy, when a hero may have become available: announces newly opened heroes.
    void CheckOpenedHeroes() override;
    // After upgrades, hero opening and claims: refreshes the hero and achievement lists.
    void UpdateMenuContent() override;

    // Game mode controller: the loading overlay around scene swaps (true shows, false fades out),
    // the ends of a match, the arena start and the boss progress bar.
    void Loading(bool state) override;
    void GameOver(bool isPause) override;
    void WinArena() override;
    void DailyBossComplete() override;
    void StartArena() override;
    void RefreshProgressToBoss() override;
    // A boss on its set-up and on every hit, the killing one included: the boss health bar and name.
    void RefreshBossHealth(float maxCountHealth, float countHealth, const std::string& name) override;
    // Wave director on play start, boss arrival, boss death and daily boss start: the top panel's
    // boss mode.
    void SetTopPanelAnimationState(bool bossInDaHause) override;
};
