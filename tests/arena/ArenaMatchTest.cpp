// The arena spawner's countdown and group placement, and the arena results screen's rating line.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "arena/ArenaManager.h"
#include "arena/ArenaWavesManager.h"
#include "arena/UIArenaGO.h"
#include "battle/ZombiesSpawn.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "tests/data/DataFixture.h"
#include "tests/data/QuietGui.h"

namespace {

// The fuel-tank bar as the spawner drives it; the rest of the menu does nothing here.
class TankBar : public QuietGui {
public:
    std::vector<std::pair<int, bool>> shown;  // seconds, full
    // Each call is kept in order with the seconds cut to a whole number, so the tests can compare
    // the countdown with exact integer pairs.
    void RefreshArenaTimeRemaining(float seconds, bool setFull, float /*countdownLength*/) override {
        shown.emplace_back(static_cast<int>(seconds), setFull);
    }
};

// The bar is installed as DataLoader::gui, so whatever the waves manager reports to the menu ends
// up in `shown`. Distances to entry points are measured from `centre`, which stands at the origin
// until a test moves it.
class ArenaMatchTest : public DataFixture {
protected:
    ArenaMatchTest() {
        bar = &engine::GameObject::Create("Menu").AddComponent<TankBar>();
        DataLoader::gui = bar;
        centre = &engine::GameObject::Create("Squad centre").transform();
        waves = &engine::GameObject::Create("Arena waves").AddComponent<ArenaWavesManager>();
        waves->cameraTarget = centre;
    }
    // DataLoader::gui is shared state that outlives the fixture, so it is cleared here rather than
    // left pointing at this test's bar.
    ~ArenaMatchTest() override { DataLoader::gui.Reset(); }

    // Entry points at these distances east of the squad centre.
    void EntryPoints(std::initializer_list<float> distances) {
        for (float d : distances) {
            // The whole distance becomes part of the name, which is how the placement test later
            // recognises "Entry 22" in a log line.
            engine::GameObject& o =
                engine::GameObject::Create("Entry " + std::to_string(static_cast<int>(d)));
            o.transform().SetPosition({d, 0, 0});
            o.AddComponent<ZombiesSpawn>();
        }
    }

    // The entry points that were asked to spawn (without a wave director each says so by name).
    static std::vector<std::string> Spawned(const engine::LogCapture& log) {
        // No wave director exists in these tests, so a spawn attempt shows up only as a log line.
        // One returned string means one attempt, and the same point asked twice gives two strings.
        std::vector<std::string> names;
        for (const engine::LogLine& line : log.lines())
            if (line.text.find("no wave director") != std::string::npos) names.push_back(line.text);
        return names;
    }

    TankBar* bar = nullptr;
    engine::Transform* centre = nullptr;
    ArenaWavesManager* waves = nullptr;
};

TEST_F(ArenaMatchTest, ACountdownOfSixtyShowsEverySecondThenTheApocalypseAndTheGroupsCome) {
    EntryPoints({25, 30, 35});
    Frames(1);
    engine::LogCapture log;
    waves->StartArenaTimer();
    // 61 * 60 + 30 is 3690 frames, or 61.5 seconds at sixty frames a second: the full countdown
    // plus time for the first group to come.
    for (int i = 0; i < 61 * 60 + 30; ++i) Frames(1);
    // Sixty reports count from 60 down to 1 with the tank not full, and one last report gives 0
    // with it full. Second t sits at index 60 - t, so 60 is at index 0, 1 is at index 59 and the
    // final report is at index 60.
    ASSERT_EQ(bar->shown.size(), 61u);
    for (int t = 60; t >= 1; --t)
        EXPECT_EQ(bar->shown[static_cast<std::size_t>(60 - t)], std::make_pair(t, false));
    EXPECT_EQ(bar->shown.back(), std::make_pair(0, true));
    EXPECT_TRUE(log.Contains("ArenaWavesManager.StartSpawnZombies"));
    EXPECT_TRUE(waves->IsInvoking(ArenaWavesManager::kSpawnZombies));
    EXPECT_FALSE(Spawned(log).empty());
}

TEST_F(ArenaMatchTest, AFullTankStopsTheCountdownAndTheGroups) {
    EntryPoints({25, 30, 35});
    // A two-second countdown means the four seconds of frames below run well past its end, into
    // the phase where groups are scheduled.
    waves->timeBeforeStart = 2;
    waves->StartArenaTimer();
    for (int i = 0; i < 4 * 60; ++i) Frames(1);
    ASSERT_TRUE(waves->IsInvoking(ArenaWavesManager::kSpawnZombies));
    // Emptied so that the exact comparison below sees only what StopArenaTimer itself reports: a
    // single entry, with its argument passed on as the full flag.
    bar->shown.clear();
    waves->StopArenaTimer(true);
    EXPECT_FALSE(waves->IsInvoking(ArenaWavesManager::kSpawnZombies));
    EXPECT_EQ(bar->shown, (std::vector<std::pair<int, bool>>{{0, true}}));

    waves->StartArenaTimer();
    // Thirty frames are about half a second, so this stop lands inside the two-second countdown.
    // The four seconds that follow would bring the groups if the countdown were still running.
    Frames(30);
    waves->StopArenaTimer(false);
    for (int i = 0; i < 4 * 60; ++i) Frames(1);
    EXPECT_EQ(bar->shown.back(), std::make_pair(0, false));
    EXPECT_FALSE(waves->IsInvoking(ArenaWavesManager::kSpawnZombies));
}

TEST_F(ArenaMatchTest, AGroupComesFromOneOfTheThreeNearestPointsBeyondTwentyUnits) {
    // 5 and 12 are too close, and 45 and 60 are far enough but not among the three nearest that
    // remain. That leaves 22, 27 and 31.
    EntryPoints({5, 12, 22, 27, 31, 45, 60});
    Frames(1);
    // The list is rebuilt by hand so that it holds each entry point exactly once, whatever the
    // manager put there during its first frame.
    waves->zombiesSpawns.clear();
    for (ZombiesSpawn* spawn : engine::FindObjectsOfType<ZombiesSpawn>())
        waves->zombiesSpawns.emplace_back(spawn);
    std::set<std::string> used;
    // Sixty draws make it very unlikely that one of the three points is never picked. With even
    // odds the chance is about 3 * (2/3)^60, far below one in a billion. Each round has its own
    // capture, so exactly one line is expected per call.
    for (int i = 0; i < 60; ++i) {
        engine::LogCapture log;
        waves->FindBestSpawnAndDoIt();
        const auto spawned = Spawned(log);
        ASSERT_EQ(spawned.size(), 1u);
        used.insert(spawned.front());
    }
    for (const std::string& line : used)
        EXPECT_TRUE(line.find("Entry 22") != std::string::npos ||
                    line.find("Entry 27") != std::string::npos || line.find("Entry 31") != std::string::npos)
            << line;
    EXPECT_EQ(used.size(), 3u);

    // All of them within 20 units of the squad: nothing comes this time.
    centre->SetPosition({30, 0, 0});
    // Positions 5 to 60 become 30.5 to 36, at most 6 units from the centre's new place at 30.
    for (const auto& ref : waves->zombiesSpawns)
        ref->transform().SetPosition({30.0f + ref->transform().position().x / 10, 0, 0});
    engine::LogCapture quiet;
    waves->FindBestSpawnAndDoIt();
    EXPECT_TRUE(Spawned(quiet).empty());
}

TEST_F(ArenaMatchTest, TheResultsShowTheRatingChangeTheMatchReallyMade) {
    MakeLoader();
    engine::GameObject& object = engine::GameObject::Create("ArenaManager");
    // The component is added while the object is inactive, so the table is already in csvData when
    // ArenaManager wakes.
    object.SetActive(false);
    ArenaManager& arena = object.AddComponent<ArenaManager>();
    arena.csvData = WriteTable("ArenaInfos.csv", "100,10,40,2\n200,20,50,4\n300,30,60,6\n");
    object.SetActive(true);
    Frames(1);

    engine::GameObject& screen = engine::GameObject::Create("ArenaGO");
    UIArenaGO& results = screen.AddComponent<UIArenaGO>();
    results.ratingText = &engine::GameObject::Create("Rating").AddComponent<engine::Text>();
    results.percentageText = &engine::GameObject::Create("Percentage").AddComponent<engine::Text>();
    results.cup = &engine::GameObject::Create("Cup").AddComponent<engine::Image>();
    struct Case {
        int before;
        bool win;
        std::string line;
        std::string percentage;
    };
    // Each line shows the rating before the match, then the change after clipping. From 290 a win
    // adds only 10 because the rating stops at 300, and from 10 a loss takes only 10 because it
    // stops at 0.
    const Case cases[] = {
        {50, true, "<color=#fff000>50</color><color=#7EEA00> + 25</color>", "+0%"},
        {290, true, "<color=#fff000>290</color><color=#7EEA00> + 10</color>", "+150%"},  // capped at 300
        {120, false, "<color=#fff000>120</color><color=#ff0000> - 15</color>", "+50%"},
        {10, false, "<color=#fff000>10</color><color=#ff0000> - 10</color>", "+0%"},  // stopped at 0
    };
    for (const Case& c : cases) {
        // The order matters: the rating is set before the match starts, and the result is saved
        // before the screen is filled, since the screen shows both the old rating and the change.
        DataLoader::playerData.arenaRating = c.before;
        arena.StartArenaGame();
        c.win ? arena.SaveWin() : arena.SaveLose();
        results.SetPopupDifferentData();
        EXPECT_EQ(results.ratingText->text, c.line) << c.before;
        EXPECT_EQ(results.percentageText->text, c.percentage) << c.before;
        // The cup is a listed picture: gold for a win, grey for a loss.
        EXPECT_EQ(results.cup->sprite.name, c.win ? "cup_active" : "cup_inactive") << c.before;
        EXPECT_TRUE(engine::Sprites::Has(results.cup->sprite.name));
    }
    EXPECT_EQ(results.GetX2EventName(), "X2LeagueReward");
}

}  // namespace
