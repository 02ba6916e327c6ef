// The data holder's start-up: loading or resetting the player, the tables and
// the zombie table written onto templates.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "battle/ZombieHuman.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "flow/LoadingScene.h"
#include "menu/GUI.h"
#include "tests/data/DataFixture.h"

namespace {

using DataLoaderTest = DataFixture;

// Looks at the entries directly in `dir`, not in its subdirectories. The sort matters because
// directory_iterator gives no fixed order, and callers pick results by index. A directory that
// doesn't exist makes the iterator throw, which fails the test.
std::vector<std::filesystem::path> Copies(const std::filesystem::path& dir,
                                          const std::string& prefix = "PlayerData.corrupt-") {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// Files written while it lives can hold at most `bytes` (a full disk, as a write sees it).
class FileSizeLimit {
public:
    // The limit belongs to the whole process, so it hits every regular file written in the scope,
    // the preference store and logs included. Keep such a scope as short as possible.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Must come before the limit is lowered: the default action of SIGXFSZ ends the process,
        // while with the signal ignored the write just fails with an error that the code under
        // test can handle.
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit drops. The hard limit keeps its old value, because an unprivileged
        // process could not raise it again in the destructor.
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit is lifted while the signal is still ignored, so there is
    // no moment with a low limit and the deadly default action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

// Reads in binary so that the bytes can be compared exactly. A file that can't be opened gives an
// empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DataLoaderTest, FirstStartCreatesASavedRecordAndClearsThePreferences) {
    // Both keys are set before start-up, so their absence afterwards shows that the reset removed
    // them and not that they never existed.
    engine::PlayerPrefs::SetInt(StaticConstants::MusicMuted, 1);
    engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
    // The loading screen and the menu must exist before MakeLoader(), because the checks below
    // expect start-up itself to find them. The panel starts inactive so that its activation can be
    // seen.
    auto& loading = engine::GameObject::Create("Loading").AddComponent<LoadingScene>();
    engine::GameObject& panel = engine::GameObject::Create("TutorialUI");
    panel.SetActive(false);
    auto& menu = engine::GameObject::Create("Menu").AddComponent<GUI>();
    menu.TutorialUI = &panel;

    // Captures from here on, so it has to be alive before the holder starts up.
    engine::LogCapture log;
    DataLoader& loader = MakeLoader();

    EXPECT_EQ(DataLoader::Instance(), &loader);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StaticConstants::MusicMuted));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted));
    EXPECT_TRUE(log.Contains("Data initialized"));
    // An empty store is a first start and not a damaged record, so no copy is made.
    EXPECT_TRUE(Copies(dataDir).empty());

    // Read back from the store, so the comparison proves that the new record was saved and not
    // just built in memory.
    const SaveData stored = StoredRecord();
    EXPECT_EQ(stored, DataLoader::playerData);
    ASSERT_EQ(stored.heroData.size(), 9u);
    // Only the heroes opened by level 1 are open: the shipped table opens AUTOMATIC at level 1.
    for (const HeroData& hero : stored.heroData)
        EXPECT_EQ(hero.isOpened, hero.heroType == HeroType::AUTOMATIC) << EnumName(hero.heroType);

    // The menu was already there: it holds the tutorial, and the loading screen goes on.
    EXPECT_EQ(DataLoader::gui.get(), &menu);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(loading.loadingStarted);
    // The game data counts as initialised only once the menu registers before its first tick.
    EXPECT_FALSE(DataLoader::initialized);
    // One frame is enough for the menu to register; the flag was still false right after start-up.
    Frames(1);
    EXPECT_TRUE(DataLoader::initialized);
}

TEST_F(DataLoaderTest, StoredRecordLoadsWithoutTouchingPreferencesAndIsBroughtUpToDate) {
    SaveData record;
    record.Init();
    record.money = 1234;
    record.heroData.pop_back();  // stored before PISTOL existed
    // Below the 150 levels of the table; loading is expected to raise it to 150.
    record.survivorMaxLevel = 100;
    StoreRecord(record);
    engine::PlayerPrefs::SetInt(StaticConstants::MusicMuted, 1);

    engine::LogCapture log;
    MakeLoader();

    // The preference survives, which separates this path from the reset, where the same key is
    // cleared.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(StaticConstants::MusicMuted));
    EXPECT_FALSE(log.Contains("Data initialized"));
    EXPECT_EQ(DataLoader::playerData.money, 1234);
    // Checks the store and not just playerData: the missing hero and the raised level limit must
    // be written back during start-up. The missing row is added at the end, where PISTOL belongs.
    const SaveData stored = StoredRecord();
    ASSERT_EQ(stored.heroData.size(), 9u);
    EXPECT_EQ(stored.heroData.back().heroType, HeroType::PISTOL);
    EXPECT_EQ(stored.survivorMaxLevel, 150);
}

TEST_F(DataLoaderTest, RecordOfAMovedDataDirectoryIsTakenOverNotReset) {
    SaveData record;
    record.Init();
    record.money = 4321;
    // The save key is itself a path, so moving the data directory changes the key and the record
    // seems to be gone. Nothing has to exist at this path on disk, because the record lives in the
    // preference store under that name.
    const std::string oldKey = "/somewhere/else/vexlings/PlayerData.dat";
    SaveManager::Save(record, oldKey);
    engine::PlayerPrefs::SetInt(StaticConstants::MusicMuted, 1);

    engine::LogCapture log;
    MakeLoader();

    EXPECT_FALSE(log.Contains("Data initialized")) << "no first start";
    EXPECT_EQ(DataLoader::playerData.money, 4321);
    EXPECT_EQ(StoredRecord().money, 4321);
    // The record is moved, not copied: it is now under the current key and the old key is gone.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(oldKey));
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(StaticConstants::MusicMuted));
}

TEST_F(DataLoaderTest, SeveralRecordsOfOtherDirectoriesAreNotGuessedAtButKept) {
    SaveData a, b;
    a.Init();
    a.money = 111;
    b.Init();
    b.money = 222;
    SaveManager::Save(a, "/a/PlayerData.dat");
    SaveManager::Save(b, "/b/PlayerData.dat");
    // The raw texts are taken before start-up, because the old keys are deleted by it and the kept
    // files must match them exactly.
    const std::string textA = engine::PlayerPrefs::GetString("/a/PlayerData.dat");
    const std::string textB = engine::PlayerPrefs::GetString("/b/PlayerData.dat");

    engine::LogCapture log;
    MakeLoader();

    // With two candidates neither is taken over, so the player starts fresh as on a first start.
    EXPECT_TRUE(log.Contains("Data initialized"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("/a/PlayerData.dat"));
    const auto kept = Copies(dataDir, "PlayerData.other-");
    ASSERT_EQ(kept.size(), 2u);
    // Both lists are sorted, since the order of the file names need not follow the order of the
    // keys.
    std::vector<std::string> texts = {ReadFile(kept[0]), ReadFile(kept[1])};
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected = {textA, textB};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "/a/PlayerData.dat was kept in"));
}

TEST_F(DataLoaderTest, DamagedRecordIsKeptBesideTheStoreAndThePlayerReset) {
    const std::string damaged = "this is not a save record";
    engine::PlayerPrefs::SetString(StaticConstants::PlayerSaveDataPath(), damaged);
    // The value 0 is deliberate enough for the check below: it asks whether the key exists, not
    // what it holds.
    engine::PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 0);

    engine::LogCapture log;
    MakeLoader();

    const auto copies = Copies(dataDir);
    ASSERT_EQ(copies.size(), 1u);
    // The copy holds the exact text that could not be decoded, with nothing added or converted.
    EXPECT_EQ(ReadFile(copies.front()), damaged);
    // The warning must name the full path of the copy, so that it can be found again.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, copies.front().string()));
    // Then the same reset as a first start.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StaticConstants::TutorialCompleted));
    EXPECT_TRUE(log.Contains("Data initialized"));
    EXPECT_EQ(StoredRecord().heroData.size(), 9u);
}

// The copy of an undecodable record can't be written (a full disk): nothing is reset, cleared or
// written, and the start-up says why.
TEST_F(DataLoaderTest, RecordThatCannotBeKeptStopsTheStartUpAndChangesNothing) {
    // 200 bytes can't fit under the 16-byte limit set below, so writing the copy is bound to fail.
    const std::string damaged(200, '#');
    engine::PlayerPrefs::SetString(StaticConstants::PlayerSaveDataPath(), damaged);
    engine::PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 1);
    // Flushed to disk before the limit applies, so `before` is the complete store file that must
    // stay unchanged byte for byte.
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    const std::string before = ReadFile(engine::PlayerPrefs::Current().file());
    auto& loading = engine::GameObject::Create("Loading").AddComponent<LoadingScene>();

    engine::LogCapture log;
    {
        // The inner scope covers start-up and one explicit save; the limit is gone again before
        // the checks read files and save once more.
        FileSizeLimit full(16);
        MakeLoader();
        EXPECT_FALSE(engine::PlayerPrefs::Save());
    }
    EXPECT_NE(DataLoader::startupError.find("keeping a copy of it failed"), std::string::npos)
        << DataLoader::startupError;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The game can't start"));
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(StaticConstants::TutorialCompleted));
    EXPECT_FALSE(log.Contains("Data initialized"));
    // A partly written copy must not be left behind either.
    EXPECT_TRUE(Copies(dataDir).empty());
    EXPECT_EQ(ReadFile(engine::PlayerPrefs::Current().file()), before);
    EXPECT_FALSE(loading.loadingStarted) << "the loading screen is not told to go on";
    // Files can be written again at this point, yet saving must still leave the store alone: after
    // a failed start-up playerData doesn't hold the player's record, and storing it would replace
    // the one that could not be kept.
    DataLoader::SavePlayerData();
    EXPECT_EQ(ReadFile(engine::PlayerPrefs::Current().file()), before);
}

TEST_F(DataLoaderTest, StoreThatCouldNotBeReadStopsTheStartUp) {
    // Puts the store into its blocked state directly. The reason given here has to reach
    // startupError, which is why the check looks for part of it.
    engine::PlayerPrefs::Current().BlockWrites("the store X could not be read (Permission denied)");
    MakeLoader();
    EXPECT_NE(DataLoader::startupError.find("Permission denied"), std::string::npos);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StaticConstants::PlayerSaveDataPath()));
}

TEST_F(DataLoaderTest, SecondCopyDestroysItself) {
    DataLoader& first = MakeLoader();
    // A marker in the static record: a second start-up would load or reset playerData and lose the
    // 77.
    DataLoader::playerData.money = 77;
    engine::GameObject& copy = engine::GameObject::Create("Copy");
    // Added to an active object without MakeLoader(), so it starts up like a duplicate placed in a
    // scene.
    copy.AddComponent<DataLoader>();
    // The step lets the destruction take effect before the object is looked up.
    Frames(1);
    EXPECT_EQ(DataLoader::Instance(), &first);
    EXPECT_EQ(engine::GameObject::Find("Copy"), nullptr);
    EXPECT_EQ(DataLoader::playerData.money, 77);  // the copy did not start up again
}

TEST_F(DataLoaderTest, LevelTablesLandInTheirHeroRows) {
    // Level 1 of table hero i has cost 10 + i, power 100 + i and damage 1000 + i; a carriage
    // return ends every line and level 2 is missing, so it reads as zeros.
    std::string costs, powers = "100,101,102,103,104,105,106,107,108\r\n",
                       damage = "1000,1001,1002,1003,1004,1005,1006,1007,12.5\r\n";
    // The cost table is laid out the other way round: a line per hero with levels as columns,
    // while the power and damage tables have a line per level with heroes as columns. Hence nine
    // short cost lines but one long line in each of the others.
    for (int i = 0; i < 9; ++i) costs += std::to_string(10 + i) + "\r\n";
    // The paths must be set in the configure callback, because the tables are read when the object
    // is activated.
    DataLoader& loader = MakeLoader([&](DataLoader& d) {
        d.survivorLevels = WriteTable("costs.csv", costs);
        d.survivorPowers = WriteTable("powers.csv", powers);
        d.survivorDamage = WriteTable("damage.csv", damage);
    });

    // Table order is AUTOMATIC, SHOTGUN, MEDIC, SNIPER, COOK, RPG, PISTOL, MINER, SMG.
    const HeroType tableOrder[] = {HeroType::AUTOMATIC, HeroType::SHOTGUN, HeroType::MEDIC,
                                   HeroType::SNIPER,    HeroType::COOK,    HeroType::RPG,
                                   HeroType::PISTOL,    HeroType::MINER,   HeroType::SMG};
    for (int i = 0; i < 9; ++i) {
        // The rows are indexed by the enum value and not by table position, so `i` picks the
        // expected number and tableOrder[i] the row. For i = 1 that is SHOTGUN with cost 11 and
        // power 101.
        const Survivors& row = loader.survivors[static_cast<std::size_t>(tableOrder[i])];
        ASSERT_EQ(row.heroType, tableOrder[i]);
        ASSERT_EQ(row.levels.size(), 150u);
        EXPECT_EQ(row.levels[0].cost, 10 + i) << EnumName(row.heroType);
        EXPECT_EQ(row.levels[0].power, 100.0f + i) << EnumName(row.heroType);
        EXPECT_EQ(row.levels[1], SurvivorLevels{}) << EnumName(row.heroType);
    }
    // Damage by table position: RPG is 5, so 1005; PISTOL is 6, so 1006; SMG is 8 and has the
    // fractional entry.
    EXPECT_EQ(loader.survivors[static_cast<std::size_t>(HeroType::RPG)].levels[0].damage, 1005.0f);
    EXPECT_EQ(loader.survivors[static_cast<std::size_t>(HeroType::PISTOL)].levels[0].damage, 1006.0f);
    EXPECT_EQ(loader.survivors[static_cast<std::size_t>(HeroType::SMG)].levels[0].damage, 12.5f);
}

TEST_F(DataLoaderTest, MoneyBoxCounterStepsBackNearTheEndOfTheTable) {
    std::string boxes;
    for (int i = 1; i <= 20; ++i) boxes += std::to_string(i) + "," + std::to_string(100 * i) + "\n";
    const std::string table = WriteTable("boxes.csv", boxes);
    struct Case {
        int picked;
        int expected;
    };
    // With 20 boxes the counter goes back by 5 from 19 upwards: 19 becomes 14, and 18 stays. The
    // step is taken once, so 25 becomes 20 although 20 is still at or above 19.
    for (const Case c : {Case{19, 14}, Case{25, 20}, Case{18, 18}, Case{0, 0}}) {
        SaveData record;
        record.Init();
        record.moneyBoxPicked = c.picked;
        StoreRecord(record);
        DataLoader& loader = MakeLoader([&](DataLoader& d) { d.moneyBoxData = table; });
        ASSERT_EQ(loader.moneyBoxGold.size(), 20u);
        EXPECT_EQ(loader.moneyBoxGold[19], 2000.0f);
        EXPECT_EQ(DataLoader::playerData.moneyBoxPicked, c.expected) << c.picked;
        // The holder must be gone before the next round; otherwise the next one would be a second
        // copy, which destroys itself without starting up.
        engine::Destroy(loader.gameObject());
        Frames(1);
    }
}

TEST_F(DataLoaderTest, ZombieTableWritesHealthDamageKindAndPowerOntoTemplates) {
    engine::GameObject& zombieTemplate = engine::Templates::Create("TestCop");
    auto& zombie = zombieTemplate.AddComponent<ZombieHuman>();
    DataLoader& loader = MakeLoader([&](DataLoader& d) {
        // The row gives health 530 and damage 7 but no power. Start-up fills in the power, both in
        // the row and on the template's component.
        d.zombieTemplateData = {ZombieTemplateData{ZombieType::COP, {&zombieTemplate}, 530, 7}};
    });
    EXPECT_EQ(loader.zombieTemplateData[0].power, 10.0f);
    EXPECT_EQ(zombie.power, 10.0f);
    EXPECT_EQ(zombie.countHealth, 530.0f);
    EXPECT_EQ(zombie.damage, 7);
    EXPECT_EQ(zombie.zombieType, ZombieType::COP);
}

TEST_F(DataLoaderTest, MissingOrNonZombieTemplateIsNamedAndSkippedAlone) {
    const std::filesystem::path content = dataDir / "content";
    // WriteTable() puts files under "tables", so the leading "../content" leads to the content
    // directory used by the new world.
    WriteTable("../content/tables/zombieTemplateData.json",
               R"([{"type": 3, "zombieTemplates": [{"template": "NoSuchZombie"}, {"template": "TestCrate"},
                                                  {"template": "TestJumper"}],
                    "health": 1060, "damage": 20}])");
    // The content path is given when a world is built, so the fixture's world is replaced.
    // Templates are created afterwards, in the new world.
    world.reset();
    world.emplace(engine::WorldOptions{.seed = 7, .contentPath = content.string()});
    // Exists but has no ZombieHuman, unlike NoSuchZombie, which is not created at all. The two
    // cases give different error lines.
    engine::Templates::Create("TestCrate");
    auto& jumper = engine::Templates::Create("TestJumper").AddComponent<ZombieHuman>();

    engine::LogCapture log;
    DataLoader& loader = MakeLoader();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchZombie"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "template TestCrate is no zombie"));
    ASSERT_EQ(loader.zombieTemplateData.size(), 1u);
    // The unknown name is dropped from the list, while TestCrate stays in it and is merely not
    // written to.
    EXPECT_EQ(loader.zombieTemplateData[0].zombieTemplates.size(), 2u);
    // The good template comes last in the row, so its values prove that the two bad entries before
    // it did not end the work.
    EXPECT_EQ(jumper.zombieType, ZombieType::BARBELL);
    EXPECT_EQ(jumper.power, 20.0f);
}

TEST_F(DataLoaderTest, AchievementRowsTakeTheirLinesAndSurviveShortOrBadOnes) {
    const std::string table = WriteTable("achievements.csv",
                                         "3;Title;Goal;5;100;250\r\n"
                                         "x;Short");
    engine::LogCapture log;
    DataLoader& loader = MakeLoader([&](DataLoader& d) {
        d.achievementData = table;
        // The number of rows comes from this list and not from the file: three rows meet two
        // lines, so the third keeps its settings and is reported as missing.
        d.achievements = {Achievements{}, Achievements{}, Achievements{.icon = "kept"}};
    });
    // The fields are not stored in line order: the fourth field, 5, lands behind 100 and 250. The
    // icon is not part of the line.
    EXPECT_EQ(loader.achievements[0], (Achievements{3, "Title", "Goal", 100, 250, 5, ""}));
    // "x" is not a number and reads as 0, and the absent fields become empty or 0. The last line
    // counts even without a line end.
    EXPECT_EQ(loader.achievements[1], (Achievements{0, "Short", "", 0, 0, 0, ""}));
    EXPECT_EQ(loader.achievements[2].icon, "kept");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "line 2 field 1 is not a whole number"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "line 3 is missing"));
}

TEST_F(DataLoaderTest, MissingTablesLeaveDefinedValues) {
    engine::LogCapture log;
    DataLoader& loader = MakeLoader([](DataLoader& d) {
        d.survivorLevels = d.survivorPowers = d.survivorDamage = d.experienceData = d.moneyBoxData =
            d.achievementData = "tables/Missing.csv";
    });
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "tables/Missing.csv"));
    EXPECT_TRUE(loader.levelExperience.empty());
    EXPECT_TRUE(loader.moneyBoxGold.empty());
    // The rows still get their 150 levels, filled with zeros, so lookups by level stay in range
    // and the damage below is 0.
    EXPECT_EQ(loader.survivors[0].levels.size(), 150u);
    EXPECT_EQ(loader.GetCurrentPlayerLevel(), 1);
    EXPECT_EQ(loader.GetHeroDamage(HeroType::AUTOMATIC), 0.0f);
}

// The shipped content reads cleanly and describes a playable progression.
TEST_F(DataLoaderTest, ShippedTablesAreCompleteAndGrowSmoothly) {
    engine::LogCapture log;
    DataLoader& loader = MakeLoader();
    // find() gives 0 just for a match at the very start, so this rejects log lines that begin with
    // "Table " but allows the word further along.
    for (const engine::LogLine& line : log.lines()) EXPECT_NE(line.text.find("Table "), 0u) << line.text;

    ASSERT_EQ(loader.survivors.size(), 9u);
    for (std::size_t r = 0; r < loader.survivors.size(); ++r) {
        const Survivors& row = loader.survivors[r];
        EXPECT_EQ(static_cast<std::size_t>(row.heroType), r);
        ASSERT_EQ(row.levels.size(), 150u);
        for (std::size_t k = 1; k < row.levels.size(); ++k) {
            EXPECT_GT(row.levels[k].power, row.levels[k - 1].power) << EnumName(row.heroType) << " " << k;
            EXPECT_GT(row.levels[k].damage, row.levels[k - 1].damage) << EnumName(row.heroType) << " " << k;
            // Leaves out the last level, k = 149: its cost is 0 by design, so it would break the
            // rising order.
            if (k + 1 < row.levels.size()) {
                EXPECT_GE(row.levels[k].cost, row.levels[k - 1].cost) << EnumName(row.heroType) << " " << k;
            }
        }
        EXPECT_GT(row.levels[0].cost, 0);
        EXPECT_EQ(row.levels.back().cost, 0);  // no upgrade beyond the last level
    }
    ASSERT_GE(loader.levelExperience.size(), 10u);
    // Starting at 0 makes a player without experience level 1.
    EXPECT_EQ(loader.levelExperience[0], 0.0);
    EXPECT_TRUE(std::is_sorted(loader.levelExperience.begin(), loader.levelExperience.end()));
    // Six is the smallest table for which the step back by 5 can't go below zero: it starts at 5
    // picked, which gives 0.
    ASSERT_GE(loader.moneyBoxGold.size(), 6u);
    EXPECT_GE(loader.dailyBonus.size(), 14u);
    ASSERT_FALSE(loader.achievements.empty());
    for (const Achievements& a : loader.achievements) {
        // Accepted types are 1 to 5 and 7.
        EXPECT_TRUE(a.type >= 1 && a.type <= 7 && a.type != 6) << a.name;
        EXPECT_GT(a.count, 0) << a.name;
        EXPECT_GT(a.reward, 0) << a.name;
        EXPECT_FALSE(a.name.empty());
    }
    EXPECT_EQ(loader.zombieTemplateData.size(), 7u);
}

}  // namespace
