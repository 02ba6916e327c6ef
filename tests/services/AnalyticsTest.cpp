// Events reach analytics.jsonl as one JSON line each; a sink that cannot write never reaches callers.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "services/AnalyticsManager.h"
#include "tests/services/ServiceFixture.h"

namespace {

class AnalyticsTest : public ServiceFixture {
protected:
    std::vector<nlohmann::json> Lines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dataDir / LocalAnalyticsService::kFileName);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    AnalyticsManager& MakeManager() {
        auto& m = engine::GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
        Frames(1);  // Start: advertising id, then the session
        return m;
    }
};

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLinesAfterTheSessionStart) {
    AnalyticsManager& manager = MakeManager();
    AnalyticsManager::LogEvent("RewardedHeroUpgrade", {{"Hero", "MEDIC"}, {"Level", "12"}});
    AnalyticsManager::LogEvent("Spin", {});
    AnalyticsManager::LogEvent("RateCanceled");

    auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["name"], AnalyticsManager::START);
    const std::string session = lines[0]["session"];
    EXPECT_FALSE(session.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line["session"], session);
        EXPECT_TRUE(line["time"].is_string());
        EXPECT_TRUE(line["parameters"].is_object());
    }
    EXPECT_EQ(lines[1]["name"], "RewardedHeroUpgrade");
    EXPECT_EQ(lines[1]["parameters"], (nlohmann::json{{"Hero", "MEDIC"}, {"Level", "12"}}));
    EXPECT_TRUE(lines[2]["parameters"].empty());
    EXPECT_EQ(lines[3]["name"], "RateCanceled");

    // The advertising identifier became the user id, and stays the same for the next run.
    EXPECT_FALSE(AnalyticsManager::uniqueUserId.empty());
    auto* local = dynamic_cast<LocalAnalyticsService*>(manager.service());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->userId(), AnalyticsManager::uniqueUserId);
    EXPECT_TRUE(local->attributionStarted());
    std::string firstId = AnalyticsManager::uniqueUserId;
    LocalAnalyticsService again(dataDir);
    again.RequestAdvertisingIdentifier([&](const std::string& id, bool, const std::string& error) {
        EXPECT_EQ(id, firstId);
        EXPECT_TRUE(error.empty());
    });
}

TEST_F(AnalyticsTest, LoggingWithoutManagerOrSessionIsHarmless) {
    AnalyticsManager::LogEvent("Orphan", {{"a", "b"}});  // no manager: dropped
    EXPECT_FALSE(std::filesystem::exists(dataDir / LocalAnalyticsService::kFileName));

    LocalAnalyticsService service(dataDir);
    service.LogEvent("BeforeSession", {{"bad", std::string("\xff\xfe", 2)}});  // not UTF-8 either
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]["session"].is_null());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(AnalyticsTest, UnwritableSinkWarnsOnceAndRecovers) {
    // The data "directory" is a file: nothing can be created under it.
    std::filesystem::path blocked = dataDir / "blocked";
    std::ofstream(blocked) << "x";
    LocalAnalyticsService service(blocked);
    engine::LogCapture log;
    for (int i = 0; i < 5; ++i) service.LogEvent("Lost", {});
    EXPECT_FALSE(service.healthy());
    int warnings = 0;
    for (const auto& l : log.lines()) warnings += l.level == engine::LogLevel::Warning;
    EXPECT_EQ(warnings, 1);

    std::filesystem::remove(blocked);
    service.LogEvent("Back", {});
    EXPECT_TRUE(service.healthy());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "again"));
    EXPECT_TRUE(std::filesystem::exists(blocked / LocalAnalyticsService::kFileName));
}

TEST_F(AnalyticsTest, LargeFileIsRotatedBeforeTheNextEvent) {
    std::filesystem::path file = dataDir / LocalAnalyticsService::kFileName;
    std::ofstream(file) << "{}\n";
    std::filesystem::resize_file(file, LocalAnalyticsService::kRotateBytes);
    LocalAnalyticsService service(dataDir);
    service.LogEvent("Fresh", {});
    EXPECT_EQ(std::filesystem::file_size(dataDir / LocalAnalyticsService::kRotatedFileName),
              LocalAnalyticsService::kRotateBytes);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Fresh");

    // The open file passes the limit: the event that does so is kept, the next one starts afresh.
    std::filesystem::resize_file(file, LocalAnalyticsService::kRotateBytes - 1);
    LocalAnalyticsService open(dataDir);
    open.LogEvent("Crossing", {});
    open.LogEvent("After", {});
    lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "After");
    std::ifstream rotated(dataDir / LocalAnalyticsService::kRotatedFileName,
                          std::ios::binary | std::ios::ate);
    EXPECT_GT(static_cast<std::uintmax_t>(rotated.tellg()), LocalAnalyticsService::kRotateBytes);
}

TEST_F(AnalyticsTest, EveryEventIsInTheFileAsSoonAsItIsLogged) {
    // The file stays open between events, yet nothing waits for a pause, a quit or a flush: a
    // game killed at any moment keeps every event logged before it.
    MakeManager();
    for (int i = 1; i <= 50; ++i) {
        AnalyticsManager::LogEvent("HeroUpgrade", {{"Level", std::to_string(i)}});
        if (i % 10 != 0) continue;
        auto lines = Lines();
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(i) + 1);
        EXPECT_EQ(lines.back()["parameters"]["Level"], std::to_string(i));
    }
}

TEST_F(AnalyticsTest, ShowHideNotificationDrivesTheTimeScaleAndASecondCopyLeaves) {
    AnalyticsManager& manager = MakeManager();
    manager.OnGameShown(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    manager.OnGameShown(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    engine::GameObject::Create("Analytics 2").AddComponent<AnalyticsManager>();
    Frames(1);
    EXPECT_EQ(AnalyticsManager::instance, &manager);
    EXPECT_EQ(engine::GameObject::Find("Analytics 2"), nullptr);
    EXPECT_EQ(Lines().size(), 1u);  // only the first copy started a session
}

}  // namespace
