/*
 * Takes one booster button through its cycle: a click enters DoIt, which fires the effect, pays
 * from the stock, announces the booster, locks the button and starts FillBar. FillBar ends in
 * Refresh, which unlocks the button if stock is left. The walking speed factor is static in
 * SurvivorHuman, so a boost set by one button holds for the whole squad until StopIncSpeed puts it
 * back to 1.
 */
#include "battle/AbilityButton.h"

#include <string>

#include "battle/SpawnManager.h"
#include "battle/SurvivorHuman.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/PlayerPrefs.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(AbilityButton);

void AbilityButton::Fields(engine::FieldVisitor& v) {
    v.Field("abilityType", abilityType);
    v.Field("cooldownTime", cooldownTime);
    v.Field("filledImage", filledImage);
    v.Field("countText", countText);
    v.Field("button", button);
    v.Field("sound", sound);
    v.Field("speedMultiplier", speedMultiplier);
    v.Field("workTime", workTime);
}

void AbilityButton::Awake() {
    if (!button) button = GetComponent<engine::Button>();
    if (engine::Button* b = button.get()) b->onClick.AddListener([this] { DoIt(); });
}

// A match also needs its game-time call still scheduled and time moving, so a press during a pause
// with time scale 0 is ignored.
bool AbilityButton::PlayRunning() {
    const GameManager* game = GameManager::instance;
    return game && game->currentGameMode != GameModes::Idle &&
           game->IsInvoking(GameManager::kIncreaseGameTime) && engine::Time::timeScale() > 0;
}

// Without a loader the stock reads as 0, which blocks the stocked boosters but not IncSpeed, as
// HasStock lets that one through.
int AbilityButton::Stock() const {
    const DataLoader* loader = DataLoader::Instance();
    return loader ? loader->GetBoostersCount(abilityType) : 0;
}

// Covers the button and the stock only; DoIt checks the tutorial and the running match itself.
bool AbilityButton::IsReady() const {
    const engine::Button* b = button.get();
    return b && b->interactable && isActiveAndEnabled() && HasStock();
}

void AbilityButton::DoIt() {
    if (!engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted) || !PlayRunning()) return;
    // Never fired on credit: with the stock spent the press does nothing but show it.
    if (!HasStock()) {
        Refresh();
        return;
    }

    switch (abilityType) {
        case BoosterType::IncSpeed:
            SurvivorHuman::moveForceAbilityMultiplier = speedMultiplier;
            // The pending stop is dropped first, or it would cut the new boost short: with
            // workTime 5, presses at 0 and 3 seconds end the boost at 8, not 5. The factor is
            // assigned, so repeated presses do not stack.
            CancelInvoke(kStopIncSpeed);
            Invoke(kStopIncSpeed, &AbilityButton::StopIncSpeed, workTime);
            break;
        case BoosterType::KillAll:
            if (GameManager* game = GameManager::instance) game->KillAll();
            break;
        default:
            if (SpawnManager* spawns = SpawnManager::instance) spawns->OneMoreParashute();
            break;
    }
    // Paid before Refresh and the later HasStock check, so both see what is left. Firing the last
    // booster therefore starts no cooldown.
    if (abilityType != BoosterType::IncSpeed)
        if (DataLoader* loader = DataLoader::Instance()) loader->UseBoosters(abilityType);
    fired.Emit(abilityType);

    Refresh();
    if (SoundManager* audio = SoundManager::Instance) audio->PlaySound(sound);
    // Must follow Refresh, which turns the button on whenever stock is left.
    if (engine::Button* b = button.get()) b->interactable = false;
    if (cooldownTime >= 0 && HasStock()) {
        // Ends a bar still filling, so that two routines never advance the same image.
        StopCooldown();
        StartCoroutine(kFillBar, FillBar());
    }
}

void AbilityButton::Refresh() {
    engine::Button* b = button.get();
    if (b) b->interactable = true;
    // IncSpeed has no stock, so its count text is left alone and it is not switched off here.
    if (abilityType == BoosterType::IncSpeed) return;
    const int stock = Stock();
    if (engine::Text* count = countText.get()) count->text = std::to_string(stock);
    if (stock <= 0) {
        StopCooldown();
        SetBarShown(false);
        if (b) b->interactable = false;
    }
}

void AbilityButton::Reset() {
    StopCooldown();
    SetBarShown(false);
    Refresh();
}

void AbilityButton::StopIncSpeed() {
    SurvivorHuman::moveForceAbilityMultiplier = 1.0f;
}

engine::Routine AbilityButton::FillBar() {
    engine::Image* bar = filledImage.get();
    if (bar) bar->SetFillAmount(0);
    SetBarShown(true);
    float left = static_cast<float>(cooldownTime);
    // Each frame adds its share of the whole: with cooldownTime 10, a frame of 0.02 seconds adds
    // 0.002. The image is fetched again on each pass because it may be gone after the wait.
    while (left > 0) {
        const float dt = engine::Time::deltaTime();
        left -= dt;
        if (engine::Image* fill = filledImage.get())
            fill->SetFillAmount(fill->fillAmount() + dt / cooldownTime);
        co_await engine::NextFrame{};
    }
    // The summed steps may miss 1 slightly, so the full bar is set outright.
    if (engine::Image* fill = filledImage.get()) fill->SetFillAmount(1);
    SetBarShown(false);
    Refresh();
}

void AbilityButton::SetBarShown(bool shown) {
    engine::Image* bar = filledImage.get();
    if (!bar) return;
    // The bar's frame, unless the bar sits right on the button: hiding the button would end its
    // cooldown with it.
    engine::Transform* parent = bar->transform().parent();
    const bool ownFrame = parent && &parent->gameObject() != &gameObject();
    (ownFrame ? parent->gameObject() : bar->gameObject()).SetActive(shown);
}

void AbilityButton::StopCooldown() {
    StopCoroutine(kFillBar);
}
