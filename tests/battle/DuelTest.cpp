// The duel: a squad of one survivor of each hero kind, made from the shipped templates, holds its
// ground against a fixed group of zombies. The fight is a deterministic simulation: the same seed
// gives the same kills, the same survivors left and the same health to the last point.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/BafferSurvivor.h"
#include "battle/CameraTarget.h"
#include "battle/SurvivorHuman.h"
#include "battle/Test.h"
#include "battle/ZombieHuman.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "flow/GameManager.h"
#include "tests/support/TestScene.h"

using engine::GameObject;
using engine::Vector3;

namespace {

struct DuelResult {
    int kills = 0;
    float points = 0;                        // the controller's match points
    float killedPower = 0;                   // the summed power of the zombies gone
    std::vector<std::string> survivorsLeft;  // hero kind and health, in squad order
    int frames = 0;
    bool operator==(const DuelResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DuelResult& r) {
    out << r.kills << " kills, " << r.points << " points, " << r.frames << " frames, left:";
    for (const std::string& s : r.survivorsLeft) out << ' ' << s;
    return out;
}

struct Hero {
    const char* templateName;
    float damage;  // level-1 damage of a shot (the cook's: buffs per second)
};

// Level-1 values of the hero table; the duel has no data holder to read them from.
const Hero kSquad[] = {
    {"SurvivorAutomatic", 60}, {"SurvivorShotgun", 30}, {"SurvivorMedic", 35},
    {"SurvivorSniper", 220},   {"SurvivorCook", 0.2f},  {"SurvivorMiner", 200},
    {"SurvivorRpg", 180},      {"SurvivorSmg", 30},     {"SurvivorPistol", 50},
};

struct Horde {
    const char* templateName;
    int count;
    float health;
    int damage;
    float power;
};

const Horde kHorde[] = {
    {"ZombieNormal", 20, 530, 16, 10},
    {"ZombieCop", 10, 795, 22, 15},
    {"ZombieNormalFat", 6, 1060, 26, 20},
};

DuelResult RunDuel(uint64_t seed) {
    engine::test::TestScene scene(seed);
    scene.Ground({}, {80, 80});
    GameObject& holder = GameObject::Create("GameManager");
    holder.SetActive(false);
    GameManager& game = holder.AddComponent<GameManager>();
    game.currentGameMode = GameModes::GamePlay;
    game.BecomeInstance();

    GameObject& centre = GameObject::Create("CameraTarget");
    centre.AddComponent<CameraTarget>();
    GameObject& point = GameObject::Create("MovePoint");
    point.AddComponent<::Test>().cameraTarget = &centre.transform();

    // The squad in a small ring, the horde in a wide one around it.
    std::vector<engine::Ref<SurvivorHuman>> squad;
    const int heroes = static_cast<int>(std::size(kSquad));
    for (int i = 0; i < heroes; ++i) {
        const float angle = 2 * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(heroes);
        const Vector3 at{1.5f * std::cos(angle), 0, 1.5f * std::sin(angle)};
        GameObject& copy = engine::Instantiate(*engine::Templates::Get(kSquad[i].templateName), at,
                                               engine::Quaternion::identity());
        SurvivorHuman* s = copy.GetComponent<SurvivorHuman>();
        s->heroDamage = kSquad[i].damage;
        if (auto* cook = dynamic_cast<BafferSurvivor*>(s)) cook->bafDelay = 1 / kSquad[i].damage;
        squad.emplace_back(s);
    }
    std::vector<std::pair<engine::Ref<ZombieHuman>, float>> horde;
    int placed = 0;
    for (const Horde& kind : kHorde) {
        GameObject* original = engine::Templates::Get(kind.templateName);
        auto* zombie = original->GetComponent<ZombieHuman>();
        zombie->countHealth = kind.health;
        zombie->damage = kind.damage;
        zombie->power = kind.power;
        for (int i = 0; i < kind.count; ++i, ++placed) {
            const float angle = 0.7f * static_cast<float>(placed);
            const float radius = 14.0f + 2.0f * static_cast<float>(placed % 4);
            const Vector3 at{radius * std::cos(angle), 0, radius * std::sin(angle)};
            GameObject& copy = engine::Instantiate(*original, at, engine::Quaternion::identity());
            horde.emplace_back(copy.GetComponent<ZombieHuman>(), kind.power);
        }
    }

    DuelResult result;
    const auto over = [&] {
        ++result.frames;
        return game.zombies.empty() || game.survivors.empty();
    };
    scene.Step();
    EXPECT_TRUE(scene.StepUntil(over, 120.0)) << "the duel ends within two minutes";
    for (const auto& [zombie, power] : horde) {
        if (zombie) continue;
        ++result.kills;
        result.killedPower += power;
    }
    result.points = game.Points;
    for (const auto& ref : squad)
        if (const SurvivorHuman* s = ref.get())
            result.survivorsLeft.push_back(EnumName(s->heroType) + ":" + std::to_string(s->countHealth));
    return result;
}

TEST(Duel, SameSeedSameOutcome) {
    engine::LogCapture quiet;
    const DuelResult first = RunDuel(21);
    const DuelResult second = RunDuel(21);
    EXPECT_EQ(first, second);
    EXPECT_GT(first.kills, 0) << first;
    EXPECT_EQ(first.points, first.killedPower) << "every kill is counted once";
}

}  // namespace
