// PopUpsPanel: the container of every menu dialog. Shown, it darkens the screen behind the dialogs
// (a fade of its background to black at 215/255, in real time, as dialogs also open in a pause);
// hidden, it hides every dialog with it. The main menu hands it the back key while it is shown
// (HandleBack), so one press closes one thing.
#pragma once

#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/Text.h"

class PopUpsPanel : public engine::Component {
public:
    static constexpr float kFadeRate = 3.0f;                 // alpha per real second
    static constexpr float kBackgroundAlpha = 215.0f / 255;  // never darker than this

    // --- widgets (layout) ---
    engine::Ref<engine::Image> background;
    engine::Ref<engine::GameObject> openHeroPanel;
    engine::Ref<engine::Text> heroName;
    engine::Ref<engine::RawImage> heroIcon;
    engine::Ref<engine::GameObject> dailyPanel;
    engine::Ref<engine::Text> dailyHeaderText;
    engine::Ref<engine::GameObject> secretPanel;
    engine::Ref<engine::GameObject> closedWorldPanel;
    std::vector<engine::Ref<engine::Text>> bossKillsRemainingTexts;
    engine::Ref<engine::GameObject> shop;
    engine::Ref<engine::GameObject> exitPanel;
    // The no-internet blocker (the main menu shows it here); the back key never closes it.
    engine::Ref<engine::GameObject> noInternetPanel;
    // Cleared when a dialog that needs the clock is asked for before the clock has a date.
    engine::Ref<engine::Animator> dailyAnimator;
    engine::Ref<engine::Animator> secretAnimator;
    // Controls: every close button hides the container; the exit dialog's confirm quits.
    std::vector<engine::Ref<engine::Button>> closeButtons;
    engine::Ref<engine::Button> exitConfirmButton;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool shown() const { return gameObject().activeInHierarchy(); }
    // Shows the container (the caller shows its dialog).
    void OpenPopup();
    // Shows `dialog` in the container, with the pop-in.
    void OpenDialog(engine::GameObject* dialog);
    void OpenDaily();
    void OpenSecret();
    // Hides every dialog, keeping the darkened background.
    void DisablePopupsWithoutBg();
    // Hides every dialog and the container.
    void DisablePopups();
    // The exit dialog's confirm control.
    void ExitGame();
    // The back key while the container is shown.
    void HandleBack();

private:
    engine::Routine Fade();
    void HideChildren(bool keepBackground);
};
