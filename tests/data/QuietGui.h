// A main menu that does nothing: for tests of the layers below the menu that reach it through
// DataLoader::gui. A test overrides what it watches, or looks at the widgets (newSecret,
// secretAnimator).
#pragma once

#include <string>

#include "data/GameGui.h"

class QuietGui : public GameGui {
public:
    void StartTutorialAfterReset() override {}
    void UpdateMoney() override {}
    void UpdateMoney(double) override {}
    void CheckOpenedHeroes() override {}
    void UpdateMenuContent() override {}
    void Loading(bool) override {}
    void GameOver(bool) override {}
    void WinArena() override {}
    void DailyBossComplete() override {}
    void StartArena() override {}
    void RefreshProgressToBoss() override {}
    void RefreshBossHealth(float, float, const std::string&) override {}
    void SetTopPanelAnimationState(bool) override {}
    void UpgradeTutorialComplete() override {}
    void MainMenu() override {}
    void ChangeAnimationState(const std::string&) override {}
    void TryToShowInterstirial() override {}
};
