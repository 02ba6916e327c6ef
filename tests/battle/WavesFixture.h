// A small battlefield for the spawn and wave tests: a World with a private data directory and
// preference store, a started data holder (player level 1), a game mode controller that never loads a
// world (its Start is kept from running), a wave director with a one-rank table of plain zombie
// templates, a squad centre at the origin and entry points placed by the test.
//
// Zombies are bare ZombieHuman copies (no agent, no model): they join the live list on their first
// frame and stand still, so counts and positions are exact.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/WavesManager.h"
#include "battle/ZombieHuman.h"
#include "battle/ZombiesSpawn.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "flow/GameManager.h"

class WavesFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    WavesFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir =
            std::filesystem::temp_directory_path() / "vexlings_waves" /
            (std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::Application::SetPersistentDataPath(dataDir.string());
        engine::PlayerPrefs::Open(dataDir);
        TimeManager::currentTime = DateTime::MinValue();
        TimeManager::gotDateTime = false;
        DataLoader::playerData = SaveData{};
        NewWorld(7);
    }

    // A fresh World with the data holder, the controller, the squad centre and the zombie templates.
    void NewWorld(std::uint64_t seed) {
        waves = nullptr;
        world.reset();
        world.emplace(engine::WorldOptions{.seed = seed});
        loader = &engine::GameObject::Create("DataLoader").AddComponent<DataLoader>();
        // The data holder's first start clears the preference store; then the tutorial is done.
        engine::PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 0);
        game = &engine::GameObject::Create("GameManager").AddComponent<GameManager>();
        game->SetEnabled(false);  // no world scene load: the test is the world

        centre = &engine::GameObject::Create("Squad centre").transform();
        zombie10 = &ZombieTemplate("Zombie10", 10);
        zombie25 = &ZombieTemplate("Zombie25", 25);
    }

    ~WavesFixture() override {
        world.reset();
        WavesManager::inGameWavesActive = false;
        DataLoader::playerData = SaveData{};
        engine::PlayerPrefs::Reset();
        engine::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(dataDir);
    }

    // A zombie template of the given power.
    static ZombieHuman& ZombieTemplate(const std::string& name, float power) {
        engine::GameObject& t = engine::Templates::Create("test/" + name);
        t.tag = "Zombie";
        auto& zombie = t.AddComponent<ZombieHuman>();
        zombie.power = power;
        zombie.countHealth = 50;
        return zombie;
    }

    static ZombieVariants Entry(std::vector<ZombieHuman*> templates, int minWave = 0,
                                bool readyInIdle = true) {
        ZombieVariants entry;
        for (ZombieHuman* t : templates) entry.variants.emplace_back(t);
        entry.minWave = minWave;
        entry.readyInIdle = readyInIdle;
        return entry;
    }

    static ZombieRank Rank(std::vector<ZombieVariants> entries, std::vector<int> chances) {
        ZombieRank rank;
        rank.zombies = std::move(entries);
        rank.chances = std::move(chances);
        return rank;
    }

    // The director, set up by `configure` before it wakes. By default one rank of 10-power zombies.
    WavesManager& MakeWaves(const std::function<void(WavesManager&)>& configure = {}) {
        engine::GameObject& object = engine::GameObject::Create("WavesManager");
        object.SetActive(false);
        WavesManager& made = object.AddComponent<WavesManager>();
        made.zombies = {Rank({Entry({zombie10})}, {1})};
        made.chances = {1};
        made.cameraTarget = centre;
        if (configure) configure(made);
        object.SetActive(true);
        waves = &made;
        return made;
    }

    static ZombiesSpawn& Point(engine::Vector3 at, int worldNumber = 1, int openAtLevel = 1,
                               bool isIdle = false) {
        engine::GameObject& object = engine::GameObject::Create("Entry");
        object.transform().SetPosition(at);
        auto& point = object.AddComponent<ZombiesSpawn>();
        point.worldNumber = worldNumber;
        point.openAtLevel = openAtLevel;
        point.isIdleSpawn = isIdle;
        return point;
    }

    // A live zombie standing somewhere far off, counted by the controller's list after a frame.
    ZombieHuman& Bystander(float power = 10) {
        engine::GameObject& made =
            engine::Instantiate(zombie10->gameObject(), {500, 0, 500}, engine::Quaternion::identity());
        ZombieHuman* zombie = made.GetComponent<ZombieHuman>();
        zombie->power = power;
        return *zombie;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kFrame);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

    std::vector<ZombieHuman*> Live() const {
        std::vector<ZombieHuman*> out;
        for (const auto& ref : game->zombies)
            if (ZombieHuman* z = ref.get()) out.push_back(z);
        return out;
    }

    // Removes every live zombie at the end of this frame.
    void ClearZombies() {
        for (ZombieHuman* z : Live()) engine::Destroy(z->gameObject());
        game->zombies.clear();
    }

    float LivePower() const {
        float sum = 0;
        for (ZombieHuman* z : Live()) sum += z->power;
        return sum;
    }

    engine::LogCapture log;
    std::filesystem::path dataDir;
    std::optional<engine::World> world;
    DataLoader* loader = nullptr;
    GameManager* game = nullptr;
    WavesManager* waves = nullptr;
    engine::Transform* centre = nullptr;
    ZombieHuman* zombie10 = nullptr;
    ZombieHuman* zombie25 = nullptr;
};
