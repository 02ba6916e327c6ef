/*
 * Runs the dialogs as children of one container whose activation drives the rest. Opening a dialog
 * activates the container, which starts the background fade in OnEnable, and then the dialog
 * itself. Closing hides the children and deactivates the container, and OnDisable then hides the
 * background too. A second dialog opened while the container is up starts no new fade.
 */
#include "menu/PopUpsPanel.h"

#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "menu/UIController.h"
#include "screens/UISurvivorUpgradePanel.h"

VEXLINGS_COMPONENT(PopUpsPanel);

namespace {
constexpr const char* kIsOpened = "IsOpened";
constexpr const char* kFadeRoutine = "Fade";
}  // namespace

void PopUpsPanel::Fields(engine::FieldVisitor& v) {
    v.Field("background", background);
    v.Field("openHeroPanel", openHeroPanel);
    v.Field("heroName", heroName);
    v.Field("heroIcon", heroIcon);
    v.Field("dailyPanel", dailyPanel);
    v.Field("dailyHeaderText", dailyHeaderText);
    v.Field("secretPanel", secretPanel);
    v.Field("closedWorldPanel", closedWorldPanel);
    v.Field("bossKillsRemainingTexts", bossKillsRemainingTexts);
    v.Field("shop", shop);
    v.Field("exitPanel", exitPanel);
    v.Field("noInternetPanel", noInternetPanel);
    v.Field("dailyAnimator", dailyAnimator);
    v.Field("secretAnimator", secretAnimator);
    v.Field("closeButtons", closeButtons);
    v.Field("exitConfirmButton", exitConfirmButton);
}

void PopUpsPanel::Awake() {
    for (const auto& button : closeButtons)
        if (engine::Button* b = button.get()) b->onClick.AddListener([this] { DisablePopups(); });
    if (engine::Button* b = exitConfirmButton.get()) b->onClick.AddListener([this] { ExitGame(); });
}

void PopUpsPanel::OnEnable() {
    // Reopening during a fade would otherwise leave two routines writing the same colour.
    StopCoroutine(kFadeRoutine);
    StartCoroutine(kFadeRoutine, Fade());
}

void PopUpsPanel::OnDisable() {
    HideChildren(false);
}

// Starts from clear each time and reaches 215/255, about 0.84, after roughly 0.28 seconds at 3 per
// second. The background is fetched again after each wait in case it was destroyed.
engine::Routine PopUpsPanel::Fade() {
    engine::Image* image = background.get();
    if (!image) co_return;
    image->gameObject().SetActive(true);
    float alpha = 0;
    image->color = engine::Color{0, 0, 0, alpha};
    while (true) {
        co_await engine::NextFrame{};
        image = background.get();
        if (!image) co_return;
        const float next = alpha + kFadeRate * engine::Time::unscaledDeltaTime();
        // The last step is cut to the limit, so a long frame cannot overshoot it.
        if (next >= kBackgroundAlpha) {
            image->color = engine::Color{0, 0, 0, kBackgroundAlpha};
            co_return;
        }
        alpha = next;
        image->color = engine::Color{0, 0, 0, alpha};
    }
}

// Covers direct children only. If the background is to be kept but is unset, every child is
// hidden.
void PopUpsPanel::HideChildren(bool keepBackground) {
    engine::GameObject* keep = keepBackground && background ? &background->gameObject() : nullptr;
    engine::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject& child = t.GetChild(i)->gameObject();
        if (&child != keep) child.SetActive(false);
    }
}

void PopUpsPanel::OpenPopup() {
    gameObject().SetActive(true);
}

void PopUpsPanel::OpenDialog(engine::GameObject* dialog) {
    // The container comes first, as a child of an inactive object does not become visible. A null
    // dialog leaves just the darkened container.
    OpenPopup();
    if (!dialog) return;
    dialog->SetActive(true);
    if (UIController* ui = UIController::instance) ui->Scale(dialog->transform());
}

void PopUpsPanel::OpenDaily() {
    // Without a date the container stays closed and the animator flag is cleared.
    if (!TimeManager::gotDateTime) {
        if (engine::Animator* animator = dailyAnimator.get()) animator->SetBool(kIsOpened, false);
        return;
    }
    OpenDialog(dailyPanel.get());
}

void PopUpsPanel::OpenSecret() {
    if (!TimeManager::gotDateTime) {
        if (engine::Animator* animator = secretAnimator.get()) animator->SetBool(kIsOpened, false);
        return;
    }
    OpenDialog(secretPanel.get());
}

void PopUpsPanel::DisablePopupsWithoutBg() {
    HideChildren(true);
}

void PopUpsPanel::DisablePopups() {
    HideChildren(true);
    gameObject().SetActive(false);
}

void PopUpsPanel::ExitGame() {
    engine::Application::Quit();
}

// The hero panel is tested first because closing it also plays the last hero's animation. The
// no-internet panel swallows the key.
void PopUpsPanel::HandleBack() {
    if (!shown()) return;
    if (openHeroPanel && openHeroPanel->activeInHierarchy()) {
        if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance)
            heroes->AnimateLastheroOpened();
        DisablePopups();
        return;
    }
    if (noInternetPanel && noInternetPanel->activeInHierarchy()) return;
    DisablePopups();
}
