// The results popup controller picks the results screen of the mode that ended.
#include <gtest/gtest.h>

#include <string>

#include "arena/UIArenaGO.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "menu/GameOverManager.h"
#include "screens/UIGamePlayGO.h"

namespace {

// Both tests hand a finished match's results to SetGameOverMenu and then look at what the player
// would see. The call takes no mode, so each test first registers a GameManager as the instance
// and sets its currentGameMode. The first test sends several modes through one controller and
// checks which screen stays active and what values it received, or which error was logged. The
// second hands results to a popup that is still closed, opens it later and checks that the texts
// reach their final numbers.
TEST(GameOverManager, ShowsTheResultsScreenOfTheModeThatEnded) {
    engine::World world;
    engine::LogCapture log;
    // A bare controller: its start-up (world loading) is not needed here.
    engine::GameObject& gameObject = engine::GameObject::Create("GameManager");
    // The object is switched off before the component is added, so activation does not register
    // the controller; BecomeInstance does that by hand.
    gameObject.SetActive(false);
    GameManager& game = gameObject.AddComponent<GameManager>();
    game.BecomeInstance();

    auto& results = engine::GameObject::Create("GameOver").AddComponent<GameOverManager>();
    engine::GameObject& playScreen = engine::GameObject::Create("GamePlayGO");
    engine::GameObject& arenaScreen = engine::GameObject::Create("ArenaGO");
    results.gamePlayGameOver = &playScreen.AddComponent<UIGamePlayGO>();
    results.arenaGameOver = &arenaScreen.AddComponent<UIArenaGO>();

    struct Case {
        GameModes mode;
        engine::GameObject* shown;  // nullptr: no screen, an error line
    };
    const Case cases[] = {
        {GameModes::GamePlay, &playScreen},
        {GameModes::Arena, &arenaScreen},
        {GameModes::DailyBoss, nullptr},
        {GameModes::Idle, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.mode)));
        // The previous case may have left a screen hidden. Switching both on, lowering the flag
        // and clearing the log makes the checks below prove what this call did, not an earlier
        // one.
        playScreen.SetActive(true);
        arenaScreen.SetActive(true);
        results.gameOverOpened = false;
        log.Clear();
        game.currentGameMode = c.mode;

        // The five values all differ, so two swapped arguments would fail the checks. The score
        // does not fit in 32 bits, so narrowing it on the way would show as well.
        results.SetGameOverMenu(1234.5, 3, 40, 987654321012LL, 95);
        // The flag is expected for each case, including the modes that have no results screen.
        EXPECT_TRUE(results.gameOverOpened);
        if (!c.shown) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                                     "Game over wrong gamemode: " + std::string(ToString(c.mode))));
            continue;
        }
        engine::GameObject& hidden = c.shown == &playScreen ? arenaScreen : playScreen;
        EXPECT_TRUE(c.shown->activeSelf());
        EXPECT_FALSE(hidden.activeSelf());
        // Reading through the shared base type lets the same five checks serve both screens.
        const UIBaseGO& screen = *c.shown->GetComponent<UIBaseGO>();
        EXPECT_EQ(screen.shownCoins, 1234.5);
        EXPECT_EQ(screen.shownVexlings, 3);
        EXPECT_EQ(screen.shownExperience, 40);
        EXPECT_EQ(screen.shownScore, 987654321012LL);
        EXPECT_EQ(screen.shownTime, 95);
    }
}

TEST(GameOverManager, ResultsFilledBehindTheClosedPopupCountUpOnceItOpens) {
    engine::World world;
    engine::GameObject& gameObject = engine::GameObject::Create("GameManager");
    gameObject.SetActive(false);
    GameManager& game = gameObject.AddComponent<GameManager>();
    game.BecomeInstance();
    game.currentGameMode = GameModes::GamePlay;

    // The popup stays closed until the menu's state shows it, after the results were handed over.
    engine::GameObject& popup = engine::GameObject::Create("GameOver");
    popup.SetActive(false);
    auto& results = popup.AddComponent<GameOverManager>();
    engine::GameObject& playScreen = engine::GameObject::Create("GamePlayGO");
    // As a child of the closed popup the screen is inactive in the hierarchy, whatever its own
    // flag says.
    playScreen.transform().SetParent(&popup.transform());
    auto& screen = playScreen.AddComponent<UIGamePlayGO>();
    results.gamePlayGameOver = &screen;
    const auto text = [&playScreen](const char* name) {
        engine::GameObject& object = engine::GameObject::Create(name);
        object.transform().SetParent(&playScreen.transform());
        return &object.AddComponent<engine::Text>();
    };
    engine::Text* coins = text("Coins");
    engine::Text* experience = text("Experience");
    engine::Text* vexlings = text("Vexlings");
    screen.coinsCountText = coins;
    screen.expCountText = experience;
    screen.vexlingsCountText = vexlings;

    results.SetGameOverMenu(200, 1, 5, 1, 6);
    // Three seconds pass with the popup closed. The handed-over results must survive this wait and
    // still be counted up after opening.
    for (int i = 0; i < 180; ++i) world.Step(1.0 / 60);
    popup.SetActive(true);
    for (int i = 0; i < 180; ++i) world.Step(1.0 / 60);  // the delay and the fifteen steps
    EXPECT_EQ(coins->text, "200");
    EXPECT_EQ(experience->text, "5");
    EXPECT_EQ(vexlings->text, "1");
}

}  // namespace
