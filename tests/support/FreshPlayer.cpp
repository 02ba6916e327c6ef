#include "tests/support/FreshPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/SystemClock.h"

namespace {

void ForgetPlayerState() {
    DataLoader::playerData = SaveData{};
    TimeManager::currentTime = DateTime::MinValue();
    TimeManager::gotDateTime = false;
    StaticConstants::NeedInternetConnection = false;
    engine::SystemClock::StartAt(std::nullopt);
}

}  // namespace

FreshPlayer::FreshPlayer(std::string_view group) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two runs of the same test (two build folders, say) out of each other's way.
    const std::string test =
        info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    dataDir_ = std::filesystem::temp_directory_path() / group / (test + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    engine::Application::SetPersistentDataPath(dataDir_.string());
    engine::PlayerPrefs::Open(dataDir_);
    ForgetPlayerState();
}

FreshPlayer::~FreshPlayer() {
    ForgetPlayerState();
    engine::PlayerPrefs::Reset();
    engine::Application::SetPersistentDataPath("");
    std::error_code ignored;  // a test that failed half-way may leave files open: never throw here
    std::filesystem::remove_all(dataDir_, ignored);
}
