// UISurvivorUpgradePanel: the hero upgrade list of the main menu, one SurviviorContent cell per row
// of the hero table, scrolling sideways. Built once by the menu's start-up (CreateCells); refreshed
// by the main menu  after upgrades, openings, language changes and money
// changes; after every match the bookkeeping has it choose the cell that offers a video upgrade.
#pragma once

#include "engine/Signal.h"
#include "engine/UIBaseScrollPanel.h"
#include "screens/SurviviorContent.h"

class UISurvivorUpgradePanel : public engine::UIBaseScrollPanel<SurviviorContent> {
public:
    static inline UISurvivorUpgradePanel* instance = nullptr;
    static constexpr float kScrollRate = 2500.0f;  // units per second towards a cell
    static constexpr int kVideoFromLevel = 3;      // player level from which videos are offered
    static constexpr double kUnlockPause = 0.1;
    static constexpr const char* kScrollRoutine = "ScrollToHero";

    // The main menu's root rectangle (its width decides where a cell counts as in view).
    engine::Ref<engine::RectTransform> mainMenuRect;

    HeroType lastOpenedHeroType = HeroType::AUTOMATIC;
    bool animationCompleted = true;

    void Awake() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    void CreateCells() override;
    void UpdateAllContent() override;
    int GetCellCount() const override;

    void UpdateInactiveButton();
    void SetRandomVideo();
    void SetOpenedheroIcon(HeroType type, engine::RawImage* icon);
    void AnimateLastheroOpened();
    bool AnimationCompleted() const { return animationCompleted; }
    void ActivateHeroCams(bool active);
    void ScrollToStart();
    void SetScrollEnabled(bool enabled);

    int GetHeroIndex(HeroType type) const;
    void StartScrollToHero(int heroIndex);
    // The cell that offers the video upgrade, or nullptr.
    SurviviorContent* VideoCell() const;

private:
    engine::Routine ScrollToHero(int heroIndex);
    engine::Routine DelayedAnimation();

    bool animating_ = false;
    engine::Connection matchCounted_;  // ends with the component
};
