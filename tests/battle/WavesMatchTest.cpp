// The wave director in a booted game with the shipped content: play groups enter world 1 beyond
// 20 units of the squad, and the daily boss fight runs on the tutorial area with world number 0.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/BossZombie.h"
#include "battle/CameraTarget.h"
#include "battle/StartPoint.h"
#include "battle/WavesManager.h"
#include "battle/ZombieHuman.h"
#include "battle/ZombiesSpawn.h"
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
#include "tests/support/FreshPlayer.h"

namespace {

using engine::Vector3;

float Flat(Vector3 a, Vector3 b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

class WavesMatchTest : public ::testing::Test {
protected:
    // Boots into the tutorial, ends it, and comes back to the idle world 1 as a returning player.
    WavesMatchTest() : world(engine::WorldOptions{.seed = 9}), loop(world) {
        engine::GameObject::Create("DataLoader").AddComponent<DataLoader>();
        engine::SceneManager::LoadSceneAsync("MainScene", engine::LoadSceneMode::Additive);
        booted = loop.RunUntil(
            [] { return GameManager::instance && !GameManager::instance->survivors.empty(); }, 10.0);
        if (!booted) return;
        game = GameManager::instance;
        waves = WavesManager::instance;
        engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 0);
        game->GameOver(false);
        game->Reset();
        loop.RunFrames(2);
    }

    Vector3 Centre() const { return game->cameraTarget->transform().position(); }

    std::vector<ZombieHuman*> Live() const {
        std::vector<ZombieHuman*> out;
        for (const auto& ref : game->zombies)
            if (ZombieHuman* z = ref.get()) out.push_back(z);
        return out;
    }

    // The entry points of `world` (non-idle) within 3 units of `at`.
    static bool NearEntry(Vector3 at, int world) {
        for (ZombiesSpawn* point : engine::FindObjectsOfType<ZombiesSpawn>())
            if (!point->isIdleSpawn && point->worldNumber == world &&
                Flat(point->transform().position(), at) <= 3)
                return true;
        return false;
    }

    FreshPlayer player{"vexlings_waves_match"};
    engine::LogCapture log;
    engine::World world;
    engine::HeadlessLoop loop;
    bool booted = false;
    GameManager* game = nullptr;
    WavesManager* waves = nullptr;
};

TEST_F(WavesMatchTest, PlayGroupsEnterWorldOneBeyondTwentyUnits) {
    ASSERT_TRUE(booted);
    ASSERT_TRUE(waves);
    ASSERT_EQ(game->currentGameMode, GameModes::Idle);
    ASSERT_FALSE(game->isTutorialNow);
    for (ZombieHuman* z : Live()) engine::Destroy(z->gameObject());  // the background fight's
    game->zombies.clear();

    game->Go();
    EXPECT_TRUE(WavesManager::inGameWavesActive);
    EXPECT_EQ(waves->currentWave, -1) << "world 1 at level 1 starts from wave 0";
    const Vector3 squad = Centre();
    ASSERT_TRUE(loop.RunUntil([&] { return !Live().empty(); }, 3.0)) << "the first group comes after 1 s";
    EXPECT_EQ(waves->currentWave, 0);
    for (ZombieHuman* z : Live()) {
        EXPECT_TRUE(NearEntry(z->transform().position(), 1));
        EXPECT_GT(Flat(z->transform().position(), squad), 18.0f);
    }
    EXPECT_GE(waves->maxCurrentWavePower(), 10.0f);
    EXPECT_LE(waves->maxCurrentWavePower(), 20.0f);
}

TEST_F(WavesMatchTest, DailyBossFightRunsOnTheTutorialArea) {
    ASSERT_TRUE(booted);
    game->GoDailyBoss();
    loop.RunFrames(2);
    EXPECT_EQ(game->currentWorldNumber, 0);
    ASSERT_TRUE(game->tutorialStartPoint);
    EXPECT_LT(Flat(Centre(), game->tutorialStartPoint->position()), 1.0f);

    std::vector<BossZombie*> bosses = engine::FindObjectsOfType<BossZombie>();
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0]->gameObject().name, "Boss1");
    EXPECT_LT(Flat(bosses[0]->transform().position(), waves->dailyBossSpawnPoint->position()), 0.1f);

    // Its groups enter from the tutorial area's own entry points beyond 20 units.
    ASSERT_TRUE(loop.RunUntil([&] { return Live().size() > 1; }, 5.0));
    for (ZombieHuman* z : Live()) {
        if (z == bosses[0]) continue;
        EXPECT_TRUE(NearEntry(z->transform().position(), 0));
    }
    for (const engine::LogLine& line : log.lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
