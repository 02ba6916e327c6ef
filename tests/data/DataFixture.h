// A World with a private data directory and preference store for the data
// holder's tests, with helpers to write small tables and to create the holder
// with settings applied before its start-up.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "data/DataLoader.h"
#include "data/SaveManager.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "tests/support/FreshPlayer.h"

class DataFixture : public ::testing::Test {
protected:
    DataFixture() { world.emplace(engine::WorldOptions{.seed = 7}); }
    ~DataFixture() override { world.reset(); }

    // Creates the data holder; `configure` sets it up before its start-up runs.
    DataLoader& MakeLoader(const std::function<void(DataLoader&)>& configure = {}) {
        engine::GameObject& object = engine::GameObject::Create("DataLoader");
        object.SetActive(false);
        DataLoader& loader = object.AddComponent<DataLoader>();
        if (configure) configure(loader);
        object.SetActive(true);
        return loader;
    }

    // A game mode controller that never starts up (no scenes are loaded): it only carries the
    // match state the data holder reads.
    GameManager& Game(GameModes mode = GameModes::GamePlay) {
        engine::GameObject& object = engine::GameObject::Create("Game");
        object.SetActive(false);
        GameManager& game = object.AddComponent<GameManager>();
        game.currentGameMode = mode;
        game.BecomeInstance();
        return game;
    }

    // Writes a table file and returns its path, usable as a text asset setting.
    std::string WriteTable(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dataDir / "tables" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Stores a record under the save key as the game would.
    static void StoreRecord(const SaveData& record) {
        SaveManager::Save(record, StaticConstants::PlayerSaveDataPath());
    }

    // The record currently stored under the save key.
    static SaveData StoredRecord() {
        SaveData stored;
        EXPECT_TRUE(SaveManager::Load(StaticConstants::PlayerSaveDataPath(), stored));
        return stored;
    }

    // The trusted clock has a date.
    static void SetClock(DateTime now) {
        TimeManager::currentTime = now;
        TimeManager::gotDateTime = true;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(1.0 / 60.0);
    }

    FreshPlayer player{"vexlings_data"};
    const std::filesystem::path dataDir = player.dataDir();
    std::optional<engine::World> world;
};
