// The shipped world maps and the main scene's wave director: every world loads cleanly, its markers
// stand on walkable ground and can be reached from the first start, the north part stays shut behind
// its gate, the tutorial area serves the tutorial and the daily boss, and the director's table and
// boss lists name real templates.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/BossZombie.h"
#include "battle/MoneyBoxSpawn.h"
#include "battle/MoneyCoinSpawn.h"
#include "battle/StartPoint.h"
#include "battle/SurvivorSpawn.h"
#include "battle/WavesManager.h"
#include "battle/ZombiesSpawn.h"
#include "engine/GameObject.h"
#include "engine/HeadlessLoop.h"
#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "tests/support/FreshPlayer.h"

namespace {

using engine::Vector3;

constexpr int kWorlds = 5;
constexpr int kGateLevel = 3;

std::string WorldName(int n) {
    return "World" + std::to_string(n);
}

float Flat(Vector3 a, Vector3 b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

void ExpectCleanLog(const engine::LogCapture& log, const std::string& what) {
    for (const engine::LogLine& line : log.lines())
        if (line.level != engine::LogLevel::Info) ADD_FAILURE() << what << ": " << line.text;
}

template <class T>
std::vector<T*> Markers(int world) {
    std::vector<T*> out;
    for (T* m : engine::FindObjectsOfType<T>(true))
        if (m->worldNumber == world) out.push_back(m);
    return out;
}

bool Reachable(Vector3 from, Vector3 to) {
    std::vector<Vector3> corners;
    return engine::NavMesh::CalculatePath(from, to, corners) && !corners.empty() &&
           Flat(corners.back(), to) < 1.0f;
}

class WorldContentTest : public ::testing::TestWithParam<int> {};

TEST_P(WorldContentTest, MapIsWalkableWithUsableMarkers) {
    const int n = GetParam();
    engine::LogCapture log;
    engine::World world(engine::WorldOptions{.seed = 1});
    engine::SceneManager::LoadScene(WorldName(n));
    world.Step(1.0 / 60.0);
    ExpectCleanLog(log, WorldName(n));
    engine::NavMesh::Bake();

    std::vector<StartPoint*> open;
    for (StartPoint* s : Markers<StartPoint>(n))
        if (s->openAtLevel <= 1) open.push_back(s);
    ASSERT_EQ(open.size(), 1u) << "one start for a new player";
    EXPECT_EQ(open[0]->gameObject().name, "Start Centre");
    const Vector3 start = open[0]->transform().position();

    // Every marker of the world stands on the mesh; those of level 1 are reachable from the start,
    // those behind the level gate are not while it stands.
    std::vector<PointOnMap*> all;
    for (PointOnMap* m : engine::FindObjectsOfType<PointOnMap>(true)) all.push_back(m);
    int checked = 0;
    for (PointOnMap* m : all) {
        const Vector3 at = m->transform().position();
        engine::NavMeshHit hit;
        ASSERT_TRUE(engine::NavMesh::SamplePosition(at, hit, 0.5f)) << m->gameObject().name;
        if (m->worldNumber != n) continue;
        ++checked;
        if (m->openAtLevel <= 1) {
            EXPECT_TRUE(Reachable(start, at)) << m->gameObject().name;
        } else if (m->openAtLevel >= kGateLevel && at.z > 20) {
            EXPECT_FALSE(Reachable(start, at)) << m->gameObject().name << " is behind the gate";
        }
    }
    EXPECT_GT(checked, 60);

    // Every start has its own idle entry points, none of them registered with the director.
    for (StartPoint* s : Markers<StartPoint>(n)) {
        ASSERT_GE(s->idleZombieSpawns.size(), 2u) << s->gameObject().name;
        for (const auto& ref : s->idleZombieSpawns) {
            ASSERT_TRUE(ref) << s->gameObject().name;
            EXPECT_TRUE(ref->isIdleSpawn);
        }
    }
    // Groups can enter beyond 20 units of the first start, from several sides.
    int far = 0;
    for (ZombiesSpawn* z : Markers<ZombiesSpawn>(n))
        if (!z->isIdleSpawn && z->openAtLevel <= 1 && Flat(z->transform().position(), start) > 20) ++far;
    EXPECT_GE(far, 6);
    int cages = 0;
    for (SurvivorSpawn* s : Markers<SurvivorSpawn>(n))
        if (s->openAtLevel <= 1 && Flat(s->transform().position(), start) > 20) ++cages;
    EXPECT_GE(cages, 4) << "cages fall only beyond 20 units of the squad";
    EXPECT_GE(Markers<MoneyBoxSpawn>(n).size(), 3u);
    for (MoneyBoxSpawn* box : Markers<MoneyBoxSpawn>(n)) EXPECT_FALSE(box->helpText.empty());
    EXPECT_GE(Markers<MoneyCoinSpawn>(n).size(), 15u);

    // The tutorial area: its start, a cage near it, the tutorial wave's entry point in sight, and
    // entry points beyond 20 units for the daily boss fight.
    const std::vector<StartPoint*> tutorial = Markers<StartPoint>(0);
    ASSERT_EQ(tutorial.size(), 1u);
    const Vector3 t = tutorial[0]->transform().position();
    const std::vector<ZombiesSpawn*> tutorialEntries = Markers<ZombiesSpawn>(0);
    ASSERT_GE(tutorialEntries.size(), 4u);
    EXPECT_LT(Flat(tutorialEntries[0]->transform().position(), t), 15.0f);
    int daily = 0;
    for (ZombiesSpawn* z : tutorialEntries) {
        EXPECT_TRUE(Reachable(t, z->transform().position())) << z->gameObject().name;
        if (Flat(z->transform().position(), t) > 20) ++daily;
    }
    EXPECT_GE(daily, 3);
    ASSERT_FALSE(Markers<SurvivorSpawn>(0).empty());
    EXPECT_TRUE(Reachable(t, Markers<SurvivorSpawn>(0)[0]->transform().position()));
}

INSTANTIATE_TEST_SUITE_P(Worlds, WorldContentTest, ::testing::Range(1, kWorlds + 1));

TEST(MainSceneWavesTest, DirectorNamesRealTemplatesForEveryWorld) {
    FreshPlayer player{"vexlings_waves_content"};
    engine::LogCapture log;
    engine::World world(engine::WorldOptions{.seed = 2});
    engine::HeadlessLoop loop(world);
    engine::SceneManager::LoadSceneAsync("MainScene", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(loop.RunUntil([] { return WavesManager::instance && GameManager::instance; }, 5.0));
    const WavesManager& waves = *WavesManager::instance;
    const GameManager& game = *GameManager::instance;

    ASSERT_EQ(waves.zombies.size(), waves.chances.size());
    for (const ZombieRank& rank : waves.zombies) {
        ASSERT_EQ(rank.zombies.size(), rank.chances.size());
        for (const ZombieVariants& entry : rank.zombies)
            for (const auto& t : entry.variants) EXPECT_TRUE(t);
    }
    // The protester summons from the first rank: plain zombies a new player meets from wave 0.
    ASSERT_FALSE(waves.zombies.empty());
    EXPECT_EQ(waves.zombies[0].zombies[0].minWave, 0);

    ASSERT_EQ(game.GetWorldsCount(), kWorlds);
    ASSERT_EQ(waves.bossesByWorld.size(), static_cast<std::size_t>(kWorlds));
    ASSERT_EQ(waves.startFromWaveNumberByWorld.size(), static_cast<std::size_t>(kWorlds));
    std::set<std::string> names;
    for (const Bosses& list : waves.bossesByWorld) {
        EXPECT_FALSE(list.bosses.empty());
        EXPECT_GT(list.allBossesReward, 0);
        for (const Boss& boss : list.bosses) {
            ASSERT_TRUE(boss.bossTemplate);
            EXPECT_TRUE(names.insert(boss.bossTemplate->myNameIs).second) << "a boss belongs to one world";
            EXPECT_GT(boss.pointsToGo, 0);
            EXPECT_GT(boss.reward, 0);
        }
    }
    ASSERT_EQ(waves.dailyBosses.bosses.size(), 1u);
    ASSERT_TRUE(waves.dailyBosses.bosses[0].bossTemplate);
    EXPECT_EQ(waves.dailyBosses.bosses[0].bossTemplate->gameObject().name, WavesManager::kDailyBossName);
    EXPECT_TRUE(waves.dailyBossSpawnPoint);
    EXPECT_TRUE(waves.cameraTarget);
    for (const engine::LogLine& line : log.lines())
        EXPECT_EQ(line.text.find("WavesManager"), std::string::npos) << line.text;
}

}  // namespace
