// The battle HUD of GUI: progress to the next boss, the boss's health, the booster buttons, the
// canisters carried to the car and the fuel tank. Bars are widths of a full width taken at start;
// a zero target, health or countdown gives an empty bar, never a division by zero.
#include <algorithm>

#include "battle/AbilityButton.h"
#include "battle/WavesManager.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "menu/GUI.h"
#include "services/LanguageManager.h"

namespace {
// The animator looks its parameters up by these strings, so each must match the spelling in the
// animator controller.
constexpr const char* kHideAll = "HideAll";
constexpr const char* kBossInDaHause = "BossInDaHause";
constexpr const char* kApocalypse = "Apocalypse";
constexpr const char* kDeliverRoutine = "DeliverCanisters";
constexpr float kBoosterButtonY = 25.0f;
// The offset below is half of this spacing, which is what centres a row in CanisterPosition;
// change the two together.
constexpr float kCanisterSpacing = 80.0f;
constexpr float kCanisterOffset = 40.0f;
// Marks a canister still to be picked up. DeliverCanisters reads an alpha below 1 as that state,
// so this must stay under 1.
constexpr float kDimAlpha = 0.3f;
constexpr float kEmptyTankWidth = 5.0f;
// Scale lost per second: an icon at scale 1 is gone in an eighth of a second.
constexpr float kCanisterShrinkRate = 8.0f;
constexpr float kCanisterMoveRate = 100.0f;
}  // namespace

// The negated comparisons also turn a NaN total into 0. The ratio is held to 0..1: full 200, value
// 30 and whole 120 give 50, and a value beyond the whole stays at 200.
float GUI::BarWidth(float full, float value, float whole) {
    if (!(whole > 0) || !(full > 0)) return 0.0f;
    return full * std::clamp(value / whole, 0.0f, 1.0f);
}

// Centres a row of `count` icons on x = 0: three icons land at -80, 0 and 80, two at -40 and 40.
engine::Vector2 GUI::CanisterPosition(int index, int count) {
    return {
        (static_cast<float>(index) - static_cast<float>(count) * 0.5f) * kCanisterSpacing + kCanisterOffset,
        0};
}

void GUI::SetBarWidth(const engine::Ref<engine::RectTransform>& bar, float width) {
    if (engine::RectTransform* rect = bar.get())
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, std::max(width, 0.0f));
}

// Puts the top panel in its state between bosses. The bars' parents are switched rather than the
// bars, so whatever surrounds a bar appears and disappears with it.
void GUI::RefreshBossUI() {
    if (fillProgressToBoss && fillProgressToBoss->transform().parent())
        fillProgressToBoss->transform().parent()->gameObject().SetActive(true);
    if (fillBossHealth && fillBossHealth->transform().parent())
        fillBossHealth->transform().parent()->gameObject().SetActive(false);
    if (engine::Animator* top = topPanelAnimator.get()) top->SetBool(kHideAll, false);
    RefreshProgressToBoss();
}

void GUI::RefreshProgressToBoss() {
    WavesManager* waves = WavesManager::instance;
    GameManager* game = GameManager::instance;
    if (!waves || !game) return;
    // While a boss is present the bar stays full, whatever the points do.
    if (waves->bossInDaHause) {
        SetBarWidth(fillProgressToBoss, maxWidthProgressToBoss);
        return;
    }
    // The target counts as a distance from the points at the last boss's death, not as a total:
    // death at 100, target 50 and 120 points now fill 20/50 of the bar.
    SetBarWidth(fillProgressToBoss,
                BarWidth(maxWidthProgressToBoss, game->Points - static_cast<float>(waves->bossDeadAtPoints),
                         static_cast<float>(waves->GetNextBossTargetPoints())));
}

// Passing false only clears the animator flag; the health bar's parent stays active until
// RefreshBossUI hides it.
void GUI::SetTopPanelAnimationState(bool bossInDaHause) {
    if (bossInDaHause) {
        if (engine::ParticleSystem* fx = progressToBossFx.get()) fx->Play();
        if (fillBossHealth && fillBossHealth->transform().parent())
            fillBossHealth->transform().parent()->gameObject().SetActive(true);
    }
    if (engine::Animator* top = topPanelAnimator.get()) top->SetBool(kBossInDaHause, bossInDaHause);
}

void GUI::RefreshBossHealth(float maxCountHealth, float countHealth, const std::string& name) {
    WavesManager* waves = WavesManager::instance;
    // At zero health the progress bar is emptied for the next boss, or the top panel is told to
    // hide if no further target is set. Without a WavesManager the bar is emptied too.
    if (countHealth <= 0) {
        if (waves && waves->GetNextBossTargetPoints() <= 0) {
            if (engine::Animator* top = topPanelAnimator.get()) top->SetBool(kHideAll, true);
        } else {
            SetBarWidth(fillProgressToBoss, 0);
        }
    }
    // This also runs after a death: as long as the boss flag is still set, the name is kept up and
    // the health bar gets width 0 through BarWidth.
    if (waves && waves->bossInDaHause) {
        SetBarWidth(fillBossHealth, BarWidth(maxWidthBossHealth, countHealth, maxCountHealth));
        if (engine::Text* text = bossNameText.get()) {
            if (LanguageManager* language = LanguageManager::instance) {
                text->text = language->GetLocalizedText(name);
                // The font is set together with the text because each language carries its own.
                text->font = language->currentLanguage().font;
            } else {
                text->text = name;
            }
        }
    } else {
        SetBarWidth(fillBossHealth, 0);
    }
}

void GUI::PrepareBoosters() {
    // Without a GameManager the match counts as not arena, so the kill-all button is the one
    // shown.
    const bool arena = GameManager::instance && GameManager::instance->currentGameMode == GameModes::Arena;
    if (killAllRect) killAllRect->gameObject().SetActive(!arena);
    if (incSpeedRect) incSpeedRect->gameObject().SetActive(arena);
    // Buttons just hidden are reset as well, so none keeps its state for a later match. The x from
    // the layout is kept and only the height is set.
    for (const auto* button : {&killAllRect, &newSurvivorRect, &incSpeedRect}) {
        engine::RectTransform* rect = button->get();
        if (!rect) continue;
        rect->SetAnchoredPosition({rect->anchoredPosition().x, kBoosterButtonY});
        if (AbilityButton* ability = rect->GetComponent<AbilityButton>()) ability->Reset();
    }
}

// Makes the icon row match the count by trimming or extending the existing list, then puts each
// icon back to dim and in place. `imageCanister` is the template for copies and is itself never an
// entry of the list.
void GUI::InitCanistersUI(int countCanisters) {
    const int n = std::max(countCanisters, 0);  // a negative count shows no icons
    engine::Image* icon = imageCanister.get();
    // Surplus icons go from the back, so those kept hold their indices.
    while (static_cast<int>(imageCanisters.size()) > n) {
        if (engine::Image* last = imageCanisters.back().get()) engine::Destroy(last->gameObject());
        imageCanisters.pop_back();
    }
    // Without a template no icon can be added, and the row stays as short as it is.
    while (icon && static_cast<int>(imageCanisters.size()) < n) {
        engine::GameObject& copy = engine::Instantiate(icon->gameObject(), icon->transform().parent());
        imageCanisters.emplace_back(copy.GetComponent<engine::Image>());
    }
    for (int i = 0; i < static_cast<int>(imageCanisters.size()); ++i) {
        engine::Image* canister = imageCanisters[static_cast<std::size_t>(i)].get();
        if (!canister) continue;
        // The template is hidden at the end of this method, so a copy made on a later call may
        // start hidden.
        canister->gameObject().SetActive(true);
        canister->color = engine::Color{1, 1, 1, kDimAlpha};
        if (engine::RectTransform* rect = engine::RectTransformOf(canister->gameObject()))
            rect->SetAnchoredPosition(CanisterPosition(i, n));
    }
    if (icon) icon->gameObject().SetActive(false);
    if (imageWeight1) imageWeight1->gameObject().SetActive(false);
    if (imageWeight2) imageWeight2->gameObject().SetActive(false);
}

// Shows how many canisters are in hand. Each call lights one icon, the one at index c - 1, so
// counts are expected to rise one at a time: 1 lights index 0, 2 lights index 1. Zero or less
// means the hands were emptied and starts the delivery animation.
void GUI::RefreshCarCaravanProgress(int canistersInHand) {
    const int c = canistersInHand;
    if (c <= 0) {
        // A run still in progress is stopped first, so two routines never edit the icon list at
        // once.
        StopCoroutine(kDeliverRoutine);
        if (gameObject().activeInHierarchy()) StartCoroutine(kDeliverRoutine, DeliverCanisters());
    } else if (c - 1 < static_cast<int>(imageCanisters.size())) {
        if (engine::Image* canister = imageCanisters[static_cast<std::size_t>(c - 1)].get()) {
            if (auto* fx = canister->GetComponentInChildren<engine::ParticleSystem>()) fx->Play();
            canister->color = engine::Color{1, 1, 1, 1};
        }
    }
    // Two in hand show the first weight image and three the second; other counts hide both.
    if (imageWeight1) imageWeight1->gameObject().SetActive(c == 2);
    if (imageWeight2) imageWeight2->gameObject().SetActive(c == 3);
}

// Shrinks the lit icons away one after another, drops their entries, then slides the rest to the
// centred places of the shorter row. With five icons and two lit, three remain at x 0, 80 and 160
// and move to -80, 0 and 80.
engine::Routine GUI::DeliverCanisters() {
    int remaining = 0;
    for (const auto& ref : imageCanisters) {
        engine::Image* canister = ref.get();
        if (!canister || !canister->gameObject().activeSelf()) continue;
        // Still dim, so not picked up: it stays in the row.
        if (canister->color.a < 1) {
            ++remaining;
            continue;
        }
        // The reference is read again after each frame's wait, because the icon may have been
        // destroyed meanwhile.
        while ((canister = ref.get()) && canister->transform().localScale().x > 0) {
            const float s = std::max(
                0.0f, canister->transform().localScale().x - kCanisterShrinkRate * engine::Time::deltaTime());
            canister->transform().SetLocalScale({s, s, s});
            co_await engine::NextFrame{};
        }
        if ((canister = ref.get())) engine::Destroy(canister->gameObject());
    }
    const int size = static_cast<int>(imageCanisters.size());
    // Lit icons sit at the front, since RefreshCarCaravanProgress lights from index 0 upwards, so
    // removing the first `size - remaining` entries removes the delivered ones: 5 - 3 = 2.
    const int drop = std::clamp(size - remaining, 0, size);
    imageCanisters.erase(imageCanisters.begin(), imageCanisters.begin() + drop);
    const int m = static_cast<int>(imageCanisters.size());
    for (int j = 0; j < m; ++j) {
        const engine::Vector2 target = CanisterPosition(j, m);
        // One icon finishes its slide before the next starts; 80 units at 100 per second take 0.8
        // seconds.
        while (true) {
            engine::Image* canister = imageCanisters[static_cast<std::size_t>(j)].get();
            engine::RectTransform* rect =
                canister ? engine::RectTransformOf(canister->gameObject()) : nullptr;
            if (!rect) break;
            const engine::Vector2 now = rect->anchoredPosition();
            const engine::Vector3 moved = engine::Vector3::MoveTowards(
                {now.x, now.y, 0}, {target.x, target.y, 0}, kCanisterMoveRate * engine::Time::deltaTime());
            const engine::Vector2 next{moved.x, moved.y};
            rect->SetAnchoredPosition(next);
            // Exact equality is enough because MoveTowards returns the target itself once a step
            // covers the gap.
            if (next == target) break;
            co_await engine::NextFrame{};
        }
    }
}

// The tank fills as the countdown runs down: with a full width of 200, 15 of 60 seconds left give
// 200 - 50 = 150. `setFull` overrides the countdown and raises the apocalypse flag, which the
// other paths clear.
void GUI::RefreshArenaTimeRemaining(float seconds, bool setFull, float countdownLength) {
    engine::Animator* apocalypse = animatorApocalypseUI.get();
    if (setFull) {
        SetBarWidth(fillFuelTank, maxWidthFuelTank);
        if (apocalypse) apocalypse->SetBool(kApocalypse, true);
        return;
    }
    if (apocalypse) apocalypse->SetBool(kApocalypse, false);
    // At the very start the formula below would give width 0, so a thin strip is shown instead.
    if (seconds == countdownLength) {
        SetBarWidth(fillFuelTank, kEmptyTankWidth);
        return;
    }
    if (fillFuelTank && fillFuelTank->transform().parent())
        fillFuelTank->transform().parent()->gameObject().SetActive(true);
    SetBarWidth(fillFuelTank, maxWidthFuelTank - BarWidth(maxWidthFuelTank, seconds, countdownLength));
}

void GUI::RefreshFuelTankFill(float /*capacity*/, float /*value*/) {}
