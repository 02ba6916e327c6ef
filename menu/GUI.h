// GUI: the controller of the main scene's canvas: the menu's states, the start of a run, the arena
// and the daily boss, pause and the resume countdown, the back key, the worlds and their
// announcement, the heroes opened one after another, the money and level counters, interstitial
// pacing, the no-internet blocker, and the battle HUD's bars (GUIHud.cpp).
//
// Callers: the menu's controls (bound in Start), the game mode controller (Loading, GameOver,
// WinArena, DailyBossComplete, StartArena), the economy and the bookkeeping (UpdateMoney,
// CheckOpenedHeroes, UpdateMenuContent), the battle (the HUD refreshers), the results screen and the
// hero list through GameGui, and the idle income manager (NoInternetPanel).
//
// The menu's states are triggers on `mainMenuAnim`; what each state shows is content: `menuStates`
// lists, per trigger, the panels it shows and hides, applied with the trigger.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/GameGui.h"
#include "data/SaveData.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/ParticleSystem.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/Text.h"

class GameManager;
class GameOverManager;
class Loading;
class PopUpsPanel;

// What one menu state shows and hides (content).
struct MenuState {
    std::string trigger;
    std::vector<engine::Ref<engine::GameObject>> show;
    std::vector<engine::Ref<engine::GameObject>> hide;

    void Fields(engine::FieldVisitor& v) {
        v.Field("trigger", trigger);
        v.Field("show", show);
        v.Field("hide", hide);
    }
};

class UIRatingGames;

class GUI : public GameGui {
public:
    static inline GUI* instance = nullptr;

    // --- tuning ---
    static constexpr int kCountdownFrom = 3;             // resume countdown: 3, 2, 1
    static constexpr float kCountdownStep = 0.02f;       // real seconds between two shrink steps
    static constexpr float kCountdownLerp = 0.05f;       // shrink interpolation per step
    static constexpr float kCountdownDecrement = 0.08f;  // the internal value per step
    static constexpr float kPulseRate = 8.0f;            // money pulse: interpolation per second
    static constexpr float kPulseGrow = 0.5f;            // added to the scale on every axis
    static constexpr float kPulseShrinkSeconds = 1.0f;
    static constexpr double kWorldNameDelay = 1.0;  // seconds before the world name shows
    static constexpr double kWorldNameHold = 0.5;
    static constexpr double kAnnounceDelay = 0.5;  // seconds in Idle before heroes are announced
    static constexpr int kGamesBeforeInterstitials = 4;
    static constexpr double kStateTimeDelay = 1.0;
    // The tutorial match's results (it pays a fixed reward).
    static constexpr double kTutorialCoins = 200;
    static constexpr int kTutorialVexlings = 1;
    static constexpr int kTutorialExperience = 5;
    static constexpr long kTutorialScore = 1;

    // Scheduled and routine names.
    static constexpr const char* kResumeRoutine = "ResumeCountdown";
    static constexpr const char* kWorldNameRoutine = "ShowWorldName";
    static constexpr const char* kHeroesRoutine = "ShowLastHero";
    static constexpr const char* kPulseRoutine = "MoneyPulse";
    static constexpr const char* kStateTimeRoutine = "StateTime";

    // --- texts ---
    engine::Ref<engine::Text> moneyText, textPoints, textBestScore, textNewSurvivorsLeft, levelText,
        textWorldName, textButtonNewLocation, textCount1, textCount2, delayResumeText;
    // --- images ---
    engine::Ref<engine::Image> levelProgress, nextLocationImage;
    engine::Sprite nextLocationActive, nextLocationInactive;  // the next-location button's pair
    // --- panels ---
    engine::Ref<engine::GameObject> PlayUI, PauseUI, JoystickUI, TutorialUI, AbilityTutorialUI,
        UpgradeTutorialUI, NextWorldReadyUI, noInternetPanel, nextWorldBadge;
    engine::Ref<engine::GameObject> psSurv, psKillAll;  // the booster hint's pointers
    engine::Ref<engine::GameObject> musicON, musicOFF, soundON, soundOFF;
    // --- controls ---
    engine::Ref<engine::Button> buttonNextWorld, buttonPrevWorld, buttonPlay, buttonArena, buttonDailyBoss,
        buttonPause, buttonResume, buttonAbilityTutorial, buttonMusic, buttonSound, buttonShop, buttonOptions,
        buttonRateUs;
    // --- animators and effects ---
    engine::Ref<engine::Animator> mainMenuAnim, nextWorldReadyHand;  // secretAnimator: GameGui
    engine::Ref<engine::ParticleSystem> onLevelUpFx;
    // The ranked-modes panel the arena button opens; its car mode's play button enters the arena.
    // Without one the arena button enters the arena at once.
    engine::Ref<UIRatingGames> ratingGames;
    // --- other controllers ---
    engine::Ref<GameOverManager> gameOverManager;
    engine::Ref<::Loading> loadingScreen;  // the in-game loading overlay (found when not set)
    engine::Ref<PopUpsPanel> popUpsPanel;
    std::vector<MenuState> menuStates;

    // --- battle HUD (GUIHud.cpp) ---
    engine::Ref<engine::RectTransform> fillProgressToBoss, fillBossHealth, fillFuelTank;
    engine::Ref<engine::Text> bossNameText;
    engine::Ref<engine::Animator> topPanelAnimator, animatorApocalypseUI;
    engine::Ref<engine::ParticleSystem> progressToBossFx;
    engine::Ref<engine::Image> imageCanister, imageWeight1, imageWeight2;
    engine::Ref<engine::RectTransform> killAllRect, newSurvivorRect, incSpeedRect;
    float maxWidthProgressToBoss = 0, maxWidthBossHealth = 0, maxWidthFuelTank = 0;
    std::vector<engine::Ref<engine::Image>> imageCanisters;

    // --- state ---
    static inline bool isFirst = true;  // the chest-tap screen has not been shown before a run yet
    bool pauseReady = false;
    bool moneyPulseRunning = false;
    int cachedPlayerLevel = 0;
    bool isNewWorldOpened = false;
    std::vector<HeroType> heroesInQueue;  // insertion order, no repeats

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void Fields(engine::FieldVisitor& v) override;

    // --- controls ---
    void Go();
    void GoArena();
    void GoToDailyBoss();
    void GoToNextWorld();
    void GoToPrevWorld();
    void Resume();
    void AbilityTutorialComplete();
    void PopUpsClosed();
    void LogClickEvent(const std::string& eventName);
    void StateTime(const std::string& trigger);

    // --- menu states ---
    void ChangeAnimationState(const std::string& trigger) override;

    // --- game mode controller ---
    void Loading(bool state) override;
    void GameOver(bool isPause) override;
    void WinArena() override;
    void DailyBossComplete() override;
    void StartArena() override;

    // --- results screen exit ---
    void MainMenu() override;
    void TryToShowInterstirial() override;

    // --- data start-up, economy and bookkeeping ---
    void StartTutorialAfterReset() override;
    void UpdateMoney() override;
    void UpdateMoney(double money) override;
    void UpdateMenuContent() override;
    void CheckOpenedHeroes() override;
    void UpgradeTutorialComplete() override;
    void NoInternetPanel(bool isConnected) override;
    bool HasHeroesInQueue() const override { return !heroesInQueue.empty(); }
    void ShowPopupAlone(engine::GameObject& dialog) override;
    void SetMusic(bool muted);
    void SetSound(bool muted);

    // Pauses the run (the pause notification and the back key during a run).
    void ApplyPause();
    bool resumeCountdownRunning() const { return resumeRunning_; }

    // The level bar's fill for experience `experience` at level `level` of a table of thresholds
    // (entry k: experience at which level k+1 starts). Full at the last level, for an empty table
    // and for equal thresholds.
    static float LevelFill(double experience, int level, const std::vector<double>& thresholds);

    // --- battle HUD ---
    void RefreshBossUI();
    void RefreshProgressToBoss() override;
    void SetTopPanelAnimationState(bool bossInDaHause) override;
    void RefreshBossHealth(float maxCountHealth, float countHealth, const std::string& name) override;
    void PrepareBoosters();
    void InitCanistersUI(int countCanisters) override;
    void RefreshCarCaravanProgress(int canistersInHand) override;
    void RefreshArenaTimeRemaining(float seconds, bool setFull, float countdownLength) override;
    void RefreshFuelTankFill(float capacity, float value) override;
    // A bar's width for `value` of `whole` (clamped to 0..full; a zero whole gives 0).
    static float BarWidth(float full, float value, float whole);
    static engine::Vector2 CanisterPosition(int index, int count);

private:
    void BindControls();
    void UpdateExperience();
    void CheckNewWorld();
    void RefreshWorldButtons();
    void StartRun();
    // The guard of every start from the menu (idle, no world loading) and the run's panels shown;
    // the game mode controller, or nullptr when nothing may start now.
    GameManager* EnterRunPanels();
    void ShowChestTap(std::function<void()> then);
    void ApplyMenuState(const std::string& trigger);
    engine::Routine ResumeCountdown();
    engine::Routine ShowWorldName();
    engine::Routine ShowLastHero();
    engine::Routine MoneyPulse();
    engine::Routine StateTimeRoutine(std::string trigger);
    engine::Routine DeliverCanisters();
    static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
    static void SetText(const engine::Ref<engine::Text>& text, const std::string& value);
    void SetBarWidth(const engine::Ref<engine::RectTransform>& bar, float width);

    double shownPoints_ = -1;  // the counters as last written
    int shownSurvivorsLeft_ = -1;
    bool loading_ = false;  // a scene is loading behind the loading screen
    bool resumeRunning_ = false;
    bool pauseAfterResume_ = false;   // paused again during the countdown
    float timeScaleBeforeBlock_ = 1;  // the player's own pause state when the blocker came up
    bool blocked_ = false;
};
