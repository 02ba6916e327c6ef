// A World with a private data directory and preference store, a started data holder and small
// world and arena scenes made by code, for the game mode controller's tests.
//
// "World" + n holds one start marker for world n at (100 n, 0, 0); "World1" also holds the tutorial
// marker at kTutorialMarker. "Arena" + n holds one marker at (-100 n, 0, 50).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "battle/StartPoint.h"
#include "battle/SurvivorHuman.h"
#include "battle/ZombieHuman.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "tests/support/FreshPlayer.h"

class FlowFixture : public ::testing::Test {
protected:
    static constexpr engine::Vector3 kTutorialMarker{-50, 0, -50};
    static constexpr int kWorlds = 3;
    static constexpr int kArenas = 2;

    FlowFixture() {
        world.emplace(engine::WorldOptions{.seed = 11});
        for (int n = 1; n <= kWorlds; ++n) {
            engine::SceneManager::RegisterScene("World" + std::to_string(n), [n](engine::Scene&) {
                Marker("Start", {100.0f * n, 0, 0}, n);
                if (n == 1) Marker("Tutorial start", kTutorialMarker, 0);
            });
        }
        for (int n = 1; n <= kArenas; ++n)
            engine::SceneManager::RegisterScene("Arena" + std::to_string(n), [n](engine::Scene&) {
                Marker("Arena start", {-100.0f * n, 0, 50}, 1);
            });
        engine::GameObject& holder = engine::GameObject::Create("DataLoader");
        loader = &holder.AddComponent<DataLoader>();
    }
    ~FlowFixture() override { world.reset(); }

    static StartPoint& Marker(const std::string& name, engine::Vector3 at, int worldNumber,
                              int openAtLevel = 1) {
        engine::GameObject& object = engine::GameObject::Create(name);
        object.transform().SetPosition(at);
        auto& point = object.AddComponent<StartPoint>();
        point.worldNumber = worldNumber;
        point.openAtLevel = openAtLevel;
        return point;
    }

    // Marks the first-run tutorial as done, as a returning player has it.
    static void ReturningPlayer() { engine::PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 0); }

    static void SetBossKills(int kills) {
        for (auto& entry : DataLoader::playerData.zombieData)
            if (entry.zombieType == ZombieType::BOSS) entry.totalTimesKilled = kills;
    }

    static void OpenHeroes(std::initializer_list<HeroType> kinds) {
        for (auto& hero : DataLoader::playerData.heroData)
            for (HeroType kind : kinds)
                if (hero.heroType == kind) hero.isOpened = true;
    }

    // Creates the controller with `configure` applied before it wakes, then runs until its world is in.
    GameManager& MakeGame(const std::function<void(GameManager&)>& configure = {}) {
        engine::GameObject& object = engine::GameObject::Create("GameManager");
        object.SetActive(false);
        GameManager& game = object.AddComponent<GameManager>();
        game.bossKillsForOpenWorld = {0, 2, 5};
        dome = &engine::GameObject::Create("Dome");
        game.protectDome = dome;
        if (configure) configure(game);
        object.SetActive(true);
        Settle();
        return game;
    }

    // Frames until the scene swap in progress and its callback are over (callbacks wait 0.5 s).
    void Settle() { Frames(60); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(1.0 / 60.0);
    }

    static bool Loaded(const std::string& scene) {
        engine::Scene* s = engine::SceneManager::GetSceneByName(scene);
        return s && s->isLoaded();
    }

    // A live zombie of the controller's list, as a spawner makes it.
    ZombieHuman& Zombie(float power, float health = 10, const char* tag = "Zombie") {
        engine::GameObject& object = engine::GameObject::Create("Zombie");
        object.tag = tag;
        object.SetActive(false);
        auto& zombie = object.AddComponent<ZombieHuman>();
        zombie.power = power;
        zombie.countHealth = health;
        object.SetActive(true);
        return zombie;
    }

    engine::LogCapture quiet;  // the data holder's start-up is chatty; tests capture what they check
    FreshPlayer player{"vexlings_flow"};
    const std::filesystem::path dataDir = player.dataDir();
    std::optional<engine::World> world;
    DataLoader* loader = nullptr;
    engine::GameObject* dome = nullptr;
};
