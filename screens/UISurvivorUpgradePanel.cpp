/*
 * Runs the hero list as a whole: it builds and refreshes the cells, hands the video offer to one
 * of them, and scrolls to a hero. SetRandomVideo runs on the matchCounted signal and moves the
 * offer by clearing all cells before trying random ones. A newly opened hero takes two calls in
 * order: SetOpenedheroIcon records it and clears animationCompleted, then AnimateLastheroOpened
 * plays the scroll and effects, after which the flag is set again.
 */
#include "screens/UISurvivorUpgradePanel.h"

#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(UISurvivorUpgradePanel);

void UISurvivorUpgradePanel::Awake() {
    ClaimInstance(instance);
    // The callback captures this, so OnDestroy has to drop the connection before the panel is
    // gone.
    matchCounted_ = DataLoader::matchCounted.Connect([this] { SetRandomVideo(); });
}

void UISurvivorUpgradePanel::OnDestroy() {
    matchCounted_.Reset();
}

void UISurvivorUpgradePanel::Fields(engine::FieldVisitor& v) {
    UIBaseScrollPanel::Fields(v);
    v.Field("mainMenuRect", mainMenuRect);
}

int UISurvivorUpgradePanel::GetCellCount() const {
    DataLoader* data = DataLoader::Instance();
    return data ? static_cast<int>(data->survivors.size()) : 0;
}

// The base call creates the cells; both refreshes walk dataArray and would find nothing to fill
// before it.
void UISurvivorUpgradePanel::CreateCells() {
    UIBaseScrollPanel::CreateCells();
    UpdateAllContent();
    UpdateInactiveButton();
}

void UISurvivorUpgradePanel::UpdateAllContent() {
    for (const auto& cell : dataArray)
        if (SurviviorContent* c = cell.get()) c->UpdateContent();
}

void UISurvivorUpgradePanel::UpdateInactiveButton() {
    for (const auto& cell : dataArray)
        if (SurviviorContent* c = cell.get()) c->UpdateInactiveButton();
}

SurviviorContent* UISurvivorUpgradePanel::VideoCell() const {
    for (const auto& cell : dataArray)
        if (SurviviorContent* c = cell.get(); c && c->canMakeVideoUpgrade) return c;
    return nullptr;
}

// Offers are withdrawn before the conditions are checked, so an early return leaves no cell with
// an old one. Empty slots in dataArray do not become candidates.
void UISurvivorUpgradePanel::SetRandomVideo() {
    std::vector<int> candidates;
    for (std::size_t i = 0; i < dataArray.size(); ++i) {
        if (SurviviorContent* c = dataArray[i].get()) {
            c->SetVideoButton(false);
            candidates.push_back(static_cast<int>(i));
        }
    }
    const bool available = AdsManager::instance && AdsManager::instance->IsRewardedVideoAvailable();
    const bool tutorialDone = GameManager::instance && GameManager::instance->IsTutorialCompleted();
    DataLoader* data = DataLoader::Instance();
    if (!available || !tutorialDone || !data || data->GetCurrentPlayerLevel() < kVideoFromLevel) return;
    // Draws without repetition until a cell accepts. With candidates 0, 1, 2 and cell 1 refusing,
    // 0 and 2 remain; each refusal shortens the list, so the loop ends even if no cell can take
    // the offer.
    while (!candidates.empty()) {
        const int at = engine::Random::Range(0, static_cast<int>(candidates.size()));
        const int index = candidates[static_cast<std::size_t>(at)];
        SurviviorContent* cell = Cell(index);
        if (cell && cell->SetVideoButton(true)) {
            StartScrollToHero(index);
            AnalyticsManager::LogEvent("AddedVideoButton", {{"Hero", EnumName(cell->type)}});
            return;
        }
        candidates.erase(candidates.begin() + at);
    }
}

// Falls back to 0, the first cell, when no cell holds the type, so callers cannot tell a miss from
// a real first place.
int UISurvivorUpgradePanel::GetHeroIndex(HeroType type) const {
    for (std::size_t i = 0; i < dataArray.size(); ++i)
        if (SurviviorContent* c = dataArray[i].get(); c && c->heroData.heroType == type)
            return static_cast<int>(i);
    return 0;
}

// Stops the scroll started earlier under this name, since two of them would move the same content
// at once.
void UISurvivorUpgradePanel::StartScrollToHero(int heroIndex) {
    StopCoroutine(kScrollRoutine);
    if (gameObject().activeInHierarchy()) StartCoroutine(kScrollRoutine, ScrollToHero(heroIndex));
}

// Rewinds the list to x 0, then moves it left in real time until the hero's cell is in view. A
// cell that already fits gives a positive target, so the loop does not run.
engine::Routine UISurvivorUpgradePanel::ScrollToHero(int heroIndex) {
    engine::ScrollRect* scroll = scrollRect.get();
    engine::RectTransform* content = scroll ? scroll->content.get() : nullptr;
    SurviviorContent* templateCell = cellTemplate.get();
    if (!content || !templateCell || !templateCell->rectTransform) co_return;
    content->SetAnchoredPosition({0, content->anchoredPosition().y});
    co_await engine::NextFrame{};
    const float width = mainMenuRect ? mainMenuRect->rect().width : 0;
    const float pitch = templateCell->rectTransform->rect().width + distanceBetweenCells;
    if (pitch <= 0) co_return;
    // Puts the cell's right edge at the menu's right edge, counting one pitch per cell. Width
    // 1000, pitch 250 and index 5 give (4 - 6) * 250 = -500; index 0 gives 750.
    const float target = (width / pitch - static_cast<float>(heroIndex + 1)) * pitch;
    while ((content = scroll && scrollRect ? scrollRect->content.get() : nullptr) &&
           content->anchoredPosition().x > target + 2 * distanceBetweenCells) {
        const engine::Vector2 now = content->anchoredPosition();
        // The max keeps a long frame from overshooting the target: at 0.02 seconds a step is 50
        // units, but from -480 it stops at -500.
        content->SetAnchoredPosition(
            {std::max(target, now.x - kScrollRate * engine::Time::unscaledDeltaTime()), now.y});
        co_await engine::NextFrame{};
    }
}

void UISurvivorUpgradePanel::ScrollToStart() {
    if (engine::ScrollRect* scroll = scrollRect.get())
        if (engine::RectTransform* content = scroll->content.get())
            content->SetAnchoredPosition({0, content->anchoredPosition().y});
}

void UISurvivorUpgradePanel::SetScrollEnabled(bool enabled) {
    if (engine::ScrollRect* scroll = scrollRect.get()) scroll->SetEnabled(enabled);
}

// Arms the animation even when icon is null; without this call animationCompleted stays true and
// AnimateLastheroOpened returns at once.
void UISurvivorUpgradePanel::SetOpenedheroIcon(HeroType type, engine::RawImage* icon) {
    lastOpenedHeroType = type;
    animationCompleted = false;
    if (!icon) return;
    if (SurviviorContent* cell = Cell(GetHeroIndex(type)); cell && cell->rawImage)
        icon->texture = cell->rawImage->texture;
}

void UISurvivorUpgradePanel::AnimateLastheroOpened() {
    // The popup's close and the back key may both ask in one frame: one animation per opened hero.
    if (animationCompleted || animating_) return;
    // A hidden panel cannot show the animation, so it counts as done and AnimationCompleted does
    // not keep its caller waiting.
    if (!gameObject().activeInHierarchy()) {
        animationCompleted = true;
        return;
    }
    animating_ = true;
    StartCoroutine(DelayedAnimation());
}

engine::Routine UISurvivorUpgradePanel::DelayedAnimation() {
    const int index = GetHeroIndex(lastOpenedHeroType);
    // Back to a fresh idle squad behind the new hero; never in a run, which only its end may stop.
    if (GameManager* game = GameManager::instance; game && game->currentGameMode == GameModes::Idle)
        game->Reset();
    co_await ScrollToHero(index);
    // The cell is looked up only now because the scroll took several frames.
    if (SurviviorContent* cell = Cell(index))
        if (engine::ParticleSystem* fx = cell->unlockFX.get()) fx->Play();
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->newHeroOpened);
    co_await engine::WaitForSecondsRealtime{kUnlockPause};
    if (GameGui* menu = DataLoader::gui.get()) menu->UpdateMenuContent();
    animating_ = false;
    animationCompleted = true;
}

void UISurvivorUpgradePanel::ActivateHeroCams(bool active) {
    for (const auto& cell : dataArray)
        if (SurviviorContent* c = cell.get()) c->ActivateCamera(active);
}
