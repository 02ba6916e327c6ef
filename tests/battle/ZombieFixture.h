// Small battle scenes for the zombie tests: a seeded test scene with a game mode controller that
// holds the live lists (never woken, so it loads no world), zombies built as their templates are,
// and survivors that stand where the test puts them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/SurvivorHuman.h"
#include "battle/ZombieHuman.h"
#include "data/DataLoader.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NavMeshAgent.h"
#include "engine/Object.h"
#include "engine/Rigidbody.h"
#include "flow/GameManager.h"
#include "tests/support/FreshPlayer.h"
#include "tests/support/TestScene.h"

struct ZombieSpec {
    engine::Vector3 position;
    bool agent = false;  // walks on the navigation mesh; without one it stands where it is put
    float speed = 2.0f;
    bool active = true;
    ZombieSize size = ZombieSize::Middle;
    float health = 100;
    int damage = 10;
    float power = 1;
    std::string tag = "Zombie";
    float scale = 1;
};

class ZombieFixture : public ::testing::Test {
protected:
    static constexpr int kZombieLayer = 8;
    static constexpr int kObstacleLayer = 12;
    static constexpr int kObstacleMask = 1 << kObstacleLayer;

    explicit ZombieFixture(uint64_t seed = 5) : scene(seed) {
        engine::GameObject& holder = engine::GameObject::Create("GameManager");
        holder.SetActive(false);
        game = &holder.AddComponent<GameManager>();
        game->currentGameMode = GameModes::GamePlay;
        game->BecomeInstance();
    }

    // The data holder, started on a fresh player in a private data directory.
    DataLoader& StartData() {
        player.emplace("vexlings_zombies");
        engine::LogCapture quiet;  // a first start is chatty
        return engine::GameObject::Create("DataLoader").AddComponent<DataLoader>();
    }

    // A zombie of class T with a model child carrying its animator, fields set before it wakes.
    template <class T = ZombieHuman>
    T& MakeZombie(const ZombieSpec& desc, std::string name = "Zombie") {
        engine::GameObject& object = engine::GameObject::Create(std::move(name));
        object.SetActive(false);
        object.tag = desc.tag;
        object.SetLayer(kZombieLayer);
        object.transform().SetPosition(desc.position);
        object.transform().SetLocalScale(engine::Vector3::one() * desc.scale);
        auto& rb = object.AddComponent<engine::Rigidbody>();
        rb.SetKinematic(true);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 1, 0});
        if (desc.agent) object.AddComponent<engine::NavMeshAgent>().speed = desc.speed;
        engine::GameObject& model = engine::GameObject::Create("Model");
        model.transform().SetParent(&object.transform(), false);
        auto& zombie = object.AddComponent<T>();
        zombie.animator = &model.AddComponent<engine::Animator>();
        zombie.isActive = desc.active;
        zombie.size = desc.size;
        zombie.countHealth = desc.health;
        zombie.damage = desc.damage;
        zombie.power = desc.power;
        object.SetActive(true);
        return zombie;
    }

    // A survivor of the live list that only stands and takes blows: its own ticks are off, so the
    // zombie tests don't depend on how survivors walk.
    SurvivorHuman& MakeSurvivor(engine::Vector3 at, float health = 100) {
        engine::GameObject& object = engine::GameObject::Create("Survivor");
        object.tag = "Survivor";
        object.transform().SetPosition(at);
        auto& survivor = object.AddComponent<SurvivorHuman>();
        survivor.SetEnabled(false);
        survivor.countHealth = survivor.maxCountHealth = health;
        game->survivors.emplace_back(&survivor);
        return survivor;
    }

    std::optional<FreshPlayer> player;  // set by StartData; outlives the scene
    engine::test::TestScene scene;
    GameManager* game = nullptr;
};
