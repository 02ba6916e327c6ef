// What the main menu (menu/GUI) and the hero list (screens/UISurvivorUpgradePanel) ask of each
// other. Both are top-layer screens that must not include each other, so each implements its side
// here and registers it while it lives; callers find the side through `current` and do nothing when
// it is not there (a test scene without a menu, or the menu being torn down).
#pragma once

#include <string>

#include "data/SaveData.h"

namespace engine {
class RawImage;
}

// Implemented by the hero upgrade list.
class HeroListLink {
public:
    static inline HeroListLink* current = nullptr;

    // Every cell re-reads the record.
    virtual void UpdateAllContent() = 0;
    // Every cell's coin button follows the money.
    virtual void UpdateInactiveButton() = 0;
    // Chooses the cell that offers an upgrade for a video (after every match and after a doubling).
    virtual void SetRandomVideo() = 0;
    // The announcement of a newly opened hero: its portrait into `icon`; the list then owes an
    // animation, reported done by AnimationCompleted.
    virtual void SetOpenedheroIcon(HeroType type, engine::RawImage* icon) = 0;
    virtual void AnimateLastheroOpened() = 0;
    virtual bool AnimationCompleted() const = 0;
    virtual void ActivateHeroCams(bool active) = 0;
    // Back to the left edge, keeping the vertical position.
    virtual void ScrollToStart() = 0;
    // The upgrade tutorial holds the list still.
    virtual void SetScrollEnabled(bool enabled) = 0;

protected:
    ~HeroListLink() = default;
};

// Implemented by the main menu.
class MainMenuLink {
public:
    static inline MainMenuLink* current = nullptr;

    virtual void UpdateMenuContent() = 0;
    virtual void UpgradeTutorialComplete() = 0;
    virtual void CheckOpenedHeroes() = 0;
    // The results screen's exit, in this order.
    virtual void MainMenu() = 0;
    virtual void ChangeAnimationState(const std::string& trigger) = 0;
    virtual void TryToShowInterstirial() = 0;

protected:
    ~MainMenuLink() = default;
};
