// UIOptions: the options dialog of the popup container: the current language (its button opens the
// language list), music and sound (the main menu's switches), the leaderboard, sign-in and sign-out,
// and the privacy policy.
#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

class UIOptions : public engine::Component {
public:
    engine::Ref<engine::Text> languageText;
    engine::Ref<engine::GameObject> SignInObj, SignOutObj, languagePanel;
    engine::Ref<engine::Button> buttonLeaderboard, buttonSignIn, buttonSignOut, buttonPrivacy, buttonLanguage;

    void Awake() override;
    void OnEnable() override;
    void Fields(engine::FieldVisitor& v) override;

    void ShowLeaderboard();
    void SignIn();
    void SignOut();
    // The privacy-policy control.
    void Hide();
    void UpdateLanguageText();

private:
    void RefreshSignIn();
};
