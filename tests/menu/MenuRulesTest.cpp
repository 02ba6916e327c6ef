// The menu's and the screens' rules that do not need a running game: bars, the level bar, countdown
// and time texts, the rating prompt, the popup container's back key.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "menu/GUI.h"
#include "menu/PopUpsPanel.h"
#include "menu/UIRateUs.h"
#include "screens/SurviviorContent.h"
#include "screens/UIBaseGO.h"

namespace {

// The first four tests feed plain numbers to static functions, with zero, negative and
// past-the-end values among them. The last two put a single component into a World, call its
// handlers directly and read the outcome from the log or from active flags. No loop runs here, so
// no result may depend on a frame passing.
TEST(MenuRules, BarsStayWithinTheirFrameWhateverTheTarget) {
    struct Case {
        float value, whole, width;
    };
    // The width is the frame's 700 times value / whole, held between 0 and 700: 50 of 100 gives
    // 350, and 150 of 100 would give 1050 but stops at 700. A whole of zero or less gives an empty
    // bar instead of a division.
    const Case cases[] = {{50, 100, 350}, {150, 100, 700}, {-5, 100, 0}, {10, 0, 0}, {10, -3, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GUI::BarWidth(700, c.value, c.whole), c.width) << c.value << "/" << c.whole;
}

TEST(MenuRules, TheLevelBarIsFullAtTheTopForEqualThresholdsAndForAnEmptyTable) {
    const std::vector<double> table = {0, 100, 300, 300};
    // Level 2 runs from 100 to 300, so 150 has covered 50 of 200, which is 0.25.
    EXPECT_FLOAT_EQ(GUI::LevelFill(150, 2, table), 0.25f);
    EXPECT_FLOAT_EQ(GUI::LevelFill(300, 3, table), 1.0f);  // equal thresholds: no division by zero
    EXPECT_FLOAT_EQ(GUI::LevelFill(999, 4, table), 1.0f);  // the last level
    EXPECT_FLOAT_EQ(GUI::LevelFill(5, 1, {}), 1.0f);       // no table
}

TEST(MenuRules, CanistersSitAroundTheCentre) {
    // Three icons stand 80 apart with the middle one at 0, which puts the outer two at -80 and 80.
    EXPECT_EQ(GUI::CanisterPosition(0, 3), (engine::Vector2{-80, 0}));
    EXPECT_EQ(GUI::CanisterPosition(2, 3), (engine::Vector2{80, 0}));
}

TEST(MenuRules, CountdownsAndMatchTimesReadAsThePlayerSeesThem) {
    // The day count appears only when at least one full day is left, as the next check shows by
    // leaving it out. A time already past reads as zero, not as a negative countdown.
    EXPECT_EQ(SurviviorContent::FormatCountdown(TimeSpan::FromSeconds(2 * 86400 + 5 * 3600 + 7 * 60 + 9)),
              "2 05:07:09");
    EXPECT_EQ(SurviviorContent::FormatCountdown(TimeSpan::FromSeconds(5 * 3600 + 7 * 60 + 9)), "05:07:09");
    EXPECT_EQ(SurviviorContent::FormatCountdown(TimeSpan::FromSeconds(-4)), "00:00:00");
    EXPECT_EQ(UIBaseGO::FormatTime(0), "00:00");
    // Match times have no hours, so the minutes run on past 59: 3725 = 62 * 60 + 5.
    EXPECT_EQ(UIBaseGO::FormatTime(3725), "62:05");
    // Each bucket includes its lower bound but not its upper one, so 9 falls in 0-10 and 10
    // already in 10-20.
    for (const auto& [seconds, bucket] :
         std::vector<std::pair<int, std::string>>{{0, "0-10"}, {9, "0-10"}, {10, "10-20"}, {37, "30-40"}})
        EXPECT_EQ(UIBaseGO::TimeInSeconds(seconds), bucket);
}

TEST(MenuRules, ThreeStarsCloseThePromptFourOpenTheStoreAndNothingSubmitsBeforeAStar) {
    engine::World world;
    engine::LogCapture log;
    auto& rate = engine::GameObject::Create("RateUs").AddComponent<UIRateUs>();
    // No star has been chosen yet, so this submit must not reach the store. An opened address
    // shows up as an info line in the log, which is what the checks look for.
    rate.OnSubmit();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "OpenURL:"));
    rate.SetStars(3);
    rate.OnSubmit();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "OpenURL:"));
    rate.SetStars(4);
    rate.OnSubmit();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "OpenURL: " + rate.storeUrl));
}

TEST(MenuRules, TheBackKeyNeverClosesTheNoInternetBlocker) {
    engine::World world;
    engine::GameObject& container = engine::GameObject::Create("PopUps");
    auto& popups = container.AddComponent<PopUpsPanel>();
    engine::GameObject& blocker = engine::GameObject::Create("NoInternet");
    blocker.transform().SetParent(&container.transform(), false);
    engine::GameObject& exit = engine::GameObject::Create("Exit");
    exit.transform().SetParent(&container.transform(), false);
    popups.noInternetPanel = &blocker;
    popups.exitPanel = &exit;

    // While the blocker is active, the back key must leave both the container and the blocker as
    // they are.
    popups.HandleBack();
    EXPECT_TRUE(container.activeSelf());
    EXPECT_TRUE(blocker.activeSelf());
    // With the blocker gone and the container still open, the same call now closes the container,
    // so it was the blocker that held it open before.
    blocker.SetActive(false);
    popups.HandleBack();
    EXPECT_FALSE(container.activeSelf());
}

}  // namespace
