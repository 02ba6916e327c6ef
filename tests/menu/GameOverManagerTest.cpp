// The results popup controller picks the results screen of the mode that ended.
#include <gtest/gtest.h>

#include <string>

#include "arena/UIArenaGO.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "menu/GameOverManager.h"
#include "screens/UIGamePlayGO.h"

namespace {

TEST(GameOverManager, ShowsTheResultsScreenOfTheModeThatEnded) {
    engine::World world;
    engine::LogCapture log;
    // A bare controller: its start-up (world loading) is not needed here.
    engine::GameObject& gameObject = engine::GameObject::Create("GameManager");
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
        playScreen.SetActive(true);
        arenaScreen.SetActive(true);
        results.gameOverOpened = false;
        log.Clear();
        game.currentGameMode = c.mode;

        results.SetGameOverMenu(1234.5, 3, 40, 987654321012LL, 95);
        EXPECT_TRUE(results.gameOverOpened);
        if (!c.shown) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                                     "Game over wrong gamemode: " + std::string(ToString(c.mode))));
            continue;
        }
        engine::GameObject& hidden = c.shown == &playScreen ? arenaScreen : playScreen;
        EXPECT_TRUE(c.shown->activeSelf());
        EXPECT_FALSE(hidden.activeSelf());
        const UIBaseGO& screen = *c.shown->GetComponent<UIBaseGO>();
        EXPECT_EQ(screen.shownCoins, 1234.5);
        EXPECT_EQ(screen.shownVexlings, 3);
        EXPECT_EQ(screen.shownExperience, 40);
        EXPECT_EQ(screen.shownScore, 987654321012LL);
        EXPECT_EQ(screen.shownTime, 95);
    }
}

}  // namespace
