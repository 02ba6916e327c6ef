// A World with a private data directory and preference store, for the service tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "tests/support/FreshPlayer.h"

class ServiceFixture : public ::testing::Test {
protected:
    ServiceFixture() {
        audio = static_cast<engine::NullAudioBackend*>(
            &engine::Audio::SetBackend(std::make_unique<engine::NullAudioBackend>()));
    }

    // Frames of `seconds` of real time each.
    void Frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) world.Step(seconds);
    }

    FreshPlayer player{"vexlings_services"};
    const std::filesystem::path dataDir = player.dataDir();
    engine::NullAudioBackend* audio = nullptr;
    engine::World world{engine::WorldOptions{.seed = 7}};
};
