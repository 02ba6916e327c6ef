// The zombie templates shipped in content: each loads cleanly as the kind the zombie table files it
// under, bosses carry names the language files know, and a clown built from content throws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "battle/BossZombie.h"
#include "battle/ClownZombie.h"
#include "battle/JumpingZombie.h"
#include "battle/ProtestingZombie.h"
#include "data/ZombieTemplateData.h"
#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "tests/battle/ZombieFixture.h"

using namespace engine;

namespace {

class ZombieTemplates : public ZombieFixture {
protected:
    // Holds whole lines, so a name must match a text exactly, case and spaces included. If the
    // file cannot be opened the set is empty and the name checks fail instead of passing
    // unnoticed.
    static std::set<std::string> EnglishTexts() {
        std::ifstream in(std::string(VEXLINGS_CONTENT_DIR) + "/languages/English.txt");
        std::set<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.insert(line);
        return lines;
    }
};

TEST_F(ZombieTemplates, EveryTemplateOfTheZombieTableLoadsAsItsKind) {
    struct Case {
        const char* name;
        ZombieType kind;
        ZombieSize size;
    };
    const Case cases[] = {
        {"ZombieNormal", ZombieType::NORMAL, ZombieSize::Middle},
        {"ZombieNormalFat", ZombieType::NORMAL, ZombieSize::Big},
        {"ZombieCop", ZombieType::COP, ZombieSize::Middle},
        {"ZombieProtester", ZombieType::FLAG, ZombieSize::Middle},
        {"ZombieJumper", ZombieType::BARBELL, ZombieSize::Small},
        {"ZombieClown", ZombieType::CLOWN, ZombieSize::Middle},
        {"BossAngryPhil", ZombieType::BOSS, ZombieSize::Big},
        {"BossMasterAntonio", ZombieType::BOSS, ZombieSize::Big},
        {"BossSirThomas", ZombieType::BOSS, ZombieSize::Big},
        {"BossMadCustomer", ZombieType::BOSS, ZombieSize::Big},
        {"DailyBoss", ZombieType::DAILYBOSS, ZombieSize::Big},
    };
    const std::set<std::string> english = EnglishTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture must be in place before the template is fetched, because whatever loading
        // logs, even a warning, is turned into a failure below. A fresh one per case ties each
        // message to its template.
        LogCapture log;
        GameObject* t = Templates::Get(c.name);
        ASSERT_NE(t, nullptr);
        for (const LogLine& line : log.lines()) ADD_FAILURE() << line.text;
        auto* zombie = t->GetComponent<ZombieHuman>();
        ASSERT_NE(zombie, nullptr);
        EXPECT_EQ(zombie->zombieType, c.kind);
        EXPECT_EQ(zombie->size, c.size);
        EXPECT_EQ(t->layer(), LayerMask::NameToLayer("Zombie"));
        EXPECT_NE(t->GetComponent<NavMeshAgent>(), nullptr);
        // These references are filled in from the content, so a null one means that a part named
        // there was not found when the template was loaded.
        EXPECT_TRUE(zombie->animator && zombie->healthBar && zombie->body);
        // Both boss kinds share one tag and one component class, so the daily boss goes through
        // the same name check as the others.
        const bool boss = c.kind == ZombieType::BOSS || c.kind == ZombieType::DAILYBOSS;
        EXPECT_EQ(t->tag, boss ? "ZombieBoss" : "Zombie");
        if (boss) {
            auto* b = t->GetComponent<BossZombie>();
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(english.count(b->myNameIs))
                << b->myNameIs << " is no English text of the language files";
        }
    }
    // Templates are fetched by file name, but the object inside may be called something else: here
    // the file is DailyBoss and the object Boss1.
    EXPECT_EQ(Templates::Get("DailyBoss")->name, "Boss1")
        << "the wave director finds the daily boss by this name";
    // The kind checked above is only a stored value. The special behaviour comes from the
    // component class, so that is checked separately.
    EXPECT_NE(Templates::Get("ZombieJumper")->GetComponent<JumpingZombie>(), nullptr);
    EXPECT_NE(Templates::Get("ZombieProtester")->GetComponent<ProtestingZombie>(), nullptr);
}

TEST_F(ZombieTemplates, BossesOfLaterWorldsCarryTheirOwnValuesAndDistinctNames) {
    const std::set<std::string> english = EnglishTexts();
    std::set<std::string> names;
    for (const char* file :
         {"BossGunterSchulz", "BossAnimeVexling", "BossLittleTony", "BossBenHills", "BossSanDimas",
          "BossCharlesTheGreat", "BossRay", "BossMissFreeman", "BossBloodyMary", "BossSchoolVexling",
          "BossHappyButcher", "BossNeighbour", "BossSisterScarrie"}) {
        SCOPED_TRACE(file);
        GameObject* t = Templates::Get(file);
        ASSERT_NE(t, nullptr);
        auto* boss = t->GetComponent<BossZombie>();
        ASSERT_NE(boss, nullptr);
        EXPECT_TRUE(english.count(boss->myNameIs));
        // insert reports false for a name already in the set. Two bosses sharing a name would have
        // their kills added up in one record.
        EXPECT_TRUE(names.insert(boss->myNameIs).second) << "each boss keys its own kill record";
        EXPECT_GT(boss->countHealth, 26500);
        // Power must be health divided by 53: a boss with 53000 health is worth 1000. The lower
        // bound of 26500 above therefore also means a power above 500.
        EXPECT_NEAR(boss->power, boss->countHealth / 53, 0.01f) << "worth as the zombie table reckons it";
    }
}

// Unlike the throw tests with a hand-made clown, nothing is configured here: the sight mask, the
// reach and the sizes all come from the templates. The walker starts 1.5 units beside the clown
// and the prey is at a distance of 7.
TEST_F(ZombieTemplates, AClownFromContentThrowsAZombieFromContent) {
    scene.Ground({}, {80, 80});
    MakeSurvivor({7, 0, 0});
    GameObject* clownTemplate = Templates::Get("ZombieClown");
    GameObject* walkerTemplate = Templates::Get("ZombieNormal");
    ASSERT_TRUE(clownTemplate && walkerTemplate);
    auto& clown = *Instantiate(*clownTemplate, {0, 0, 0}, Quaternion::identity()).GetComponent<ClownZombie>();
    auto& walker =
        *Instantiate(*walkerTemplate, {0, 0, 1.5f}, Quaternion::identity()).GetComponent<ZombieHuman>();
    float peak = 0;
    // Runs the full 1.5 seconds, as the predicate never stops it, and keeps the greatest height
    // seen. A lob rises to about 5, so anything above 4.5 means the walker was thrown.
    scene.StepUntil(
        [&] {
            peak = std::max(peak, walker.transform().position().y);
            return false;
        },
        1.5);
    EXPECT_GT(peak, 4.5f) << "the clown's reach on its own child trigger";
    EXPECT_FALSE(clown.readyToThrow);
}

// Shooters skip the physics when no zombie on the census can reach them (SightSearch.h), so a
// collider on the "Zombie" layer must belong to a zombie: no other template puts one there.
TEST_F(ZombieTemplates, OnlyZombiesHaveCollidersOnTheZombieLayer) {
    const int zombieLayer = LayerMask::NameToLayer("Zombie");
    // A negative number would mean that the layer name is unknown. No object could then match it,
    // and the walk below would find nothing to complain about.
    ASSERT_GE(zombieLayer, 0);
    int zombies = 0;
    // Looks only at files directly in the folder; subfolders such as the one for the user
    // interface are not entered.
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(VEXLINGS_CONTENT_DIR) + "/templates")) {
        if (file.path().extension() != ".json") continue;
        const std::string name = file.path().stem().string();
        SCOPED_TRACE(name);
        LogCapture quiet;
        const GameObject* t = Templates::Get(name);
        if (!t) continue;  // a template that does not load is the loading tests' business
        // Walks the object tree and hands down whether a zombie component was met on the way. A
        // collider on a child of a zombie is thus accepted, while the same collider under any
        // other root is reported. It is a std::function because the lambda has to call itself.
        std::function<void(const GameObject&, bool)> walk = [&](const GameObject& o, bool inZombie) {
            inZombie = inZombie || o.GetComponent<ZombieHuman>() != nullptr;
            if (o.layer() == zombieLayer && o.GetComponent<Collider>()) {
                EXPECT_TRUE(inZombie) << o.name << " has a collider on the Zombie layer";
                zombies += inZombie;
            }
            for (const Transform* child : o.transform().children()) walk(child->gameObject(), inZombie);
        };
        walk(*t, false);
    }
    // Counts the colliders found on zombies, not the templates. Without this bound the test would
    // pass even if no template had loaded.
    EXPECT_GT(zombies, 10);
}

}  // namespace
