// The game boots headless from the data holder's start-up through the main scene into its world:
// the tutorial on a first run, the idle world 1 with its start squad on a later run.
#include <gtest/gtest.h>

#include <string>

#include "battle/CameraTarget.h"
#include "battle/StartPoint.h"
#include "battle/SurvivorHuman.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/GameObject.h"
#include "engine/HeadlessLoop.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "flow/Tutorial.h"
#include "services/SoundManager.h"
#include "tests/support/FreshPlayer.h"

namespace {

using engine::Vector3;

class Boot : public ::testing::Test {
protected:
    // One program run: the data holder starts up as the loading scene has it, the main scene loads on
    // top, and frames run until the controller's world is in and its squad stands.
    static void Launch(const std::function<void(GameManager&)>& check) {
        DataLoader::playerData = SaveData{};  // a new process starts without a record in memory
        engine::World world(engine::WorldOptions{.seed = 3});
        engine::HeadlessLoop loop(world);
        engine::GameObject& holder = engine::GameObject::Create("DataLoader");
        holder.AddComponent<DataLoader>();
        engine::SceneManager::LoadSceneAsync("MainScene", engine::LoadSceneMode::Additive);

        const bool booted = loop.RunUntil(
            [] {
                const GameManager* game = GameManager::instance;
                return game && !game->survivors.empty() && DataLoader::initialized;
            },
            10.0);
        ASSERT_TRUE(booted) << "no squad within 10 s";
        loop.RunFrames(2);  // the squad centre follows its survivors
        ASSERT_TRUE(GameManager::instance);
        check(*GameManager::instance);
    }

    static Vector3 SquadCentre(const GameManager& game) {
        Vector3 sum;
        for (const auto& ref : game.survivors) sum += ref->transform().position();
        return sum / static_cast<float>(game.survivors.size());
    }

    FreshPlayer player{"vexlings_flow"};
};

// A normal boot of shipped content says nothing worse than info lines (and the tutorial's standing
// reminder about the squad-centre marker).
void ExpectCleanLog(const engine::LogCapture& log) {
    for (const engine::LogLine& line : log.lines())
        if (line.level != engine::LogLevel::Info && line.text != Tutorial::kCameraWarning)
            ADD_FAILURE() << line.text;
}

TEST_F(Boot, FirstRunBootsIntoTheTutorialThenLaterRunsIntoTheIdleWorld) {
    engine::LogCapture log;
    Launch([](GameManager& game) {
        EXPECT_EQ(game.currentGameMode, GameModes::GamePlay);
        EXPECT_TRUE(game.isTutorialNow);
        EXPECT_TRUE(engine::SceneManager::GetSceneByName("World1"));
        ASSERT_TRUE(game.tutorialStartPoint);
        EXPECT_LE(Vector3::Distance(SquadCentre(game), game.tutorialStartPoint->position()), 0.71f);

        // The player finished the tutorial and has opened two more heroes since.
        engine::PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 0);
        for (HeroData& hero : DataLoader::playerData.heroData)
            if (hero.heroType == HeroType::SHOTGUN || hero.heroType == HeroType::MEDIC) hero.isOpened = true;
        DataLoader::SavePlayerData();
        engine::PlayerPrefs::Save();
    });
    ExpectCleanLog(log);
    log.Clear();

    Launch([](GameManager& game) {
        EXPECT_EQ(game.currentGameMode, GameModes::Idle);
        EXPECT_FALSE(game.isTutorialNow);
        EXPECT_EQ(game.currentWorldNumber, 1);
        EXPECT_TRUE(engine::SceneManager::GetSceneByName("World1"));
        ASSERT_EQ(game.survivors.size(), 3u);
        ASSERT_TRUE(game.startPoint);
        EXPECT_EQ(game.startPoint->gameObject().name, "Start Centre") << "the only marker open at level 1";
        const Vector3 marker = game.startPoint->transform().position();
        for (const auto& ref : game.survivors)
            EXPECT_LE(Vector3::Distance(ref->transform().position(), marker), 0.71f);

        ASSERT_TRUE(game.cameraTarget);
        EXPECT_TRUE(game.cameraTarget->enabled());
        const Vector3 target = game.cameraTarget->transform().position();
        const Vector3 centre = SquadCentre(game);
        EXPECT_NEAR(target.x, centre.x, 1e-4);
        EXPECT_NEAR(target.y, centre.y, 1e-4);
        EXPECT_NEAR(target.z, centre.z, 1e-4);
        ASSERT_TRUE(game.protectDome);
        EXPECT_TRUE(game.protectDome->activeSelf());
        EXPECT_TRUE(SoundManager::Instance) << "the main scene brings the sound manager";
    });
    ExpectCleanLog(log);
}

}  // namespace
