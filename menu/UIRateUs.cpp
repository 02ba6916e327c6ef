/*
 * Runs the star-rating prompt from opening to closing. Show brings it up, a star click stores the
 * rating through SetStars and unlocks the submit button, and OnSubmit or OnCancel closes the
 * popups and logs the outcome. The rating is shared through activeStarsCount.
 */
#include "menu/UIRateUs.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "menu/GUI.h"
#include "menu/PopUpsPanel.h"
#include "menu/UIController.h"
#include "services/AnalyticsManager.h"

VEXLINGS_COMPONENT(UIRateUs);

void UIRateUs::Awake() {
    ClaimInstance(instance);
}

void UIRateUs::Fields(engine::FieldVisitor& v) {
    v.Field("starButtons", starButtons);
    v.Field("submit", submit);
    v.Field("buttonCancel", buttonCancel);
    v.Field("starActive", starActive);
    v.Field("starInactive", starInactive);
    v.Field("submitActive", submitActive);
    v.Field("storeUrl", storeUrl);
}

void UIRateUs::Start() {
    if (engine::Button* b = submit.get()) {
        // Stays off until SetStars has stored a rating.
        b->interactable = false;
        b->onClick.AddListener([this] { OnSubmit(); });
    }
    if (engine::Button* b = buttonCancel.get()) b->onClick.AddListener([this] { OnCancel(); });
    // Each listener captures its own count by value: index 0 stands for one star, index 4 for
    // five.
    for (std::size_t i = 0; i < starButtons.size(); ++i)
        if (engine::Button* star = starButtons[i].get())
            star->onClick.AddListener([this, count = static_cast<int>(i) + 1] { SetStars(count); });
}

void UIRateUs::OnEnable() {
    if (UIController* ui = UIController::instance) ui->Scale(transform());
}

// Redraws the whole row, so a lower choice also darkens stars lit before. A count of 3 lights
// indexes 0 to 2.
void UIRateUs::SetStars(int count) {
    for (std::size_t i = 0; i < starButtons.size(); ++i)
        if (engine::Button* star = starButtons[i].get())
            if (auto* image = star->GetComponent<engine::Image>())
                image->sprite = static_cast<int>(i) < count ? starActive : starInactive;
    if (engine::Button* b = submit.get()) {
        b->interactable = true;
        if (auto* image = b->GetComponent<engine::Image>()) image->sprite = submitActive;
    }
    activeStarsCount = count;
}

// Opens through the popup panel when there is one; otherwise the prompt just activates its own
// object.
void UIRateUs::Show() {
    if (GUI* menu = GUI::instance)
        if (PopUpsPanel* popups = menu->popUpsPanel.get()) {
            popups->OpenDialog(&gameObject());
            return;
        }
    gameObject().SetActive(true);
}

void UIRateUs::OnSubmit() {
    if (activeStarsCount <= 0) return;
    // With the threshold at 4, a rating of 3 is only logged, while 4 or 5 also opens the store
    // page.
    if (activeStarsCount >= kStoreFromStars) engine::Application::OpenURL(storeUrl);
    if (GUI* menu = GUI::instance)
        if (PopUpsPanel* popups = menu->popUpsPanel.get()) popups->DisablePopups();
    AnalyticsManager::LogEvent("Rate", {{"Stars", std::to_string(activeStarsCount)}});
}

void UIRateUs::OnCancel() {
    if (GUI* menu = GUI::instance)
        if (PopUpsPanel* popups = menu->popUpsPanel.get()) popups->DisablePopups();
    AnalyticsManager::LogEvent("RateCanceled");
}
