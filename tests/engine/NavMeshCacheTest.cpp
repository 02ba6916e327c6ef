// Meshes kept between runs and meshes changed in part: a kept mesh gives the paths a fresh bake
// gives, a damaged one is baked afresh, and changed scenery rebuilds its own tiles only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/NavMeshAgent.h"
#include "engine/NavMeshCache.h"
#include "engine/NavWorld.h"
#include "engine/Object.h"
#include "tests/support/TestScene.h"

using namespace engine;
using namespace engine::test;

namespace {

namespace fs = std::filesystem;

// A 200 x 200 floor (over a hundred tiles) with a row of pillars.
NavGeometry Yard() {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {}, {100, 0.5f, 100}, true);
    for (int i = 0; i < 12; ++i)
        g.AddBox({-60.0f + i * 11.0f, 1.5f, 10}, Quaternion::Euler(0, i * 23.0f, 0), {2, 1.5f, 2}, false);
    return g;
}

const std::vector<std::pair<Vector3, Vector3>> kTrips = {
    {{-90, 0, -90}, {90, 0, 90}}, {{-60, 0, 0}, {-60, 0, 20}}, {{0, 0, 5}, {3, 0, 15}}};

TEST(NavWorldSaveTest, ASavedMeshLoadsToTheSamePaths) {
    NavWorld baked;
    ASSERT_TRUE(baked.Build(Yard(), {}));
    const std::vector<std::uint8_t> saved = baked.Save();
    NavWorld loaded;
    ASSERT_TRUE(loaded.Load(saved, Yard(), {}));
    EXPECT_EQ(loaded.TileCount(), baked.TileCount());
    EXPECT_EQ(loaded.PolygonCount(), baked.PolygonCount());
    for (const auto& [from, to] : kTrips) {
        const auto a = baked.FindPath(from, to), b = loaded.FindPath(from, to);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "corner " << i;
    }

    // Bytes that do not fit are refused whole, whatever part of them is off.
    NavGeometry other = Yard();
    other.AddBox({0, -0.5f, 150}, {}, {10, 0.5f, 40}, true);  // scenery of another extent
    EXPECT_FALSE(NavWorld().Load(saved, other, {}));
    for (std::size_t at : {std::size_t{0}, std::size_t{20}, saved.size() / 2, saved.size() - 1}) {
        std::vector<std::uint8_t> bad = saved;
        bad[at] ^= 0x5a;
        NavWorld nav;
        // A flipped byte in a tile's vertices still makes a mesh; one in its structure must not crash.
        if (nav.Load(bad, Yard(), {})) {
            EXPECT_TRUE(nav.HasMesh());
        }
    }
    std::vector<std::uint8_t> cut(saved.begin(),
                                  saved.begin() + static_cast<std::ptrdiff_t>(saved.size() / 3));
    EXPECT_FALSE(NavWorld().Load(cut, Yard(), {}));
    EXPECT_FALSE(NavWorld().Load({}, Yard(), {}));
}

class NavCacheTest : public ::testing::Test {
protected:
    NavCacheTest() {
        dir = fs::temp_directory_path() /
              ("vexlings_navcache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    ~NavCacheTest() override { fs::remove_all(dir); }

    // A fresh World with the yard as colliders, baked through the cache folder.
    struct Run {
        TestScene scene;
        explicit Run(const fs::path& cache) {
            scene.Ground({}, {200, 200});
            for (int i = 0; i < 12; ++i) scene.Wall({-60.0f + i * 11.0f, 0, 10}, {4, 3, 4});
            NavigationSystem::Get().cacheDirectory = cache.string();
            NavMesh::Bake();
        }
        NavigationSystem& nav() { return NavigationSystem::Get(); }
        std::vector<Vector3> Path(Vector3 from, Vector3 to) {
            std::vector<Vector3> corners;
            NavMesh::CalculatePath(from, to, corners);
            return corners;
        }
    };

    fs::path OnlyFile() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files[0];
    }

    fs::path dir;
};

TEST_F(NavCacheTest, TheSecondRunTakesTheKeptMeshAndWalksTheSamePaths) {
    std::vector<std::vector<Vector3>> fresh;
    {
        Run first(dir);
        EXPECT_FALSE(first.nav().lastBakeFromCache());
        for (const auto& [from, to] : kTrips) fresh.push_back(first.Path(from, to));
    }
    const fs::path file = OnlyFile();
    EXPECT_EQ(file.filename().string().rfind("navmesh-", 0), 0u) << file;
    Run second(dir);
    EXPECT_TRUE(second.nav().lastBakeFromCache());
    for (std::size_t i = 0; i < kTrips.size(); ++i) {
        EXPECT_FALSE(fresh[i].empty());
        EXPECT_EQ(second.Path(kTrips[i].first, kTrips[i].second), fresh[i]) << "trip " << i;
    }
}

TEST_F(NavCacheTest, ADamagedEntryIsReportedBakedAfreshAndReplaced) {
    { Run first(dir); }
    const fs::path file = OnlyFile();
    const auto size = fs::file_size(file);
    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Damage> damages = {
        {"a byte flipped",
         [&] {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(size / 2));
             f.put('\x7f');
         }},
        {"cut short", [&] { fs::resize_file(file, size / 2); }},
        {"empty", [&] { fs::resize_file(file, 0); }},
        {"another file's bytes", [&] { std::ofstream(file, std::ios::trunc) << "not a mesh at all"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        d.apply();
        LogCapture log;
        Run run(dir);
        EXPECT_FALSE(run.nav().lastBakeFromCache());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Navigation cache: " + file.string()));
        EXPECT_FALSE(run.Path({-90, 0, -90}, {90, 0, 90}).empty());
        EXPECT_EQ(fs::file_size(file), size) << "stored again";
    }
    Run mended(dir);
    EXPECT_TRUE(mended.nav().lastBakeFromCache());
}

TEST_F(NavCacheTest, MovedSceneryRebuildsItsOwnTilesWhileAgentsElsewhereWalkOn) {
    Run run(dir);
    GameObject& far = run.scene.Agent({-80, 0, -80});
    NavMeshAgent* walker = far.GetComponent<NavMeshAgent>();
    ASSERT_TRUE(walker->SetDestination({-80, 0, 80}));
    run.scene.Step(30);
    const int bakes = run.nav().wholeBakes();
    const int tiles = run.nav().nav().TileCount();

    // A pillar far from the walker moves across the path of a trip near it.
    ASSERT_EQ(run.Path({80, 0, 0}, {80, 0, 20}).size(), 2u);
    GameObject& pillar = run.scene.Wall({80, 0, 40}, {12, 3, 2});
    run.scene.Step();
    Vector3 before = far.transform().position();
    pillar.transform().SetPosition({80, 1.5f, 10});
    int frames = 0;
    bool rebuilt = run.scene.StepUntil(
        [&] {
            ++frames;
            return run.nav().tilesRebuilt() > 0 && run.nav().tilesPending() == 0;
        },
        3);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(run.nav().wholeBakes(), bakes) << "no bake of the whole mesh";
    EXPECT_LE(run.nav().tilesRebuilt(), 12) << "only the tiles round the pillar's two places, of " << tiles;
    EXPECT_GT(run.Path({80, 0, 0}, {80, 0, 20}).size(), 2u) << "the path goes round the pillar now";
    const float walked = Vector3::Distance(far.transform().position(), before);
    EXPECT_GT(walked, 0.9f * 3.5f * static_cast<float>(frames * TestScene::kFrame)) << "the walker walked on";
    EXPECT_TRUE(walker->isOnNavMesh());
}

TEST_F(NavCacheTest, AWallPutAcrossAWalkIsWalkedRound) {
    // The walk is planned over open floor; a wall then comes up across it, rebuilding the tiles
    // under the walker's path: the walker goes round it and still arrives.
    Run run(dir);
    GameObject& walker = run.scene.Agent({30, 0, -20});
    NavMeshAgent* agent = walker.GetComponent<NavMeshAgent>();
    const Vector3 goal{30, 0, 40};
    ASSERT_TRUE(agent->SetDestination(goal));
    run.scene.Step(30);
    ASSERT_LT(walker.transform().position().z, 0.0f) << "still short of where the wall comes up";
    run.scene.Wall({30, 0, 12}, {20, 3, 1});
    float besideTheWall = 0;  // how far off the straight line the walker was where it crossed the wall
    const bool arrived = run.scene.StepUntil(
        [&] {
            const Vector3 p = walker.transform().position();
            if (std::abs(p.z - 12) < 1.0f) besideTheWall = std::max(besideTheWall, std::abs(p.x - 30));
            return Vector3::Distance(p, goal) < 0.5f;
        },
        40);
    EXPECT_TRUE(arrived) << "at " << walker.transform().position().x << ", "
                         << walker.transform().position().z;
    EXPECT_GT(run.nav().tilesRebuilt(), 0);
    EXPECT_GT(besideTheWall, 10.0f) << "round the wall's end, not through it";
}

}  // namespace
