// The menu and hero list where a late event or a damaged record could misbehave: heroes announced
// across a restarted announcement, world numbers outside the table, the chest-tap reward, late video
// rewards for a hero upgrade and the opening countdown before the clock has a date.
#include <gtest/gtest.h>

#include "data/DataLoader.h"
#include "data/TimeManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/HeadlessLoop.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "menu/CheckTouch.h"
#include "menu/GUI.h"
#include "menu/PopUpsPanel.h"
#include "screens/SurviviorContent.h"
#include "screens/UISurvivorUpgradePanel.h"
#include "services/AdsManager.h"
#include "tests/menu/MenuWidgets.h"
#include "tests/support/FreshPlayer.h"

namespace {

using menu_tests::Widget;

class MenuMends : public ::testing::Test {
protected:
    FreshPlayer player{"menu_mends"};
    engine::World world;
    engine::HeadlessLoop loop{world};

    // Input and game time are process-wide: an earlier test may have left a key held or the game paused.
    MenuMends() {
        engine::Input::Reset();
        engine::Time::SetTimeScale(1);
    }

    DataLoader& Data() {
        DataLoader& data = engine::GameObject::Create("DataLoader").AddComponent<DataLoader>();
        loop.RunFrames(1);
        return data;
    }
    // The advertising service with watched videos of `seconds`.
    AdsManager& Ads(double seconds) {
        AdsManager& ads = engine::GameObject::Create("Ads").AddComponent<AdsManager>();
        loop.RunFrames(1);
        ads.localService()->SetPolicy({VideoOutcome::Watched, seconds});
        return ads;
    }
};

TEST_F(MenuMends, ARestartedAnnouncementShowsEachHeroOnce) {
    DataLoader& data = Data();
    engine::GameObject& canvas = Widget("MainMenu");
    canvas.AddComponent<engine::Canvas>();
    GUI& gui = canvas.AddComponent<GUI>();
    engine::GameObject& popupsObject = Widget("PopUps", &canvas);
    PopUpsPanel& popups = popupsObject.AddComponent<PopUpsPanel>();
    popups.openHeroPanel = &Widget("OpenHero", &popupsObject);
    popups.heroIcon = &Widget("Icon", popups.openHeroPanel.get()).AddComponent<engine::RawImage>();
    popupsObject.SetActive(false);
    gui.popUpsPanel = &popups;
    UISurvivorUpgradePanel& heroes = Widget("Heroes", &canvas).AddComponent<UISurvivorUpgradePanel>();
    loop.RunFrames(1);

    // Two heroes that open by level, the second only once the first is on screen.
    ASSERT_GE(data.survivors.size(), 3u);
    Survivors& first = data.survivors[1];
    Survivors& second = data.survivors[2];
    for (Survivors& row : data.survivors) {
        row.heroOpenType = HeroOpenType::Level;
        row.requiredLevelToOpen = 999;
    }
    DataLoader::playerData.heroData = {HeroData{.heroType = first.heroType},
                                       HeroData{.heroType = second.heroType}};
    first.requiredLevelToOpen = 1;
    gui.CheckOpenedHeroes();
    loop.RunFor(1.5);
    ASSERT_TRUE(popups.openHeroPanel->activeInHierarchy());
    EXPECT_EQ(heroes.lastOpenedHeroType, first.heroType);

    second.requiredLevelToOpen = 1;
    gui.CheckOpenedHeroes();  // restarts the announcement while the first is still animating
    popups.DisablePopups();
    loop.RunFor(1.5);
    ASSERT_TRUE(popups.openHeroPanel->activeInHierarchy());
    EXPECT_EQ(heroes.lastOpenedHeroType, second.heroType);

    heroes.animationCompleted = true;
    popups.DisablePopups();
    loop.RunFor(1.5);
    EXPECT_FALSE(popups.shown());  // nobody left to announce
    EXPECT_FALSE(gui.HasHeroesInQueue());
}

TEST_F(MenuMends, AWorldNumberOutsideTheTableShowsNoWorldNameAndNoBadge) {
    engine::GameObject& gameObject = engine::GameObject::Create("Game");
    gameObject.SetActive(false);
    GameManager& game = gameObject.AddComponent<GameManager>();
    game.currentGameMode = GameModes::Idle;
    game.bossKillsForOpenWorld = {0, 3, 6};
    game.worldNames = {"World1", "World2", "World3"};
    game.BecomeInstance();

    engine::GameObject& canvas = Widget("MainMenu");
    GUI& gui = canvas.AddComponent<GUI>();
    gui.buttonPrevWorld = &Widget("Prev", &canvas).AddComponent<engine::Button>();
    gui.buttonNextWorld = &Widget("Next", &canvas).AddComponent<engine::Button>();
    gui.nextWorldBadge = &Widget("Badge", &canvas);
    gui.textButtonNewLocation = &Widget("Missing", &canvas).AddComponent<engine::Text>();
    gui.textWorldName = &Widget("WorldName", &canvas).AddComponent<engine::Text>();
    loop.RunFrames(1);

    // Below the table the back arrow, above it the forward arrow: neither has a world to go to, so only
    // the buttons are refreshed.
    struct Case {
        int world;
        bool prev, next;
    };
    for (const Case c :
         {Case{0, false, true}, Case{-5, false, true}, Case{4, true, false}, Case{99, true, false}}) {
        SCOPED_TRACE(c.world);
        game.currentWorldNumber = c.world;
        if (c.world < 1)
            gui.GoToPrevWorld();
        else
            gui.GoToNextWorld();
        EXPECT_EQ(game.currentWorldNumber, c.world);
        EXPECT_EQ(gui.buttonPrevWorld->gameObject().activeSelf(), c.prev);
        EXPECT_EQ(gui.buttonNextWorld->gameObject().activeSelf(), c.next);
        EXPECT_FALSE(gui.nextWorldBadge->activeSelf());
        EXPECT_FALSE(gui.textButtonNewLocation->gameObject().activeSelf());
        loop.RunFor(GUI::kWorldNameDelay + 0.5);
        EXPECT_FALSE(gui.textWorldName->gameObject().activeSelf());
    }
    game.currentWorldNumber = 3;  // the last real world still shows its name
    gui.GoToNextWorld();
    loop.RunFor(GUI::kWorldNameDelay + 0.5);
    EXPECT_TRUE(gui.textWorldName->gameObject().activeSelf());
}

TEST_F(MenuMends, TheChestTapScreenShowsOneAdvertAsItOpensAndPaysIntoThePlayersCoins) {
    Data();
    AdsManager& ads = Ads(0.1);
    DataLoader::playerData.money = 100;
    for (int shown = 1; shown <= 2; ++shown) {  // the first time the screen is made from its template
        SCOPED_TRACE(shown);
        CheckTouch::Show([] {});
        ASSERT_NE(CheckTouch::instance, nullptr);
        EXPECT_EQ(ads.localService()->interstitialsShown(), 2 * shown - 1);
        loop.RunFrames(1);
        for (int tap = 0; tap < 8; ++tap) CheckTouch::instance->TouchCheck();  // past both marks at once
        EXPECT_EQ(ads.localService()->interstitialsShown(), 2 * shown);
        loop.RunFor(2);
        EXPECT_DOUBLE_EQ(DataLoader::playerData.money, 100 + shown * CheckTouch::kRewardCoins);
        EXPECT_FALSE(CheckTouch::instance->gameObject().activeSelf());
    }
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("COINS"));
}

TEST_F(MenuMends, ALateHeroUpgradeVideoIsCheckedAgainWhenItPays) {
    Ads(0.5);
    DataLoader::playerData.survivorMaxLevel = 150;
    SurviviorContent& cell = Widget("Cell").AddComponent<SurviviorContent>();
    cell.levelsInfo = {{1, 10, 1.0f}, {2, 20, 1.25f}, {3, 30, 1.5f}};  // a table of three levels
    struct Case {
        const char* name;
        int levelWhileWatching;  // the record's level when the video ends (-1: unchanged)
        bool refilled;           // the list was refilled for another match meanwhile
        int after;
    };
    const Case cases[] = {
        {"pays one level", -1, false, 2},
        {"at the maximum by then", 3, false, 3},
        {"refilled meanwhile", -1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataLoader::playerData.heroData = {
            HeroData{.heroType = cell.type, .currentLevel = 1, .isOpened = true}};
        cell.UpdateContent();
        cell.SetVideoButton(false);
        ASSERT_TRUE(cell.SetVideoButton(true));
        cell.Upgrade(true);
        cell.Upgrade(true);  // a second press of the same offer asks for nothing more
        if (c.levelWhileWatching >= 0) DataLoader::playerData.heroData[0].currentLevel = c.levelWhileWatching;
        if (c.refilled) {
            cell.SetVideoButton(false);
            cell.SetVideoButton(true);
        }
        loop.RunFor(2);
        EXPECT_EQ(DataLoader::playerData.heroData[0].currentLevel, c.after);
        EXPECT_LE(cell.CurrentLevel(), cell.MaxLevel());
    }
}

TEST_F(MenuMends, TheOpeningCountdownWaitsForADateAndFollowsTheClock) {
    DataLoader& data = Data();
    int index = -1;
    for (std::size_t i = 0; i < data.survivors.size(); ++i)
        if (data.survivors[i].heroOpenType == HeroOpenType::Day && data.survivors[i].daysToOpen > 0)
            index = static_cast<int>(i);
    ASSERT_GE(index, 0) << "the hero table has no hero that opens by days";
    const Survivors& row = data.survivors[static_cast<std::size_t>(index)];
    TimeManager::gotDateTime = false;
    DataLoader::playerData.firstEnterDate = DateTime::UtcNow();
    DataLoader::playerData.heroData = {HeroData{.heroType = row.heroType}};

    engine::GameObject& cellObject = Widget("Cell");
    SurviviorContent& cell = cellObject.AddComponent<SurviviorContent>();
    cell.levelRequiredText = &Widget("Countdown", &cellObject).AddComponent<engine::Text>();
    cell.SetContent(index);
    loop.RunFor(3);
    EXPECT_EQ(cell.levelRequiredText->text, "");  // no date, nothing to count from

    const DateTime opens = DataLoader::playerData.firstEnterDate + TimeSpan::FromDays(row.daysToOpen);
    TimeManager::currentTime = opens.AddSeconds(-(3 * 3600 + 5));
    TimeManager::gotDateTime = true;
    loop.RunFor(1.5);
    EXPECT_EQ(cell.levelRequiredText->text, "03:00:05");
    TimeManager::currentTime = opens.AddSeconds(-42);  // a corrected date shows within a second
    loop.RunFor(1.1);
    EXPECT_EQ(cell.levelRequiredText->text, "00:00:42");
}

}  // namespace
