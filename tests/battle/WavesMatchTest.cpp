// The wave director in a booted game with the shipped content: play groups enter world 1 beyond
// 20 units of the squad, and the daily boss fight runs on the tutorial area with world number 0.
// Also the kill streak's announcement in the shipped battle HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/BossZombie.h"
#include "battle/CameraTarget.h"
#include "battle/StartPoint.h"
#include "battle/UIStreak.h"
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
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "services/LanguageManager.h"
#include "tests/support/FreshPlayer.h"

namespace {

using engine::Vector3;

// Both heights are set to zero before measuring, so uneven ground does not count: (3, 5, 4) is 5
// from the origin, not 7.07.
float Flat(Vector3 a, Vector3 b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

// A gtest ASSERT cannot be used in a constructor, so a failed boot is only recorded in `booted`,
// leaving `game` and `waves` null. Every test must assert `booted` before it touches either
// pointer.
class WavesMatchTest : public ::testing::Test {
protected:
    // Boots into the tutorial, ends it, and comes back to the idle world 1 as a returning player.
    WavesMatchTest() : world(engine::WorldOptions{.seed = 9}), loop(world) {
        engine::GameObject::Create("DataLoader").AddComponent<DataLoader>();
        engine::SceneManager::LoadSceneAsync("MainScene", engine::LoadSceneMode::Additive);
        // The scene loads asynchronously, so frames run until the controller exists and has
        // survivors, for 10 seconds at most. Testing `instance` first keeps the predicate valid
        // before the controller is there.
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

    // References in the controller's list can be empty, and those are dropped. Use the raw
    // pointers at once, since a later frame may destroy what they point to.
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

    // Declaration order matters here: the player data and the log capture exist before the world
    // and outlive it, and `loop` is built on `world`. Boot messages are therefore captured too.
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
    // Destruction waits for the end of the frame, so the list is cleared by hand as well.
    // Otherwise the wait for the first group below would be satisfied by these old zombies.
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
        // Zombies stand beside their entry point, not exactly on it, so the bound is a little
        // under the 20 units that the point itself must exceed.
        EXPECT_GT(Flat(z->transform().position(), squad), 18.0f);
    }
    // At wave 0 the growth terms drop out, leaving the first wave's power of 10. The budget is
    // drawn between that and its double.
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
        // The boss is a ZombieHuman too and stands at its own spot, so it is left out of the entry
        // point check. The wait above asks for more than one for the same reason.
        if (z == bosses[0]) continue;
        EXPECT_TRUE(NearEntry(z->transform().position(), 0));
    }
    for (const engine::LogLine& line : log.lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(WavesMatchTest, TheHudAnnouncesAStreakByNameAndClearsIt) {
    ASSERT_TRUE(booted);
    engine::Instantiate(*engine::Templates::Get("LanguageManager"));  // the loading scene's
    ASSERT_TRUE(LanguageManager::instance);
    LanguageManager::instance->SetCurrentLanguage(LanguageNumbers::English);
    UIStreak* streak = engine::FindObjectOfType<UIStreak>(true);
    ASSERT_TRUE(streak) << "the battle HUD carries the streak";
    ASSERT_TRUE(streak->text && streak->textFront && streak->textBack);
    engine::GameObject& hud = streak->transform().parent()->gameObject();
    hud.SetActive(true);  // as the menu opens the HUD at run start
    game->Go();
    loop.RunFrames(1);
    ASSERT_EQ(UIStreak::instance, streak);
    const std::vector<engine::Text*> layers = {streak->textBack.get(), streak->text.get(),
                                               streak->textFront.get()};
    // activeInHierarchy also depends on the parents, so a closed HUD would make every layer count
    // as hidden.
    const auto shown = [&] {
        return std::all_of(layers.begin(), layers.end(),
                           [](engine::Text* t) { return t->gameObject().activeInHierarchy(); });
    };
    const auto hidden = [&] {
        return std::none_of(layers.begin(), layers.end(),
                            [](engine::Text* t) { return t->gameObject().activeInHierarchy(); });
    };
    EXPECT_TRUE(hidden()) << "nothing is announced before a streak";

    // The lambda returns void because ASSERT needs that, and a failure inside leaves only the
    // lambda, not the test. The loop also runs after the last kill, giving the announcement 0.1 s
    // to appear.
    const auto streakOfKills = [&] {
        ASSERT_FALSE(streak->streakCount.empty());
        for (int i = 0; i < streak->streakCount[0]; ++i) {
            streak->IncreaseStreak();  // as the controller counts each kill
            loop.RunFor(0.1);
        }
    };
    streakOfKills();
    EXPECT_TRUE(shown());
    // Copied by value, so the layers are compared with the name as it was announced. Any of the
    // eight names is accepted.
    const std::string name = streak->text->text;
    const std::vector<std::string> names = {"Killing Spree", "Brutal",      "Rampage",       "Killing Frenzy",
                                            "Overkill",      "Unstoppable", "Killpocalypse", "Killionaire"};
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (engine::Text* layer : layers) EXPECT_EQ(layer->text, name);

    loop.RunFor(UIStreak::kTextHold + 1.0);
    EXPECT_TRUE(hidden()) << "the name goes after its time";

    // The HUD closing mid-way (the squad fell) takes the announcement with it.
    streak->ResetDelay();
    streakOfKills();
    ASSERT_TRUE(shown());
    // The HUD is opened again before the check. With it closed, `hidden` would hold whatever the
    // layers' own state was; reopened, it proves that the layers themselves were switched off.
    hud.SetActive(false);
    hud.SetActive(true);
    EXPECT_TRUE(hidden());
}

}  // namespace
