/*
 * Drives the main menu and the panels around a run: it starts and ends runs, pauses them,
 * announces new worlds and heroes, and writes the counters. Button handlers bound in Start check
 * that nothing is loading or running, switch the panels and hand over to GameManager; GameOver and
 * MainMenu lead back. pauseReady marks a run that may be paused. The pause, the resume countdown
 * and the connection blocker all set the global time scale, so a change to one has to be checked
 * against the others. Unlocked heroes travel from CheckOpenedHeroes to ShowLastHero through
 * heroesInQueue.
 */
#include "menu/GUI.h"

#include <cmath>
#include <cstdio>

#include "arena/UIArenaMode.h"
#include "arena/UIRatingGames.h"
#include "battle/WavesManager.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/Loading.h"
#include "idle/DataUpdateManager.h"
#include "menu/CheckTouch.h"
#include "menu/GameOverManager.h"
#include "menu/PopUpsPanel.h"
#include "menu/UIController.h"
#include "screens/UISurvivorUpgradePanel.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/LanguageManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(GUI);

namespace {
// The trigger strings serve twice: the animator receives them, and ApplyMenuState compares them
// with the entries of menuStates. A renamed one has to change in both places.
constexpr const char* kTriggerGame = "Game";
constexpr const char* kTriggerGameOver = "GameOver";
constexpr const char* kTriggerTutorial = "Tutorial";
constexpr const char* kTriggerTutorialCompleted = "TutorialCompleted";
constexpr const char* kClick = "Click";
constexpr const char* kIsOpened = "IsOpened";
constexpr const char* kApocalypse = "Apocalypse";

// Rounds down, so the label does not promise money the player lacks: 99.9 shows as 99.
std::string WholeNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", std::floor(value));
    return text;
}
// Rounded to the nearest whole number, halves to even (the current rounding mode's nearbyint).
std::string RoundedNumber(double value) {
    char text[32];
    // So 2.5 shows as 2 and 3.5 as 4.
    std::snprintf(text, sizeof text, "%.0f", std::nearbyint(value));
    return text;
}
GameManager* Game() {
    return GameManager::instance;
}
// Without a GameManager the tutorial counts as not running. A true result also means Game() is not
// null, which GameOver relies on.
bool TutorialRuns() {
    return Game() && Game()->isTutorialNow;
}
int BossKills() {
    return DataLoader::playerData.GetZombieByType(ZombieType::BOSS).totalTimesKilled;
}
}  // namespace

void GUI::Awake() {
    ClaimInstance(instance);
}

void GUI::Fields(engine::FieldVisitor& v) {
    v.Field("moneyText", moneyText);
    v.Field("textPoints", textPoints);
    v.Field("textBestScore", textBestScore);
    v.Field("textNewSurvivorsLeft", textNewSurvivorsLeft);
    v.Field("levelText", levelText);
    v.Field("textWorldName", textWorldName);
    v.Field("textButtonNewLocation", textButtonNewLocation);
    v.Field("textCount1", textCount1);
    v.Field("textCount2", textCount2);
    v.Field("delayResumeText", delayResumeText);
    v.Field("levelProgress", levelProgress);
    v.Field("nextLocationImage", nextLocationImage);
    v.Field("nextLocationActive", nextLocationActive);
    v.Field("nextLocationInactive", nextLocationInactive);
    v.Field("PlayUI", PlayUI);
    v.Field("PauseUI", PauseUI);
    v.Field("JoystickUI", JoystickUI);
    v.Field("TutorialUI", TutorialUI);
    v.Field("loadingScreen", loadingScreen);
    v.Field("AbilityTutorialUI", AbilityTutorialUI);
    v.Field("UpgradeTutorialUI", UpgradeTutorialUI);
    v.Field("NextWorldReadyUI", NextWorldReadyUI);
    v.Field("noInternetPanel", noInternetPanel);
    v.Field("nextWorldBadge", nextWorldBadge);
    v.Field("psSurv", psSurv);
    v.Field("psKillAll", psKillAll);
    v.Field("newSecret", newSecret);
    v.Field("musicON", musicON);
    v.Field("musicOFF", musicOFF);
    v.Field("soundON", soundON);
    v.Field("soundOFF", soundOFF);
    v.Field("buttonNextWorld", buttonNextWorld);
    v.Field("buttonPrevWorld", buttonPrevWorld);
    v.Field("buttonPlay", buttonPlay);
    v.Field("buttonArena", buttonArena);
    v.Field("ratingGames", ratingGames);
    v.Field("buttonDailyBoss", buttonDailyBoss);
    v.Field("buttonPause", buttonPause);
    v.Field("buttonResume", buttonResume);
    v.Field("buttonAbilityTutorial", buttonAbilityTutorial);
    v.Field("buttonMusic", buttonMusic);
    v.Field("buttonSound", buttonSound);
    v.Field("buttonShop", buttonShop);
    v.Field("buttonOptions", buttonOptions);
    v.Field("buttonRateUs", buttonRateUs);
    v.Field("mainMenuAnim", mainMenuAnim);
    v.Field("nextWorldReadyHand", nextWorldReadyHand);
    v.Field("secretAnimator", secretAnimator);
    v.Field("onLevelUpFx", onLevelUpFx);
    v.Field("gameOverManager", gameOverManager);
    v.Field("popUpsPanel", popUpsPanel);
    v.Field("menuStates", menuStates);
    v.Field("fillProgressToBoss", fillProgressToBoss);
    v.Field("fillBossHealth", fillBossHealth);
    v.Field("fillFuelTank", fillFuelTank);
    v.Field("bossNameText", bossNameText);
    v.Field("topPanelAnimator", topPanelAnimator);
    v.Field("animatorApocalypseUI", animatorApocalypseUI);
    v.Field("progressToBossFx", progressToBossFx);
    v.Field("imageCanister", imageCanister);
    v.Field("imageWeight1", imageWeight1);
    v.Field("imageWeight2", imageWeight2);
    v.Field("killAllRect", killAllRect);
    v.Field("newSurvivorRect", newSurvivorRect);
    v.Field("incSpeedRect", incSpeedRect);
}

// An unset reference is skipped, so callers pass optional scene objects without checking them
// first. SetText does the same for labels.
void GUI::SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

void GUI::SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->text = value;
}

// --- start ----------------------------------------------------------------------------------------

void GUI::Start() {
    if (DataLoader* data = DataLoader::Instance()) data->SetGui(*this);
    BindControls();
    // A tutorial start goes straight into the tutorial panels. Otherwise the upgrade hint shows,
    // with the hero list locked against scrolling, until UpgradeTutorialComplete stores the key.
    if (TutorialRuns()) {
        StartTutorialAfterReset();
    } else if (!engine::PlayerPrefs::HasKey(StaticConstants::UpgradeTutorialCompleted)) {
        SetShown(UpgradeTutorialUI, true);
        if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance)
            heroes->SetScrollEnabled(false);
    }
    CheckNewWorld();
    if (SoundManager* sound = SoundManager::Instance) {
        // The saved flags have to be loaded before the two icon pairs are set from them.
        sound->GetSavedInfo();
        SetMusic(sound->musicIsMuted);
        SetSound(sound->soundIsMuted);
    }
    if (DataLoader* data = DataLoader::Instance()) data->CheckClosedWalls();
    if (newSecret && newSecret->activeInHierarchy())
        if (engine::Animator* secret = secretAnimator.get()) secret->SetBool(kIsOpened, true);
    // CheckNewWorld has already drawn the world buttons; they are drawn again here because this
    // call may change the number they depend on.
    if (GameManager* game = Game()) game->RefreshCurrentWorldNumber();
    RefreshWorldButtons();
    // The widths laid out in the scene are kept as the maximum widths of the three bars, so they
    // have to be read before anything resizes those bars.
    if (fillProgressToBoss) maxWidthProgressToBoss = fillProgressToBoss->sizeDelta().x;
    if (fillBossHealth) maxWidthBossHealth = fillBossHealth->sizeDelta().x;
    if (fillFuelTank) maxWidthFuelTank = fillFuelTank->sizeDelta().x;
    if (DataUpdateManager* idle = DataUpdateManager::instance) idle->StartUpdate();
    UpdateMenuContent();
}

// Called once, from Start. Nothing here removes a listener, so a second call would make each click
// act twice.
void GUI::BindControls() {
    auto bind = [](const engine::Ref<engine::Button>& button, std::function<void()> call) {
        if (engine::Button* b = button.get()) b->onClick.AddListener(std::move(call));
    };
    bind(buttonPlay, [this] { Go(); });
    // With a rating panel in the scene this button opens the panel, and the match starts from the
    // panel's own play button. Without one the match starts directly.
    bind(buttonArena, [this] {
        if (UIRatingGames* panel = ratingGames.get())
            panel->gameObject().SetActive(true);
        else
            GoArena();
    });
    // The reference is read once, at binding time: a panel or mode assigned later gets no handler.
    // The click closes the panel before the match is entered.
    if (UIRatingGames* panel = ratingGames.get())
        if (UIArenaMode* mode = panel->carMode.get())
            bind(mode->buttonPlay, [this, panel] {
                panel->gameObject().SetActive(false);
                GoArena();
            });
    bind(buttonDailyBoss, [this] { GoToDailyBoss(); });
    bind(buttonNextWorld, [this] { GoToNextWorld(); });
    bind(buttonPrevWorld, [this] { GoToPrevWorld(); });
    bind(buttonPause, [this] { ApplyPause(); });
    bind(buttonResume, [this] { Resume(); });
    bind(buttonAbilityTutorial, [this] { AbilityTutorialComplete(); });
    bind(buttonShop, [this] {
        if (PopUpsPanel* popups = popUpsPanel.get()) popups->OpenDialog(popups->shop.get());
    });
    // The dialog is found by its child name at click time, so renaming the "Options" child leaves
    // this button without effect. The "RateUs" button below works the same way.
    bind(buttonOptions, [this] {
        if (PopUpsPanel* popups = popUpsPanel.get())
            if (engine::Transform* dialog = popups->transform().Find("Options"))
                popups->OpenDialog(&dialog->gameObject());
    });
    bind(buttonRateUs, [this] {
        if (PopUpsPanel* popups = popUpsPanel.get())
            if (engine::Transform* dialog = popups->transform().Find("RateUs"))
                popups->OpenDialog(&dialog->gameObject());
    });
    // The icon is set from the service's flag after the switch rather than from a copy kept here,
    // so the two cannot drift apart.
    bind(buttonMusic, [this] {
        if (SoundManager* sound = SoundManager::Instance) {
            sound->MuteMusic();
            SetMusic(sound->musicIsMuted);
        }
    });
    bind(buttonSound, [this] {
        if (SoundManager* sound = SoundManager::Instance) {
            sound->MuteSound();
            SetSound(sound->soundIsMuted);
        }
    });
}

// --- menu states ----------------------------------------------------------------------------------

void GUI::ChangeAnimationState(const std::string& trigger) {
    // The animator and the panel lists get the same trigger. One that has no entry in menuStates
    // still moves the animator and is still logged.
    if (engine::Animator* animator = mainMenuAnim.get()) animator->SetTrigger(trigger);
    ApplyMenuState(trigger);
    AnalyticsManager::LogEvent("Changed_MainMenu_Trigger", {{"Trigger", trigger}});
}

// Entries with the same trigger are applied in list order. Within an entry hiding comes before
// showing, so an object found in both lists ends up shown.
void GUI::ApplyMenuState(const std::string& trigger) {
    for (const MenuState& state : menuStates) {
        if (state.trigger != trigger) continue;
        for (const auto& object : state.hide) SetShown(object, false);
        for (const auto& object : state.show) SetShown(object, true);
    }
}

// A new call replaces one that is still waiting, so of several quick calls the last trigger wins.
void GUI::StateTime(const std::string& trigger) {
    StopCoroutine(kStateTimeRoutine);
    StartCoroutine(kStateTimeRoutine, StateTimeRoutine(trigger));
}

// The trigger is taken by value because the routine outlives the call, and with it the caller's
// string.
engine::Routine GUI::StateTimeRoutine(std::string trigger) {
    // The wait below runs on game time and would not end at time scale 0, for example when the
    // state changes from a pause.
    engine::Time::SetTimeScale(1);
    co_await engine::WaitForSeconds{kStateTimeDelay};
    if (engine::Animator* animator = mainMenuAnim.get()) animator->SetTrigger(trigger);
    ApplyMenuState(trigger);
}

void GUI::LogClickEvent(const std::string& eventName) {
    AnalyticsManager::LogEvent(eventName);
}

// --- runs -----------------------------------------------------------------------------------------

void GUI::ShowChestTap(std::function<void()> then) {
    CheckTouch::Show(std::move(then));
}

void GUI::Go() {
    if (loading_) return;
    if (pauseReady || !Game() || Game()->currentGameMode != GameModes::Idle) return;  // a run is under way
    const bool shielded = AdsManager::instance && AdsManager::instance->isAdsShielded();
    // isFirst is used up only when the tap screen is really shown; a shielded start leaves it set.
    if (isFirst && !shielded) {
        isFirst = false;
        // The run starts when the tap screen closes, possibly seconds later. The Ref covers a menu
        // that is gone by then, and StartRun checks the loading flag and the game mode again.
        ShowChestTap([ref = engine::Ref<GUI>(this)] {
            if (GUI* gui = ref.get()) gui->StartRun();
        });
        return;
    }
    StartRun();
}

// The common gate of the world run, the arena and the daily boss. It returns null, with the panels
// untouched, while a world loads, without a GameManager or in any mode but Idle; a caller has to
// stop on null.
GameManager* GUI::EnterRunPanels() {
    GameManager* game = Game();
    if (loading_ || !game || game->currentGameMode != GameModes::Idle) return nullptr;
    SetShown(PlayUI, true);
    SetShown(JoystickUI, true);
    return game;
}

void GUI::StartRun() {
    GameManager* game = EnterRunPanels();
    if (!game) return;
    ChangeAnimationState(kTriggerGame);
    game->Go();
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->ActivateHeroCams(false);
    // The hint returns on each run until AbilityTutorialComplete stores the key, and ApplyPause
    // refuses to pause for as long as the key is missing.
    if (!game->isTutorialNow && !engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted)) {
        SetShown(psSurv, true);
        SetShown(psKillAll, true);
        SetShown(AbilityTutorialUI, true);
    }
    // Opens the run to ApplyPause and also lets Update write the points and survivor counters.
    pauseReady = true;
    shownPoints_ = -1;  // the first frame of the run writes both counters
    SetText(textBestScore, std::to_string(DataLoader::playerData.bestScore));
    RefreshBossUI();
    PrepareBoosters();
}

void GUI::AbilityTutorialComplete() {
    SetShown(AbilityTutorialUI, false);
    // The key is stored before the waves begin, so the run can be paused from the first wave on.
    engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
    engine::PlayerPrefs::Save();
    if (WavesManager* waves = WavesManager::instance) waves->StartGame();
    SetShown(psSurv, false);
    SetShown(psKillAll, false);
}

// Enters the arena without setting pauseReady; StartArena does that when the match itself begins,
// so the stretch in between does not become pausable here.
void GUI::GoArena() {
    GameManager* game = EnterRunPanels();
    if (!game) return;
    if (engine::Animator* apocalypse = animatorApocalypseUI.get()) apocalypse->SetBool(kApocalypse, false);
    // The match takes the screen from the menu, as a world run does.
    ChangeAnimationState(kTriggerGame);
    game->GoArena();
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->ActivateHeroCams(false);
    if (PopUpsPanel* popups = popUpsPanel.get()) popups->gameObject().SetActive(false);
    AnalyticsManager::LogEvent("CarFuelingStart");
    PrepareBoosters();
}

// Pausing and resuming in one go holds the match at time scale 0 while the countdown runs, then
// lets it start. pauseReady has to be set first, because ApplyPause returns without it.
void GUI::StartArena() {
    pauseReady = true;
    ApplyPause();
    Resume();
}

// Enters like StartRun but without the ability hint and the booster setup, and can be paused as
// soon as the game has started.
void GUI::GoToDailyBoss() {
    GameManager* game = EnterRunPanels();
    if (!game) return;
    ChangeAnimationState(kTriggerGame);
    game->GoDailyBoss();
    pauseReady = true;
    SetText(textBestScore, std::to_string(DataLoader::playerData.bestScore));
    RefreshBossUI();
}

// Goes straight to the game-over state instead of through GameOver, so neither the tap screen nor
// an interstitial is requested here.
void GUI::DailyBossComplete() {
    if (SoundManager* sound = SoundManager::Instance) sound->PlayStepsSound(false);
    SetShown(JoystickUI, false);
    SetShown(PlayUI, false);
    ChangeAnimationState(kTriggerGameOver);
    pauseReady = false;
}

void GUI::GameOver(bool isPause) {
    // Cleared first, so that sending the application to the background from here on does not pause
    // the results.
    pauseReady = false;
    if (SoundManager* sound = SoundManager::Instance) sound->PlayStepsSound(false);
    SetShown(JoystickUI, false);
    SetShown(PlayUI, false);
    UpdateMoney();
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->ActivateHeroCams(true);
    // The tutorial shows fixed results instead of earned ones; only the time is real. It returns
    // before the advert steps below.
    if (TutorialRuns()) {
        if (GameOverManager* results = gameOverManager.get())
            results->SetGameOverMenu(kTutorialCoins, kTutorialVexlings, kTutorialExperience, kTutorialScore,
                                     Game()->inGameTime);
        ChangeAnimationState(kTriggerTutorialCompleted);
        return;
    }
    // The tap screen survives scene loads and may run this after the menu is gone, hence the Ref
    // and its check.
    auto offerPresent = [ref = engine::Ref<GUI>(this)] {
        // No present is on offer in this build: the results follow at once.
        if (GUI* gui = ref.get()) gui->ChangeAnimationState(kTriggerGameOver);
    };
    // With isPause set the results follow at once. Otherwise a player without the advert shield
    // passes the tap screen first, and the results wait until it closes.
    if (!isPause) {
        const bool shielded = AdsManager::instance && AdsManager::instance->isAdsShielded();
        if (!shielded) {
            ShowChestTap(offerPresent);
            return;
        }
        if (AdsManager* ads = AdsManager::instance) ads->ShowInterstitial();
    }
    offerPresent();
}

// A win takes the same way out as a defeat, tap screen included.
void GUI::WinArena() {
    GameOver(false);
}

void GUI::Loading(bool state) {
    // The loading screen covers the menu: nothing can be started until the world is in.
    loading_ = state;
    // The leading :: is needed because plain Loading means this method inside GUI. The screen is
    // searched for only while no reference is set.
    if (!loadingScreen) loadingScreen = engine::FindObjectOfType<::Loading>(true);
    if (::Loading* overlay = loadingScreen.get()) {
        if (state)
            overlay->StartLoading();
        else
            overlay->EndLoading();
    }
    // The handlers behind these buttons test loading_ as well, so greying them out is the visible
    // half of the lock.
    for (const auto* button :
         {&buttonPlay, &buttonArena, &buttonDailyBoss, &buttonNextWorld, &buttonPrevWorld})
        if (engine::Button* b = button->get()) b->interactable = !state;
}

void GUI::MainMenu() {
    // Reset comes first: the hero and world checks below work with the game's mode and current
    // world, and ShowLastHero waits for the Idle mode.
    if (GameManager* game = Game()) game->Reset();
    CheckOpenedHeroes();
    SetShown(PauseUI, false);
    if (DataUpdateManager* idle = DataUpdateManager::instance) idle->UpdateAfterConnect();
    if (GameOverManager* results = gameOverManager.get()) results->gameOverOpened = false;
    pauseReady = false;
    if (SoundManager* sound = SoundManager::Instance) sound->soundVolume = 1.0f;
    CheckNewWorld();
    UpdateMoney();
}

void GUI::TryToShowInterstirial() {
    // Interstitials hold back for the first kGamesBeforeInterstitials games and while a hero or a
    // new world is being announced. The answer is therefore right only after CheckOpenedHeroes and
    // CheckNewWorld have run for this return to the menu.
    if (DataLoader::playerData.gamesPlayed < kGamesBeforeInterstitials) return;
    if (!heroesInQueue.empty() || isNewWorldOpened) return;
    if (AdsManager* ads = AdsManager::instance) ads->InterstitialPacingStep();
}

// Shows the run panels itself, since EnterRunPanels would refuse in any mode but Idle.
void GUI::StartTutorialAfterReset() {
    SetShown(PlayUI, true);
    SetShown(JoystickUI, true);
    SetShown(TutorialUI, true);
    ChangeAnimationState(kTriggerTutorial);
}

// --- pause ----------------------------------------------------------------------------------------

void GUI::OnApplicationPause(bool paused) {
    // Coming back does nothing: the game stays paused until the player resumes it.
    if (paused) ApplyPause();
}

void GUI::ApplyPause() {
    // Nothing happens outside a pausable run, during the tutorial, or before the ability hint is
    // done. Callers such as the Escape key and the background event need no checks of their own.
    if (!pauseReady || TutorialRuns() ||
        !engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted))
        return;
    if (resumeRunning_) pauseAfterResume_ = true;  // the countdown ends in the pause, not in the run
    SetShown(JoystickUI, false);
    SetShown(PauseUI, true);
    engine::Time::SetTimeScale(0);
}

void GUI::Resume() {
    SetShown(PauseUI, false);
    if (resumeRunning_) return;  // one countdown at a time
    pauseAfterResume_ = false;
    // The time scale is left alone here. After a pause it stays 0 until the routine ends, which is
    // why the routine waits in real time.
    StartCoroutine(kResumeRoutine, ResumeCountdown());
}

engine::Routine GUI::ResumeCountdown() {
    resumeRunning_ = true;
    engine::Text* text = delayResumeText.get();
    // The panel is the parent object of the countdown text. Without a text or a parent the
    // countdown still runs its full length and then releases the game.
    engine::GameObject* panel =
        text && text->transform().parent() ? &text->transform().parent()->gameObject() : nullptr;
    if (panel) panel->SetActive(true);
    // Kept because the loop shrinks the text: each new number starts from this scale, and the end
    // restores it.
    const engine::Vector3 startScale = text ? text->transform().localScale() : engine::Vector3::one();
    for (int n = kCountdownFrom; n >= 1; --n) {
        if ((text = delayResumeText.get())) {
            text->text = std::to_string(n);
            text->transform().SetLocalScale(startScale);
        }
        // For n = 3 the value falls from 3 to just above 2, so a number takes about 1 /
        // kCountdownDecrement steps of kCountdownStep real seconds. Each step removes the share
        // kCountdownLerp of the scale that is left, so the shrinking slows down towards the end.
        for (float value = static_cast<float>(n); value > n - 1; value -= kCountdownDecrement) {
            // Fetched again after each wait, because the text may have been destroyed meanwhile.
            if ((text = delayResumeText.get()))
                text->transform().SetLocalScale(engine::Vector3::Lerp(
                    text->transform().localScale(), engine::Vector3::zero(), kCountdownLerp));
            co_await engine::WaitForSecondsRealtime{kCountdownStep};
        }
    }
    resumeRunning_ = false;
    if ((text = delayResumeText.get())) text->transform().SetLocalScale(startScale);
    if (panel) panel->SetActive(false);
    if (pauseAfterResume_) {  // paused again meanwhile: stay paused, the pause panel is up
        pauseAfterResume_ = false;
        SetShown(PauseUI, true);
        co_return;
    }
    // Reached only when no new pause came in during the countdown; the joystick and the game clock
    // return together.
    SetShown(JoystickUI, true);
    engine::Time::SetTimeScale(1);
}

// Brings the upgrade hint back after a popup has closed, for as long as its key is not stored.
void GUI::PopUpsClosed() {
    if (engine::PlayerPrefs::HasKey(StaticConstants::UpgradeTutorialCompleted)) return;
    SetShown(UpgradeTutorialUI, true);
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->SetScrollEnabled(false);
}

void GUI::UpgradeTutorialComplete() {
    // The stored key makes this a one-time step, so it may be called on later upgrades too without
    // effect.
    if (engine::PlayerPrefs::HasKey(StaticConstants::UpgradeTutorialCompleted)) return;
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) {
        heroes->SetScrollEnabled(true);
        heroes->UpdateAllContent();
    }
    SetShown(UpgradeTutorialUI, false);
    engine::PlayerPrefs::SetInt(StaticConstants::UpgradeTutorialCompleted, 1);
    engine::PlayerPrefs::Save();
}

// --- every frame ----------------------------------------------------------------------------------

void GUI::Update() {
    if (GameManager* game = Game()) {
        // Written only when they change: the frame path pays for no text it does not need.
        const double points = std::nearbyint(game->Points);
        // Points are compared after rounding: a rise from 10.2 to 10.4 stays at 10 and writes
        // nothing. Outside a run pauseReady is false, and the labels keep their last text.
        if (pauseReady && (points != shownPoints_ || game->newSurvivorsLeft != shownSurvivorsLeft_)) {
            shownPoints_ = points;
            shownSurvivorsLeft_ = game->newSurvivorsLeft;
            SetText(textPoints, RoundedNumber(points));
            SetText(textNewSurvivorsLeft, std::to_string(shownSurvivorsLeft_));
        }
    }
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // One press closes one thing: an open popup first, else the run pauses or the exit dialog opens.
    PopUpsPanel* popups = popUpsPanel.get();
    if (popups && popups->shown()) {
        popups->HandleBack();
        return;
    }
    // Without a GameManager the key acts as it does on the menu.
    const GameModes mode = Game() ? Game()->currentGameMode : GameModes::Idle;
    if (mode == GameModes::GamePlay || mode == GameModes::Arena) {
        ApplyPause();
        return;
    }
    // While the results are open the key does nothing, so the exit dialog cannot cover them.
    const bool resultsOpen = gameOverManager && gameOverManager->gameOverOpened;
    if (popups && !resultsOpen) popups->OpenDialog(popups->exitPanel.get());
}

// --- worlds ---------------------------------------------------------------------------------------

void GUI::CheckNewWorld() {
    GameManager* game = Game();
    // Cleared before the early return, so an old announcement does not go on holding back
    // interstitials.
    isNewWorldOpened = false;
    if (!game) return;
    const int next = game->currentWorldNumber + 1;
    bool announced = !game->IsWorldOpen(next);
    // The preference holds the world entered from the last announcement. After moving from 1 to 2
    // it is 2: back in world 1, 2 > 1 means already announced, while in world 2, 2 > 2 fails and
    // an open world 3 is announced.
    if (!announced && engine::PlayerPrefs::HasKey(StaticConstants::GoToNextWorldPopUpShowed))
        announced =
            engine::PlayerPrefs::GetInt(StaticConstants::GoToNextWorldPopUpShowed) > game->currentWorldNumber;
    if (!announced) {
        SetShown(NextWorldReadyUI, true);
        if (engine::Animator* hand = nextWorldReadyHand.get()) hand->SetTrigger(kClick);
        AnalyticsManager::LogEvent("NewWorldOpened");
        isNewWorldOpened = true;
    }
    RefreshWorldButtons();
}

void GUI::RefreshWorldButtons() {
    GameManager* game = Game();
    if (!game) return;
    const int world = game->currentWorldNumber;
    const int worlds = game->GetWorldsCount();
    // World 1 has no way back and the last world no way on, so the matching button disappears.
    if (buttonPrevWorld) buttonPrevWorld->gameObject().SetActive(world > 1);
    if (buttonNextWorld) buttonNextWorld->gameObject().SetActive(world < worlds);
    // A world number outside the table (a damaged preference) has no next world to count towards.
    const bool hasNext = world >= 1 && world < worlds;
    // World numbers start at 1 and the table at 0, yet the current number is the index: in world 2
    // entry 2 holds the kills that open world 3. With 10 asked for and 7 made, 3 are missing.
    const int missing =
        hasNext ? game->bossKillsForOpenWorld[static_cast<std::size_t>(world)] - BossKills() : 0;
    // With no next world or enough kills the count and its badge go away and the picture turns
    // active.
    if (!hasNext || missing <= 0) {
        SetShown(nextWorldBadge, false);
        if (textButtonNewLocation) textButtonNewLocation->gameObject().SetActive(false);
        if (engine::Image* image = nextLocationImage.get()) image->sprite = nextLocationActive;
    } else {
        const std::string count = std::to_string(missing);
        SetText(textButtonNewLocation, count);
        SetText(textCount1, count);
        SetText(textCount2, count);
        if (textButtonNewLocation) textButtonNewLocation->gameObject().SetActive(true);
        SetShown(nextWorldBadge, true);
        if (engine::Image* image = nextLocationImage.get()) image->sprite = nextLocationInactive;
    }
    // The old fade has to stop first, or two routines would pull at the same label's alpha.
    StopCoroutine(kWorldNameRoutine);
    if (gameObject().activeInHierarchy()) StartCoroutine(kWorldNameRoutine, ShowWorldName());
}

engine::Routine GUI::ShowWorldName() {
    if (!textWorldName) co_return;
    // Hidden at once, so a restart in mid-fade does not leave the former world's name standing
    // during the delay. The name is looked up after the delay, from the world that is current
    // then.
    textWorldName->gameObject().SetActive(false);
    co_await engine::WaitForSeconds{kWorldNameDelay};
    engine::Text* text = textWorldName.get();
    GameManager* game = Game();
    if (!text || !game) co_return;
    const int index = game->currentWorldNumber - 1;
    if (index < 0 || index >= static_cast<int>(game->worldNames.size())) co_return;  // no such world
    const std::string& name = game->worldNames[static_cast<std::size_t>(index)];
    // The table entry doubles as the localisation key; without a LanguageManager it is shown as it
    // stands.
    text->text = LanguageManager::instance ? LanguageManager::instance->GetLocalizedText(name) : name;
    if (LanguageManager::instance) text->font = LanguageManager::instance->currentLanguage().font;
    text->color.a = 0;
    text->gameObject().SetActive(true);
    // Alpha grows by the frame time, so the fade takes one second of game time and stands still
    // while the game is paused. The clamp makes it end at exactly 1, which stops the loop.
    while ((text = textWorldName.get()) && text->color.a < 1) {
        text->color.a = std::min(1.0f, text->color.a + engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds{kWorldNameHold};
    // The same fade backwards: the clamp at 0 ends the loop, and the label is then switched off.
    while ((text = textWorldName.get()) && text->color.a > 0) {
        text->color.a = std::max(0.0f, text->color.a - engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    if ((text = textWorldName.get())) text->gameObject().SetActive(false);
}

void GUI::GoToNextWorld() {
    if (loading_) return;
    GameManager* game = Game();
    if (!game) return;
    // The result is the number of boss kills still missing. Zero or less is taken as a successful
    // move, and a positive number opens the closed-world dialog.
    const int missing = game->ChangeWorld(+1);
    if (missing <= 0) {
        RefreshWorldButtons();
        // The number is stored only if the announcement was on screen, and after the move: going
        // from 1 to 2 stores 2, the value CheckNewWorld compares with the current world.
        if (NextWorldReadyUI && NextWorldReadyUI->activeInHierarchy()) {
            SetShown(NextWorldReadyUI, false);
            engine::PlayerPrefs::SetInt(StaticConstants::GoToNextWorldPopUpShowed, game->currentWorldNumber);
            engine::PlayerPrefs::Save();
        }
        return;
    }
    if (PopUpsPanel* popups = popUpsPanel.get()) {
        popups->OpenDialog(popups->closedWorldPanel.get());
        // Each of the dialog's labels gets the same count.
        for (const auto& text : popups->bossKillsRemainingTexts) SetText(text, std::to_string(missing));
    }
}

void GUI::GoToPrevWorld() {
    if (loading_) return;
    // The result is not needed: the button is hidden in world 1, and the buttons are redrawn from
    // whatever world is current afterwards.
    if (GameManager* game = Game()) game->ChangeWorld(-1);
    RefreshWorldButtons();
}

// --- heroes ---------------------------------------------------------------------------------------

void GUI::CheckOpenedHeroes() {
    DataLoader* data = DataLoader::Instance();
    if (data) {
        const std::vector<HeroData> opened = data->GetNewOpenedHeroes();
        if (!opened.empty()) {
            // Walking the survivor table rather than the list of opened heroes puts the heroes in
            // the queue in table order.
            for (const Survivors& row : data->survivors) {
                bool isOpened = false;
                for (const HeroData& hero : opened) isOpened = isOpened || hero.heroType == row.heroType;
                if (!isOpened) continue;
                // A hero still waiting from an earlier call is neither queued nor logged a second
                // time.
                if (std::find(heroesInQueue.begin(), heroesInQueue.end(), row.heroType) !=
                    heroesInQueue.end())
                    continue;
                heroesInQueue.push_back(row.heroType);
                AnalyticsManager::LogEvent("Unlock_" + EnumName(row.heroType));
            }
            // The restart loses nothing, because the waiting heroes are in heroesInQueue and not
            // in the routine. On an inactive menu they stay queued until a later call starts it.
            StopCoroutine(kHeroesRoutine);
            if (gameObject().activeInHierarchy()) StartCoroutine(kHeroesRoutine, ShowLastHero());
            if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->ScrollToStart();
            DataLoader::SavePlayerData();
        }
    }
    UpdateMenuContent();
}

engine::Routine GUI::ShowLastHero() {
    // Without a GameManager there is no run to wait for, so that counts as idle.
    auto idle = [] { return !Game() || Game()->currentGameMode == GameModes::Idle; };
    // These waits run one after another, so a run may begin during the delay or while a popup is
    // open. That is why the loop below tests both conditions together before each hero.
    co_await engine::WaitUntil{idle};
    co_await engine::WaitForSeconds{kAnnounceDelay};
    auto popupHidden = [this] { return !popUpsPanel || !popUpsPanel->shown(); };
    co_await engine::WaitUntil{popupHidden};
    // Each hero leaves the queue as it is announced, so a restarted routine goes on with the rest and
    // never announces one twice.
    while (!heroesInQueue.empty()) {
        // Heroes are announced on the menu only: a run started meanwhile holds the rest back.
        co_await engine::WaitUntil{[&] { return idle() && popupHidden(); }};
        PopUpsPanel* popups = popUpsPanel.get();
        DataLoader* data = DataLoader::Instance();
        // Leaving here keeps the remaining heroes queued for the next start of the routine.
        if (!popups || !data || heroesInQueue.empty()) break;
        const HeroType type = heroesInQueue.front();
        // Out of the queue as it is shown, before the wait below: a restart during the animation
        // must not show this hero again.
        std::erase(heroesInQueue, type);
        popups->OpenDialog(popups->openHeroPanel.get());
        UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance;
        if (heroes) heroes->SetOpenedheroIcon(type, popups->heroIcon.get());
        for (const Survivors& row : data->survivors)
            if (row.heroType == type && LanguageManager::instance)
                SetText(popups->heroName, LanguageManager::instance->GetLocalizedText(row.name));
        // Waits for the icon's animation; a panel destroyed meanwhile ends the wait. The next hero
        // then also waits at the top of the loop until the player has closed this popup.
        if (heroes)
            co_await engine::WaitUntil{[] {
                return !UISurvivorUpgradePanel::instance ||
                       UISurvivorUpgradePanel::instance->AnimationCompleted();
            }};
    }
}

// --- counters -------------------------------------------------------------------------------------

void GUI::UpdateMoney() {
    SetText(moneyText, WholeNumber(DataLoader::playerData.money));
    // One pulse at a time: MoneyPulse remembers the scale it finds at its start, so a second one
    // begun halfway would take the enlarged label for the normal size and leave it larger.
    if (Game() && Game()->currentGameMode == GameModes::GamePlay && !moneyPulseRunning &&
        gameObject().activeInHierarchy())
        StartCoroutine(kPulseRoutine, MoneyPulse());
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->UpdateInactiveButton();
}

// Shows a given amount without touching the record or starting a pulse; the next UpdateMoney()
// without an argument overwrites it. It rounds where the other rounds down: 99.6 shows as 100 here
// and as 99 there.
void GUI::UpdateMoney(double money) {
    SetText(moneyText, RoundedNumber(money));
}

engine::Routine GUI::MoneyPulse() {
    moneyPulseRunning = true;
    engine::Text* text = moneyText.get();
    if (!text) {
        // The flag has to be cleared on this way out too, or no later pulse could start.
        moneyPulseRunning = false;
        co_return;
    }
    const engine::Vector3 remembered = text->transform().localScale();
    // The steps add up to 1, so the growth lasts about 1 / kPulseRate real seconds. Each frame
    // adds kPulseGrow times its step, which makes the total about kPulseGrow whatever the frame
    // rate.
    for (float counter = 0; counter < 1;) {
        const float step = engine::Time::unscaledDeltaTime() * kPulseRate;
        counter += step;
        if (!(text = moneyText.get())) break;
        const engine::Vector3 now = text->transform().localScale();
        text->transform().SetLocalScale(
            engine::Vector3::Lerp(now, now + engine::Vector3{kPulseGrow, kPulseGrow, kPulseGrow}, step));
        co_await engine::NextFrame{};
    }
    // Each frame covers a share of the distance that is left, so the scale comes close to the
    // remembered one without quite reaching it.
    for (float elapsed = 0; elapsed < kPulseShrinkSeconds;) {
        const float dt = engine::Time::unscaledDeltaTime();
        elapsed += dt;
        if (!(text = moneyText.get())) break;
        text->transform().SetLocalScale(
            engine::Vector3::Lerp(text->transform().localScale(), remembered, dt * kPulseRate));
        co_await engine::NextFrame{};
    }
    // Sets the exact scale, so that small remainders do not pile up over many pulses.
    if ((text = moneyText.get())) text->transform().SetLocalScale(remembered);
    moneyPulseRunning = false;
}

// Redraws the hero and achievement lists together with money and experience; Start and
// CheckOpenedHeroes both end with it.
void GUI::UpdateMenuContent() {
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->UpdateAllContent();
    if (UIController* ui = UIController::instance)
        if (engine::ScrollPanel* achievements = ui->scrollControllers.achievementsController.get())
            achievements->UpdateAllContent();
    UpdateMoney();
    UpdateExperience();
}

// The share of the current level that is done. With thresholds 0, 100 and 300, level 2 and 150
// experience, it is (150 - 100) / (300 - 100) = 0.25. The last level, a level below 1 and an empty
// table give a full bar.
float GUI::LevelFill(double experience, int level, const std::vector<double>& thresholds) {
    const int levels = static_cast<int>(thresholds.size());
    if (levels == 0 || level >= levels || level < 1) return 1.0f;
    const double from = thresholds[static_cast<std::size_t>(level - 1)];
    const double to = thresholds[static_cast<std::size_t>(level)];
    if (!(to > from)) return 1.0f;  // equal thresholds: the level is as good as done
    // Experience outside the level's range is clamped, so the bar stays between empty and full.
    return static_cast<float>(std::clamp((experience - from) / (to - from), 0.0, 1.0));
}

void GUI::UpdateExperience() {
    DataLoader* data = DataLoader::Instance();
    if (!data) return;
    const int level = data->GetCurrentPlayerLevel();
    // Zero means that no level has been seen yet. The first call just records it, so a player who
    // starts at level 4 gets no effect, while a later step from 4 to 5 plays it once.
    if (cachedPlayerLevel == 0) {
        cachedPlayerLevel = level;
    } else if (level > cachedPlayerLevel) {
        if (engine::ParticleSystem* fx = onLevelUpFx.get()) fx->Play();
        cachedPlayerLevel = level;
    }
    SetText(levelText, std::to_string(level));
    const bool last = level >= static_cast<int>(data->levelExperience.size());
    // There is no next level when the level reaches the size of the table, which is also where
    // LevelFill returns a full bar.
    if (levelText && last) levelText->resizeTextForBestFit = true;
    if (engine::Image* bar = levelProgress.get())
        bar->SetFillAmount(LevelFill(DataLoader::playerData.experience, level, data->levelExperience));
}

void GUI::ShowPopupAlone(engine::GameObject& dialog) {
    if (PopUpsPanel* popups = popUpsPanel.get()) {
        // The other popups are closed first and the dialog is switched on last, so the closing
        // step cannot hide it as well.
        popups->DisablePopupsWithoutBg();
        popups->OpenPopup();
    }
    dialog.SetActive(true);
}

// --- no internet ----------------------------------------------------------------------------------

void GUI::NoInternetPanel(bool isConnected) {
    PopUpsPanel* popups = popUpsPanel.get();
    if (!isConnected) {
        // Remembered on the first report only. A second one while blocked would read the 0 set
        // below, and the game would stay frozen after the connection returns.
        if (!blocked_) timeScaleBeforeBlock_ = engine::Time::timeScale();
        blocked_ = true;
        if (popups) {
            popups->OpenPopup();
            popups->DisablePopupsWithoutBg();
        }
        SetShown(noInternetPanel, true);
        engine::Time::SetTimeScale(0);
        return;
    }
    SetShown(noInternetPanel, false);
    if (popups) popups->DisablePopups();
    // The clock is asked to update before the idle manager, which measures the absence against
    // that clock.
    if (TimeManager* clock = TimeManager::instance) clock->UpdateTime();
    if (DataUpdateManager* idle = DataUpdateManager::instance) idle->UpdateAfterConnect();
    // Back to the player's own state: a game paused before the blocker stays paused.
    engine::Time::SetTimeScale(blocked_ ? timeScaleBeforeBlock_ : 1.0f);
    blocked_ = false;
}

// The two icons are set as opposites, so one of them is visible at a time; SetSound follows the
// same pattern.
void GUI::SetMusic(bool muted) {
    SetShown(musicOFF, muted);
    SetShown(musicON, !muted);
}

void GUI::SetSound(bool muted) {
    SetShown(soundOFF, muted);
    SetShown(soundON, !muted);
}
