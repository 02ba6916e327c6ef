// A World with a private data directory and preference store, for the service tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"

class ServiceFixture : public ::testing::Test {
protected:
    ServiceFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() / "vexlings_services" /
                  (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::Application::SetPersistentDataPath(dataDir.string());
        engine::PlayerPrefs::Open(dataDir);
        audio = static_cast<engine::NullAudioBackend*>(
            &engine::Audio::SetBackend(std::make_unique<engine::NullAudioBackend>()));
    }
    ~ServiceFixture() override {
        engine::PlayerPrefs::Reset();
        engine::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(dataDir);
    }

    // Frames of `seconds` of real time each.
    void Frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) world.Step(seconds);
    }

    std::filesystem::path dataDir;
    engine::NullAudioBackend* audio = nullptr;
    engine::World world{engine::WorldOptions{.seed = 7}};
};
