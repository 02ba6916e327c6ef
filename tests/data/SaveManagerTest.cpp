// The save record in the preference store: save and load through SaveManager,
// the connectivity test, and the development store wipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/Base64.h"
#include "data/DataClear.h"
#include "data/SaveManager.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "tests/support/FreshPlayer.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
namespace PlayerPrefs = engine::PlayerPrefs;

// The members are built in the order they are declared: player_ first, then dir_, which is read
// from it, then key_, which lies inside dir_. Keep player_ first, or the paths are taken before
// the player they belong to exists.
class SaveManagerTest : public ::testing::Test {
protected:
    // Both settings are static, so whatever the connectivity test sets last would carry over into
    // later tests if it were not put back here.
    void TearDown() override {
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        StaticConstants::NeedInternetConnection = false;
    }

    // Init() has to run before the edits: they write heroData[3] and push through the killedBosses
    // pointer, so they rely on it having made at least four heroes and a boss list.
    static SaveData Played() {
        SaveData d;
        d.Init();
        d.money = 1234.5;
        d.heroData[3] = {HeroType::SNIPER, 40, 2, 3, true};
        d.heroData.push_back({HeroType::AUTOMATIC, 2, 0, 0, false});  // order is kept, duplicates too
        d.achievementsCompleted = {{4, 12}, {0, 1}};
        d.killedBosses->push_back(
            std::make_shared<KilledBosses>(KilledBosses{"Master Antonio", 2, false, 1}));
        // The Cyrillic letters take two bytes each in UTF-8, so a string length counted in letters
        // instead of bytes would break the round trip.
        d.killedBosses->push_back(std::make_shared<KilledBosses>(KilledBosses{"Гюнтер", 0, false, 4}));
        return d;
    }
    // A record the loads below must not touch.
    static SaveData Sentinel() {
        SaveData d;
        d.money = 42;
        return d;
    }

    FreshPlayer player_{"vexlings_save"};
    const fs::path dir_ = player_.dataDir();
    const std::string key_ = StaticConstants::PlayerSaveDataPath();
};

TEST_F(SaveManagerTest, SaveStoresBase64OnDiskAndLoadGivesItBack) {
    const SaveData saved = Played();
    LogCapture log;
    EXPECT_TRUE(SaveManager::Save(saved, key_));
    EXPECT_TRUE(log.Contains("Data saved to the preference store"));
    EXPECT_EQ(key_, dir_.string() + "/PlayerData.dat");

    // The value is the Base64 of the stored form, and it reached the disk.
    engine::PreferenceStore reopened{dir_};
    // The second store reads the directory itself, so a match cannot come from values the current
    // store holds in memory. Comparing with the encoder's output also pins the stored form, which
    // a save and load alone would not.
    EXPECT_EQ(reopened.GetString(key_), Base64::Encode(SaveDataNrbf::Encode(saved)));

    SaveData loaded = Sentinel();
    ASSERT_TRUE(SaveManager::Load(key_, loaded));
    EXPECT_EQ(loaded, saved);
    // Read by value as well, so the check on the name does not depend on how SaveData compares the
    // bosses it holds by pointer.
    EXPECT_EQ(*(*loaded.killedBosses)[1]->name, "Гюнтер");
}

TEST_F(SaveManagerTest, LoadFailuresLeaveTheTargetUnchanged) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;  // nullopt: key absent
        const char* logged;                 // nullptr: no log line
    };
    // Six bytes become the valid Base64 text AAECAwQF, so this row gets past the Base64 step and
    // fails in the stream reader behind it.
    const std::string notARecord = Base64::Encode(std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5});
    const Case cases[] = {
        {"absent key", std::nullopt, nullptr},
        {"not Base64", "this is not base64!", "invalid Base64 character"},
        {"not a stream", notARecord, "stream ends early"},
        {"empty text", "", "stream ends early"},
    };
    for (const Case& c : cases) {
        // Without this a row would find the text the row before it stored, and an absent key could
        // not be tested wherever its row stands.
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetString(key_, *c.stored);
        SaveData target = Sentinel();
        LogCapture log;
        EXPECT_FALSE(SaveManager::Load(key_, target)) << c.what;
        EXPECT_EQ(target, Sentinel()) << c.what;
        if (c.logged)
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged)) << c.what;
        else
            EXPECT_TRUE(log.lines().empty()) << c.what;
    }
}

TEST_F(SaveManagerTest, ASaveThatCannotReachTheDiskSaysSo) {
    // This store is built without a directory, so it can hold values but has nowhere to write
    // them, which is what makes Save() return false.
    engine::PreferenceStore memoryOnly;
    PlayerPrefs::Use(memoryOnly);
    LogCapture log;
    EXPECT_FALSE(SaveManager::Save(Played(), key_));
    EXPECT_FALSE(log.Contains("Data saved to the preference store"));
    EXPECT_TRUE(memoryOnly.HasKey(key_));  // kept in memory for the next write
}

TEST_F(SaveManagerTest, RemoveDataDeletesTheFileOnly) {
    // An ofstream does not create missing directories. If the open failed, no file would exist and
    // the check after RemoveData() would pass without proving anything.
    fs::create_directories(dir_);
    std::ofstream(key_) << "old file";
    // key_ is a file path and a preference key at once. Filling both shows that RemoveData() acts
    // on the path and leaves the preference alone.
    PlayerPrefs::SetString(key_, "kept");
    LogCapture log;
    SaveManager::RemoveData(key_);
    EXPECT_FALSE(fs::exists(key_));
    EXPECT_EQ(PlayerPrefs::GetString(key_), "kept");
    EXPECT_TRUE(log.Contains("Data Removed"));

    // Cleared so that the second "Data Removed" has to come from the second call.
    log.Clear();
    SaveManager::RemoveData(key_);  // nothing left to delete: the usual first start, no warning
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, ""));
    EXPECT_TRUE(log.Contains("Data Removed"));
}

TEST_F(SaveManagerTest, InternetIsRequiredOnlyWhenTheSettingSaysSo) {
    using engine::NetworkReachability;
    struct Case {
        bool need;
        NetworkReachability state;
        bool connected;
    };
    // With the setting off the answer is true even when nothing is reachable. With it on, a
    // carrier network counts as much as a local one.
    const Case cases[] = {
        {false, NetworkReachability::NotReachable, true},
        {true, NetworkReachability::NotReachable, false},
        {true, NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {true, NetworkReachability::ReachableViaLocalAreaNetwork, true},
    };
    for (const Case& c : cases) {
        StaticConstants::NeedInternetConnection = c.need;
        engine::Application::SetInternetReachability(c.state);
        EXPECT_EQ(StaticConstants::IsConnectedToInternet(), c.connected);
    }
}

TEST_F(SaveManagerTest, DataClearEmptiesTheWholeStoreBeforeItsFirstTick) {
    engine::World world;
    ASSERT_TRUE(SaveManager::Save(Played(), key_));
    PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 1);
    PlayerPrefs::SetFloat(StaticConstants::MusicVolume, 0.5f);
    engine::GameObject::Create("DataClear").AddComponent<DataClear>();
    EXPECT_TRUE(PlayerPrefs::HasKey(key_));  // nothing happens before its first tick
    world.Step(0.02);
    EXPECT_FALSE(PlayerPrefs::HasKey(key_));
    EXPECT_FALSE(PlayerPrefs::HasKey(StaticConstants::TutorialCompleted));
    // The size check also covers MusicVolume, which is not looked up by name above.
    EXPECT_EQ(PlayerPrefs::Current().size(), 0u);
}

}  // namespace
