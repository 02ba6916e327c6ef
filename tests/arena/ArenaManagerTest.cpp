// The league table and the rating rules of ranked matches.
#include <gtest/gtest.h>

#include "arena/ArenaManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "idle/VideoMultiplier.h"
#include "tests/data/DataFixture.h"

namespace {

// Checks how a rating is turned into arena, stage, table row and bonus, and how a match moves that
// rating. Manager writes a table file, builds an ArenaManager over it and runs a frame; a test
// then either sets ratings directly through Rate or plays matches with StartArenaGame followed by
// SaveWin or SaveLose. The rating lives in the static DataLoader::playerData, and only one manager
// can exist at a time. Tests that build several therefore destroy each one and run a frame before
// the next.
class ArenaManagerTest : public DataFixture {
protected:
    // A manager over `table`, started (table read, player placed) with the given rating.
    ArenaManager& Manager(const std::string& table, int rating = 0, int stages = 1) {
        MakeLoader();
        DataLoader::playerData.arenaRating = rating;
        engine::GameObject& object = engine::GameObject::Create("ArenaManager");
        // Kept inactive while the fields are filled, so the component does not wake before it has
        // its table and stage count.
        object.SetActive(false);
        ArenaManager& arena = object.AddComponent<ArenaManager>();
        arena.csvData = WriteTable("ArenaInfos.csv", table);
        arena.arenaStages = stages;
        object.SetActive(true);
        Frames(1);
        return arena;
    }

    // Moves the player without a match: nothing is charged, and UpdateAll derives the arena values
    // again from the new rating.
    static void Rate(ArenaManager& arena, int rating) {
        DataLoader::playerData.arenaRating = rating;
        arena.UpdateAll();
    }

    // The columns are rating threshold, stage power, turret damage and wave number.
    static constexpr const char* kThreeRows = "100,10,40,2\n200,20,50,4\n300,30,60,6\n";
};

// With one stage per arena, the arena number is the count of thresholds reached plus one: 99
// reaches none and gives 1, 100 reaches one and gives 2. Each arena past the first adds 0.5 to the
// bonus. The row stops at the last one, so rating 300 is arena 4 but still has power 30.
TEST_F(ArenaManagerTest, TheRatingPicksArenaRowAndBonusAThresholdBelongingToTheNextRow) {
    ArenaManager& arena = Manager(kThreeRows);
    struct Case {
        int rating, arenaNumber, power;
        float bonus;
    };
    for (const Case c :
         {Case{0, 1, 10, 1.0f}, Case{99, 1, 10, 1.0f}, Case{100, 2, 20, 1.5f}, Case{199, 2, 20, 1.5f},
          Case{200, 3, 30, 2.0f}, Case{300, 4, 30, 2.5f}, Case{5000, 4, 30, 2.5f}}) {
        Rate(arena, c.rating);
        EXPECT_EQ(arena.GetCurrentArenaNumber(), c.arenaNumber) << c.rating;
        EXPECT_EQ(arena.GetCurrentStagePower(), c.power) << c.rating;
        EXPECT_EQ(arena.GetCurrentBonus(), c.bonus) << c.rating;
    }
    // The maximum counts the arenas the table fills, 3 rows / 1 stage, and so is one less than the
    // number a player past the last threshold gets.
    EXPECT_EQ(arena.GetmaxArenaNumber(), 3);
    EXPECT_EQ(arena.GetMaxRating(), 300);
    // The rating is still 5000 from the last case, so these read the last row.
    EXPECT_EQ(arena.GetCurrentArenaTurretDamage(), 60);
    EXPECT_EQ(arena.GetCurrentArenaWaveNumber(), 6);
}

// Two rows make an arena. Rating 250 has passed two thresholds and stands on row 2: arena 2 / 2 +
// 1 = 2, stage 2 % 2 + 1 = 1. At 600 all six are passed, which gives arena 6 / 2 + 1 = 4 while the
// row stays at 5.
TEST_F(ArenaManagerTest, StagesSplitTheArenasAndBadgesShowTheLastRowOfAnArena) {
    ArenaManager& arena = Manager("100,1,1,1\n200,2,2,2\n300,3,3,3\n400,4,4,4\n500,5,5,5\n600,6,6,6\n", 0, 2);
    struct Case {
        int rating, arenaNumber, stageNumber, row;
    };
    for (const Case c : {Case{50, 1, 1, 0}, Case{150, 1, 2, 1}, Case{250, 2, 1, 2}, Case{550, 3, 2, 5},
                         Case{600, 4, 1, 5}}) {
        Rate(arena, c.rating);
        EXPECT_EQ(arena.GetCurrentArenaNumber(), c.arenaNumber) << c.rating;
        EXPECT_EQ(arena.GetCurrentStageNumber(), c.stageNumber) << c.rating;
        EXPECT_EQ(arena.GetCurrentArenaInfoIndex(), c.row) << c.rating;
    }
    // The index is an arena number here: arena 3 ends at row 3 x 2 - 1 = 5, threshold 600. Zero
    // reads like arena 1.
    EXPECT_EQ(arena.GetArenaInfoByIndex(0).rating, 200);
    EXPECT_EQ(arena.GetArenaInfoByIndex(1).rating, 200);
    EXPECT_EQ(arena.GetArenaInfoByIndex(3).rating, 600);
    EXPECT_EQ(arena.GetArenaInfoByIndex(9).rating, 600);  // past the table: its last row
}

TEST_F(ArenaManagerTest, AMatchIsChargedAtItsStartSoAnUnfinishedOneCountsAsLost) {
    ArenaManager& arena = Manager(kThreeRows, 120);
    arena.StartArenaGame();
    EXPECT_EQ(DataLoader::playerData.arenaRating, 105);
    EXPECT_EQ(StoredRecord().arenaRating, 105);  // saved before a single frame of the match
    EXPECT_FALSE(arena.isLastGameWon);
    // The 15 points went at the start, so saving the loss must not take them again; it only
    // reports the change.
    arena.SaveLose();
    EXPECT_EQ(DataLoader::playerData.arenaRating, 105);
    EXPECT_EQ(arena.GetLastRatingChange(), -15);
}

// The charge of 15 stops at zero, and the change shown is the 10 points really lost.
TEST_F(ArenaManagerTest, ALossAtRatingTenLeavesZeroAndShowsMinusTen) {
    ArenaManager& arena = Manager(kThreeRows, 10);
    arena.StartArenaGame();
    arena.SaveLose();
    EXPECT_EQ(DataLoader::playerData.arenaRating, 0);
    EXPECT_EQ(arena.GetLastRatingChange(), -10);
}

// The gain counts from the rating before the charge: 50 drops to 35 at the start, and the win
// makes it 75, not 60. A rating already above the top threshold, such as 450, is given back
// unchanged rather than pulled down to 300.
TEST_F(ArenaManagerTest, AWinAddsToTheRatingBeforeTheMatchUpToTheTopAndShowsTheRealGain) {
    struct Case {
        int before, after, shown, arenaNumber;
    };
    // 290 + 25 stops at the last threshold, 300, which is the top arena (rows / stages + 1).
    for (const Case c : {Case{50, 75, 25, 1}, Case{90, 115, 25, 2}, Case{290, 300, 10, 4},
                         Case{300, 300, 0, 4}, Case{450, 450, 0, 4}}) {
        ArenaManager& arena = Manager(kThreeRows, c.before);
        arena.StartArenaGame();
        arena.SaveWin();
        EXPECT_EQ(DataLoader::playerData.arenaRating, c.after) << c.before;
        EXPECT_EQ(StoredRecord().arenaRating, c.after) << c.before;
        EXPECT_TRUE(arena.isLastGameWon);
        EXPECT_EQ(arena.GetLastRatingChange(), c.shown) << c.before;
        EXPECT_EQ(arena.GetCurrentArenaNumber(), c.arenaNumber) << c.before;
        // The next manager would destroy itself if this one were still there; the frame lets the
        // destruction finish.
        engine::Destroy(arena.gameObject());
        Frames(1);
    }
}

TEST_F(ArenaManagerTest, DamagedTablesSkipTheBadRowsAndAnEmptyOneKeepsEveryoneInTheFirstArena) {
    engine::LogCapture log;
    {
        ArenaManager& arena = Manager("100,10,40,2\n\n200,x,50,4\n300,30,60\n400,40,70,8\r\n\n");
        EXPECT_EQ(arena.arenaInfos.size(), 2u);
        EXPECT_EQ(arena.arenaInfos[1], (ArenaInfo{400, 40, 70, 8}));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "line 3"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "line 4"));
        EXPECT_FALSE(log.Contains("line 2 "));
        engine::Destroy(arena.gameObject());
        Frames(1);
    }
    // No text, blank lines and a heading alone each leave no rows, so even rating 400 stays in
    // arena 1 with the default row.
    for (const char* empty : {"", "\n\n", "rating,power,turret,wave\n"}) {
        ArenaManager& arena = Manager(empty, 400);
        EXPECT_TRUE(arena.arenaInfos.empty());
        EXPECT_EQ(arena.GetCurrentArenaNumber(), 1);
        EXPECT_EQ(arena.GetCurrentBonus(), 1.0f);
        EXPECT_EQ(arena.GetCurrentStagePower(), ArenaManager::kDefaultArenaInfo.power);
        arena.StartArenaGame();
        arena.SaveWin();
        // Without a last threshold there is no ceiling: 400 + 25.
        EXPECT_EQ(DataLoader::playerData.arenaRating, 425);
        engine::Destroy(arena.gameObject());
        Frames(1);
    }
}

// Arena numbers come from dividing by the stage count, so a count below one is replaced by 1 and
// logged as an error.
TEST_F(ArenaManagerTest, AStageCountOfZeroOrLessReadsAsOne) {
    for (int stages : {0, -3}) {
        engine::LogCapture log;
        ArenaManager& arena = Manager(kThreeRows, 150, stages);
        EXPECT_EQ(arena.arenaStages, 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "arenaStages"));
        EXPECT_EQ(arena.GetCurrentArenaNumber(), 2);
        EXPECT_EQ(arena.GetmaxArenaNumber(), 3);
        engine::Destroy(arena.gameObject());
        Frames(1);
    }
}

TEST_F(ArenaManagerTest, ASecondManagerDestroysItself) {
    ArenaManager& first = Manager(kThreeRows);
    engine::GameObject& second = engine::GameObject::Create("Second");
    second.AddComponent<ArenaManager>();
    Frames(1);
    EXPECT_EQ(ArenaManager::instance, &first);
    EXPECT_EQ(engine::FindObjectsOfType<ArenaManager>().size(), 1u);
}

TEST_F(ArenaManagerTest, TheShippedTableIsWellFormedAndRises) {
    engine::LogCapture log;
    MakeLoader();
    engine::GameObject& object = engine::GameObject::Create("ArenaManager");
    ArenaManager& arena = object.AddComponent<ArenaManager>();
    // No table is assigned, so the component reads its own default one. An even number of rows
    // lets two stages fill each arena exactly.
    arena.arenaStages = 2;
    Frames(1);
    EXPECT_GE(arena.arenaInfos.size(), 2u);
    EXPECT_EQ(arena.arenaInfos.size() % 2, 0u);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "League table"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "League table"));
}

// The label shows the bonus above 1 as a percentage: 1.0 reads +0%, 1.5 reads +50% and 2.0 reads
// +100%.
TEST_F(ArenaManagerTest, TheMultiplierPercentageFollowsALeagueChange) {
    ArenaManager& arena = Manager(kThreeRows, 90);
    engine::GameObject& object = engine::GameObject::Create("Multiplier");
    object.SetActive(false);
    VideoMultiplier& widget = object.AddComponent<VideoMultiplier>();
    widget.menuBonusPercentageText = &engine::GameObject::Create("Percentage").AddComponent<engine::Text>();
    object.SetActive(true);
    EXPECT_EQ(widget.menuBonusPercentageText->text, "+0%");

    // Before the data has loaded the manager places the player silently.
    DataLoader::initialized = false;
    arena.StartArenaGame();
    arena.SaveWin();  // 90 + 25: arena 2
    EXPECT_EQ(widget.menuBonusPercentageText->text, "+0%");

    DataLoader::initialized = true;
    arena.StartArenaGame();
    arena.SaveWin();  // 115 + 25: still arena 2, shown now
    EXPECT_EQ(widget.menuBonusPercentageText->text, "+50%");
    for (int i = 0; i < 3; ++i) {  // 140 + 3 x 25: arena 3
        arena.StartArenaGame();
        arena.SaveWin();
    }
    EXPECT_EQ(widget.menuBonusPercentageText->text, "+100%");
    for (int i = 0; i < 2; ++i) {  // two losses: 215 - 30, back in arena 2
        arena.StartArenaGame();
        arena.SaveLose();
    }
    EXPECT_EQ(DataLoader::playerData.arenaRating, 185);
    EXPECT_EQ(widget.menuBonusPercentageText->text, "+50%");
    // The flag is static and would otherwise stay set after this test.
    DataLoader::initialized = false;
}

}  // namespace
