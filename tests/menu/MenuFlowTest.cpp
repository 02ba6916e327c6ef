// The menu's timed behaviour, on small widget trees in a headless World: pause and the resume
// countdown, the no-internet blocker, the back key, the chest-tap screen, canister icons, hero cells,
// shop rows and the results screen's count-up and doubling.
#include <gtest/gtest.h>

#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/HeadlessLoop.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "menu/CheckTouch.h"
#include "menu/GUI.h"
#include "menu/PopUpsPanel.h"
#include "menu/UiShopBooster.h"
#include "screens/SurviviorContent.h"
#include "screens/UIGamePlayGO.h"
#include "tests/menu/MenuWidgets.h"
#include "tests/support/FreshPlayer.h"

namespace {

using menu_tests::Widget;

// Each test builds only the widgets its behaviour needs, lets time pass through the loop and then
// reads texts, flags and panel states. Tests that need the whole controller get it from Menu(),
// while the others attach a single component to a widget of their own. Time scale, keys,
// preferences and player data are reached through static members rather than through the fixture's
// objects, so the order in which a test sets them and runs frames matters.
class MenuFlow : public ::testing::Test {
protected:
    FreshPlayer player{"menu"};
    engine::World world;
    // Members are constructed in the order they are declared, and the loop is built on the world,
    // so it has to stay below it.
    engine::HeadlessLoop loop{world};

    // A menu controller with the panels pause, resume and the back key use.
    GUI& Menu() {
        engine::GameObject& canvas = Widget("MainMenu");
        canvas.AddComponent<engine::Canvas>();
        GUI& gui = canvas.AddComponent<GUI>();
        gui.PauseUI = &Widget("PauseUI", &canvas);
        gui.JoystickUI = &Widget("JoystickUI", &canvas);
        engine::GameObject& countdown = Widget("Countdown", &canvas);
        gui.delayResumeText = &Widget("Text", &countdown).AddComponent<engine::Text>();
        countdown.SetActive(false);
        engine::GameObject& popups = Widget("PopUps", &canvas);
        PopUpsPanel& panel = popups.AddComponent<PopUpsPanel>();
        panel.exitPanel = &Widget("Exit", &popups);
        panel.noInternetPanel = &Widget("NoInternet", &popups);
        // The controller and the popup container point at the same blocker object, so a change
        // made through one is seen by the other.
        gui.noInternetPanel = panel.noInternetPanel;
        gui.popUpsPanel = &panel;
        // The container starts closed, so its panels are hidden even where their own active flag
        // is set. Tests therefore distinguish activeInHierarchy from activeSelf.
        popups.SetActive(false);
        loop.RunFrames(1);
        return gui;
    }
};

TEST_F(MenuFlow, APauseDuringTheCountdownIsKeptAndASecondResumeStartsNoSecondCountdown) {
    GUI& gui = Menu();
    engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
    gui.pauseReady = true;
    gui.ApplyPause();
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    gui.Resume();
    loop.RunFor(0.5);
    gui.Resume();  // a second tap: still one countdown
    EXPECT_TRUE(gui.resumeCountdownRunning());
    loop.RunFor(1.0);
    gui.ApplyPause();  // paused again before the countdown ends
    loop.RunFor(2.0);  // three numbers of 13 steps of 0.02 s each have passed
    // A stopped clock together with a visible pause panel shows that the later pause won over the
    // earlier resume.
    EXPECT_FALSE(gui.resumeCountdownRunning());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(gui.PauseUI->activeSelf());

    // A resume that nobody interrupts must still work after the earlier attempts, bringing back
    // both game time and the joystick.
    gui.Resume();
    loop.RunFor(1.5);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(gui.JoystickUI->activeSelf());
}

TEST_F(MenuFlow, TheConnectionsReturnRestoresThePlayersOwnPauseState) {
    GUI& gui = Menu();
    // Starting from 1 covers a running game, and starting from 0 one the player had already
    // paused. The second round would fail if the connection's return simply set the scale to 1.
    for (const float before : {1.0f, 0.0f}) {
        engine::Time::SetTimeScale(before);
        gui.NoInternetPanel(false);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        // Menu() left the container closed, so this holds only if the report opened the container
        // as well as the blocker.
        EXPECT_TRUE(gui.noInternetPanel->activeInHierarchy());
        // The scale is already 0 by now. Saving it again would replace the remembered 1 of the
        // first round and leave the game stopped after the connection returns.
        gui.NoInternetPanel(false);  // a second report while blocked changes nothing
        gui.NoInternetPanel(true);
        EXPECT_EQ(engine::Time::timeScale(), before);
        EXPECT_FALSE(gui.noInternetPanel->activeSelf());
    }
}

TEST_F(MenuFlow, OneBackPressClosesAnOpenPopupAndDoesNotAlsoOpenTheExitDialog) {
    GUI& gui = Menu();
    PopUpsPanel& popups = *gui.popUpsPanel;
    popups.OpenPopup();
    engine::Input::SetKey(engine::KeyCode::Escape, true);
    loop.RunFrames(1);
    // The key is released for a whole frame, which gives a late reaction to the same press time to
    // show and makes the next press a new one.
    engine::Input::SetKey(engine::KeyCode::Escape, false);
    loop.RunFrames(1);
    EXPECT_FALSE(popups.shown());
    EXPECT_FALSE(popups.exitPanel->activeSelf());

    engine::Input::SetKey(engine::KeyCode::Escape, true);  // now, with nothing open: the exit dialog
    loop.RunFrames(1);
    engine::Input::SetKey(engine::KeyCode::Escape, false);
    EXPECT_TRUE(popups.shown());
    EXPECT_TRUE(popups.exitPanel->activeInHierarchy());
}

TEST_F(MenuFlow, TheBackgroundFadeEndsExactlyAtItsAlphaWhateverTheFrameTime) {
    GUI& gui = Menu();
    PopUpsPanel& popups = *gui.popUpsPanel;
    popups.background = &Widget("Background", &popups.gameObject()).AddComponent<engine::Image>();
    // This second loop drives the same world in quarter-second frames, 2.5 seconds in all. With
    // steps this coarse, a fade that adds a share per frame would overshoot unless its end is
    // clamped.
    engine::HeadlessLoop slow{world, {.frameStep = 0.25}};
    popups.OpenPopup();
    slow.RunFrames(10);
    EXPECT_FLOAT_EQ(popups.background->color.a, PopUpsPanel::kBackgroundAlpha);
}

TEST_F(MenuFlow, TheChestTapScreenLetsASlowTapperGoAndRunsWhatCameNext) {
    engine::GameObject& screen = Widget("CheckTouch");
    screen.SetActive(false);
    screen.AddComponent<CheckTouch>();
    int continued = 0;
    // A counter instead of a flag also catches a continuation that runs twice.
    CheckTouch::Show([&] { ++continued; });
    loop.RunFor(2);
    CheckTouch::instance->TouchCheck();  // far too slow to fill the bar
    // Together with the two seconds before, this goes past the screen's time limit, so the limit
    // and not the single tap closes it.
    loop.RunFor(CheckTouch::kMaxSeconds);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(screen.activeSelf());
}

TEST_F(MenuFlow, CanisterIconsFollowTheCountAndANegativeCountShowsNone) {
    GUI& gui = Menu();
    engine::GameObject& row = Widget("Canisters", &gui.gameObject());
    gui.imageCanister = &Widget("Canister", &row).AddComponent<engine::Image>();
    // The counts 3, 2 and -4 make the same row grow, shrink and empty. A negative count has to be
    // treated as none and not used as a size.
    gui.InitCanistersUI(3);
    ASSERT_EQ(gui.imageCanisters.size(), 3u);
    gui.InitCanistersUI(2);
    loop.RunFrames(1);
    EXPECT_EQ(gui.imageCanisters.size(), 2u);
    gui.InitCanistersUI(-4);
    EXPECT_TRUE(gui.imageCanisters.empty());
}

TEST_F(MenuFlow, AHeroCellChargesTheNextLevelsCostShowsTenTimesThePowerAndClampsItsLevel) {
    // The general cap of 150 lies far above the three rows below, so the length of the hero's
    // table is what limits the level.
    DataLoader::playerData.survivorMaxLevel = 150;
    SurviviorContent& cell = Widget("Cell").AddComponent<SurviviorContent>();
    cell.levelsInfo = {{1, 10, 1.0f}, {2, 20, 1.25f}, {3, 30, 1.5f}};  // a hero table of three levels
    cell.heroData.isOpened = true;
    struct Case {
        int recordLevel, shownLevel, price;
        float power;
        const char* powerText;
    };
    // Power reads the row of the current level and price the row after it. At level 1 that is 10 *
    // 1.0 = 10 power and a price of 20, and the increment is 12.5 - 10 = 2.5. At level 2 the power
    // is 12.5, shown as 12 in the text, and the price is 30.
    const Case cases[] = {
        {0, 0, 10, 10, "<color=#ffffff>10</color>+0"},  // levels 0 and 1 both read row 0
        {1, 1, 20, 10, "<color=#ffffff>10</color>+2.5"}, {2, 2, 30, 12.5f, "<color=#ffffff>12</color>+2.5"},
        {3, 3, 0, 15, "<color=#ffffff>15</color>"},   // the maximum: no price, no increment
        {99, 3, 0, 15, "<color=#ffffff>15</color>"},  // a damaged record past the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordLevel);
        cell.heroData.currentLevel = c.recordLevel;
        EXPECT_EQ(cell.CurrentLevel(), c.shownLevel);
        EXPECT_EQ(cell.Price(), c.price);
        EXPECT_FLOAT_EQ(cell.GetLevelPower(cell.CurrentLevel()), c.power);
        EXPECT_EQ(cell.PowerText(), c.powerText);
    }
    DataLoader::playerData.money = 20;  // equal to the price is not enough
    // The loop left the record at 99, where the price is 0; level 1 brings back the price of 20
    // that the two amounts of money are measured against.
    cell.heroData.currentLevel = 1;
    EXPECT_FALSE(cell.IsEnoughMoney());
    DataLoader::playerData.money = 21;
    EXPECT_TRUE(cell.IsEnoughMoney());
}

TEST_F(MenuFlow, AShopRowThatGrantsNothingIsSwitchedOff) {
    engine::LogCapture log;
    engine::GameObject& row = Widget("Row");
    // The row stays inactive until the amount and the button are set, because the check that
    // switches the button off runs when the row is activated and needs both.
    row.SetActive(false);
    UiShopBooster& booster = row.AddComponent<UiShopBooster>();
    booster.amount = 0;
    booster.buttonVideo = &Widget("Video", &row).AddComponent<engine::Button>();
    row.SetActive(true);
    EXPECT_FALSE(booster.buttonVideo->interactable);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "grants nothing"));
}

TEST_F(MenuFlow, ResultsCountUpAfterTheirDelayInFifteenStepsAndTheDoublingIsPressedOnce) {
    engine::GameObject& popup = Widget("GameOver");
    engine::GameObject& screenObject = Widget("GamePlayGO", &popup);
    UIGamePlayGO& screen = screenObject.AddComponent<UIGamePlayGO>();
    screen.coinsCountText = &Widget("Coins", &screenObject).AddComponent<engine::Text>();
    screen.buttonX2 = &Widget("X2", &screenObject).AddComponent<engine::Button>();
    screen.buttonOk = &Widget("Ok", &screenObject).AddComponent<engine::Button>();
    screen.Show();
    screen.SetContent(300, 2, 40, 1234, 19);
    // One frame is still within the delay, so the text has to read 0 although 300 has been handed
    // over.
    loop.RunFrames(1);
    EXPECT_EQ(screen.coinsCountText->text, "0");
    engine::Time::SetTimeScale(0);  // counting runs in real time, also in a pause
    // Stopping 0.1 seconds after the delay lands inside the count. The two checks below rule out a
    // count that has not begun and one that jumps straight to the total.
    loop.RunFor(UIBaseGO::kCountDelay + 0.1);
    const std::string partway = screen.coinsCountText->text;
    EXPECT_NE(partway, "0");
    EXPECT_NE(partway, "300");
    // A full count's length is added to the 0.1 seconds already spent, so the last step has passed
    // by the end.
    loop.RunFor(UIBaseGO::kCountSteps * UIBaseGO::kCountStepSeconds);
    EXPECT_EQ(screen.coinsCountText->text, "300");

    screen.AdsReward();  // no advert service here: the button is spent all the same
    EXPECT_FALSE(screen.buttonX2->interactable);
    // The number is taken after the first press, so an unchanged value proves that the second
    // press started no new showing.
    const int showing = screen.showing;
    screen.AdsReward();
    EXPECT_EQ(screen.showing, showing);
    screen.SetContent(10, 0, 0, 0, 30);  // the next match's results: a fresh offer
    EXPECT_TRUE(screen.buttonX2->interactable);
    EXPECT_GT(screen.showing, showing);
}

}  // namespace
