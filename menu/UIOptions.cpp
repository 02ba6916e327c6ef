/*
 * Drives the options screen: its buttons are wired once in Awake, and its texts and sign-in state
 * are refreshed each time it is enabled. The sign-in display follows a flag shared through
 * LeaderboardManager, and the language label follows LanguageManager.
 */
#include "menu/UIOptions.h"

#include "engine/Log.h"
#include "menu/UIController.h"
#include "services/AdsManager.h"
#include "services/LanguageManager.h"
#include "services/LeaderboardManager.h"

VEXLINGS_COMPONENT(UIOptions);

void UIOptions::Awake() {
    // A button left unset in the layout is skipped, so its action is simply not offered.
    auto bind = [](const engine::Ref<engine::Button>& button, std::function<void()> call) {
        if (engine::Button* b = button.get()) b->onClick.AddListener(std::move(call));
    };
    bind(buttonLeaderboard, [this] { ShowLeaderboard(); });
    bind(buttonSignIn, [this] { SignIn(); });
    bind(buttonSignOut, [this] { SignOut(); });
    bind(buttonPrivacy, [this] { Hide(); });
    bind(buttonLanguage, [this] {
        if (engine::GameObject* list = languagePanel.get()) {
            list->SetActive(true);
            if (UIController* ui = UIController::instance) ui->Scale(list->transform());
        }
    });
}

void UIOptions::Fields(engine::FieldVisitor& v) {
    v.Field("languageText", languageText);
    v.Field("SignInObj", SignInObj);
    v.Field("SignOutObj", SignOutObj);
    v.Field("languagePanel", languagePanel);
    v.Field("buttonLeaderboard", buttonLeaderboard);
    v.Field("buttonSignIn", buttonSignIn);
    v.Field("buttonSignOut", buttonSignOut);
    v.Field("buttonPrivacy", buttonPrivacy);
    v.Field("buttonLanguage", buttonLanguage);
}

// Language and sign-in state may change while the screen is hidden, so both are read again here.
void UIOptions::OnEnable() {
    UpdateLanguageText();
    RefreshSignIn();
    if (UIController* ui = UIController::instance) ui->Scale(transform());
}

// Also called by a language cell after a selection, so the label follows while this screen stays
// open.
void UIOptions::UpdateLanguageText() {
    engine::Text* text = languageText.get();
    LanguageManager* language = LanguageManager::instance;
    if (!text || !language) return;
    text->text = language->currentLanguage().languageName;
    text->font = language->currentLanguage().font;
}

// Both objects follow one flag with opposite values, so exactly one of them is active when both
// are set.
void UIOptions::RefreshSignIn() {
    if (engine::GameObject* o = SignOutObj.get()) o->SetActive(LeaderboardManager::loginSuccessful);
    if (engine::GameObject* o = SignInObj.get()) o->SetActive(!LeaderboardManager::loginSuccessful);
}

void UIOptions::ShowLeaderboard() {
    engine::Log::Info("Leaderboard: no games service in this build");
}

void UIOptions::SignIn() {
    // Signing in is the games service's own prompt; this build has none, so it changes nothing.
}

void UIOptions::SignOut() {
    // The flag is cleared before the refresh, which reads it to bring the sign-in object back.
    LeaderboardManager::loginSuccessful = false;
    RefreshSignIn();
}

// Bound to the privacy button: it opens the privacy policy through AdsManager and leaves this
// screen open.
void UIOptions::Hide() {
    if (AdsManager* ads = AdsManager::instance) ads->OpenPrivacyPolicy();
}
