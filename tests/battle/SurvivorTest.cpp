// Survivors in small scenes: damage and healing rules by mode, death, the damage flash, buffs, the
// healer's and buffer's choices, the shooters' search and the SMG's sweep, walking, and the shipped
// survivor templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "battle/BafferSurvivor.h"
#include "battle/BaseBullet.h"
#include "battle/DoubleGunSurvivor.h"
#include "battle/HealerSurvivor.h"
#include "battle/SMGSurvivor.h"
#include "battle/SightSearch.h"
#include "battle/SoldierSurvivor.h"
#include "battle/Test.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "tests/battle/ZombieFixture.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Scene builder shared by the plain tests here and by the two parameterised suites derived from
// it. What it returns are references to objects the scene owns, so they are valid only until the
// object is destroyed and the frame has ended.
class Survivors : public ZombieFixture {
protected:
    // A survivor of class T standing at `at`, with a body, a model with a free-form animator and a
    // skinned mesh whose second material is the flash overlay. Shooters get a muzzle facing forward
    // and fire `bullet` when given.
    template <class T = SurvivorHuman>
    T& Make(Vector3 at, HeroType hero = HeroType::AUTOMATIC, float health = 100,
            GameObject* bullet = nullptr) {
        GameObject& object = GameObject::Create("Survivor");
        // The object stays switched off while its parts and fields are filled in and is switched
        // on last, so that the survivor starts up with its references already set.
        object.SetActive(false);
        object.tag = "Survivor";
        object.SetLayer(engine::LayerMask::NameToLayer("Survivor"));
        object.transform().SetPosition(at);
        T& s = object.AddComponent<T>();
        s.heroType = hero;
        s.countHealth = health;
        GameObject& body = GameObject::Create("Body");
        body.transform().SetParent(&object.transform(), false);
        // The model is an object of its own under the body, because on death it is detached and
        // outlives the survivor.
        GameObject& model = GameObject::Create("Model");
        model.transform().SetParent(&body.transform(), false);
        s.body = &body.transform();
        s.animator = &model.AddComponent<engine::Animator>();
        auto& mesh = model.AddComponent<engine::SkinnedMeshRenderer>();
        mesh.SetSharedMaterials({std::make_shared<engine::Material>("Skin", engine::Shader{}),
                                 std::make_shared<engine::Material>("Flash", engine::Shader{})});
        // The overlay starts fully transparent, so an alpha above 0 in a test can only come from a
        // flash.
        mesh.sharedMaterials()[1]->color = engine::Color::clear();
        s.skinnedMeshRenderer = &mesh;
        // The branch is resolved at compile time: the muzzle, bullet and aim mask are
        // SoldierSurvivor's fields, and a plain runtime check would not compile for other classes.
        if constexpr (std::is_base_of_v<SoldierSurvivor, T>) {
            s.bulletsSpawn = &Muzzle(model, {0.2f, 1.3f, 0.5f});
            s.bulletTemplate = bullet;
            // The mask joins the zombie layer with layer 0, so aim rays also meet what stands on
            // layer 0 and not only zombies.
            s.maskAimSurvivors = (1 << kZombieLayer) | 1;
        }
        object.SetActive(true);
        return s;
    }

    static engine::ParticleSystem& Muzzle(GameObject& parent, Vector3 at) {
        GameObject& muzzle = GameObject::Create("Muzzle");
        muzzle.transform().SetParent(&parent.transform(), false);
        muzzle.transform().SetLocalPosition(at);
        // A bullet's direction is read from the right axis. The turn by -90 degrees takes (1, 0,
        // 0) to (0, 0, 1), the survivor's forward.
        muzzle.transform().SetLocalRotation(Quaternion::Euler(0, -90, 0));  // right axis forward
        auto& flash = muzzle.AddComponent<engine::ParticleSystem>();
        // Without play on awake, playCount() counts shots alone. Duration and lifetime add up to
        // 0.1 s, shorter than the 0.2 s the double gun test leaves between shots.
        flash.playOnAwake = false;
        flash.loop = false;
        flash.duration = 0.05f;
        flash.startLifetime = 0.05f;
        return flash;
    }

    // A bullet template as the shipped ones are built.
    static GameObject& BulletTemplate(const std::string& name) {
        GameObject& t = engine::Templates::Create(name);
        t.SetLayer(engine::LayerMask::NameToLayer("Bullet"));
        auto& rb = t.AddComponent<engine::Rigidbody>();
        // Without gravity a shot keeps the height of its muzzle on its way to the target.
        rb.SetUseGravity(false);
        rb.SetMass(0.05f);
        t.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        t.AddComponent<BaseBullet>();
        return t;
    }

    static float Overlay(SurvivorHuman& s) { return s.skinnedMeshRenderer->materials()[1]->color.a; }
};

TEST_F(Survivors, DamageAndHealingFollowTheModeRules) {
    struct Case {
        const char* what;
        GameModes mode;
        bool tutorial;
        bool finishLine;
        float before;
        float damage;
        float after;
    };
    // Healing is passed as negative damage. In the tutorial the health before the hit decides: 60
    // is above half, so a blow of 30 lands and ends at 30, whereas at 50 or below nothing changes,
    // healing included. With no upper clamp, 99.5 healed by 1 gives 100.5.
    const Case cases[] = {
        {"idle: no damage", GameModes::Idle, false, false, 100, 30, 100},
        {"idle: no healing", GameModes::Idle, false, false, 50, -5, 50},
        {"match: damage lands", GameModes::GamePlay, false, false, 100, 30, 70},
        {"match: healing lands", GameModes::GamePlay, false, false, 50, -5, 55},
        {"healing is never clamped", GameModes::GamePlay, false, false, 99.5f, -1, 100.5f},
        {"daily boss: damage lands", GameModes::DailyBoss, false, false, 100, 30, 70},
        {"arena: damage lands", GameModes::Arena, false, false, 100, 30, 70},
        {"arena final leg: no damage", GameModes::Arena, false, true, 100, 30, 100},
        {"arena final leg: no healing", GameModes::Arena, false, true, 50, -5, 50},
        {"tutorial: a blow crossing half health lands", GameModes::GamePlay, true, false, 60, 30, 30},
        {"tutorial: none at half health", GameModes::GamePlay, true, false, 50, 10, 50},
        {"tutorial: no healing below half", GameModes::GamePlay, true, false, 40, -5, 40},
        {"tutorial: above half it lands", GameModes::GamePlay, true, false, 51, 10, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->currentGameMode = c.mode;
        game->isTutorialNow = c.tutorial;
        game->GoToFinishLine = c.finishLine;
        SurvivorHuman& s = Make({0, 0, 0});
        // The survivor is built with 100 health and lowered only afterwards, so half health means
        // 50 in every tutorial case.
        s.countHealth = c.before;
        EXPECT_FLOAT_EQ(s.TakeDamage(c.damage), c.after);
        EXPECT_FLOAT_EQ(s.countHealth, c.after);
        // The survivor goes before the next case, which sets another mode and makes its own.
        engine::Destroy(s.gameObject());
        scene.Step();
    }
}

TEST_F(Survivors, KillingHitReportsOnceLeavesTheModelAndIgnoresLaterDamage) {
    SurvivorHuman& s = Make({0, 0, 0});
    SurvivorHuman& other = Make({3, 0, 0});
    scene.Step();
    ASSERT_EQ(game->survivors.size(), 2u);
    // Destruction takes effect when the frame ends, and after that `s` must not be touched. These
    // references turn false once their object is gone, so they are taken while it still exists.
    engine::Ref<GameObject> self(s.gameObject());
    engine::Ref<engine::Animator> model(s.animator.get());

    // Health is not clamped at zero: 100 - 150 = -50. The second blow returns that same -50
    // instead of -60, which shows that it was ignored.
    EXPECT_LE(s.TakeDamage(150), 0);
    EXPECT_EQ(s.TakeDamage(10), -50) << "the dead take nothing";
    // The game's list drops the survivor inside TakeDamage() itself, a frame before the object
    // disappears, so searches through the list no longer meet it.
    EXPECT_EQ(game->survivors.size(), 1u);
    EXPECT_EQ(game->survivors[0].get(), &other);
    EXPECT_TRUE(model->LastRecord(SurvivorHuman::kDeathTrigger).has_value());
    // The survivor still exists in this frame, so its mesh can be read. The overlay must be clear
    // because the model stays visible for the death animation.
    EXPECT_EQ(s.skinnedMeshRenderer->materials()[1]->color, engine::Color::clear());

    scene.Step();
    EXPECT_FALSE(self) << "the survivor goes at once";
    ASSERT_TRUE(model) << "its model plays the death";
    EXPECT_EQ(model->transform().parent(), nullptr);
    scene.StepSeconds(2.1);
    EXPECT_FALSE(model);
}

TEST_F(Survivors, DamageFlashRisesToHalfAndFadesOneAtATime) {
    SurvivorHuman& s = Make({0, 0, 0});
    scene.Step();
    s.TakeDamage(5);
    float peak = 0;
    // Sixty frames cover the whole rise and fall. The peak is tracked frame by frame because the
    // overlay touches it only briefly.
    for (int i = 0; i < 60; ++i) {
        scene.Step();
        peak = std::max(peak, Overlay(s));
        if (i == 5) s.TakeDamage(5);  // mid-flash: no second flash
    }
    EXPECT_GE(peak, SurvivorHuman::kFlashPeak);
    // The alpha moves in steps from frame to frame, so it may pass the peak slightly; the margin
    // of 0.05 allows for that. For the same reason the faded value is tested as at most 0 and not
    // as exactly 0.
    EXPECT_LT(peak, SurvivorHuman::kFlashPeak + 0.05f) << "a second flash would have restarted it";
    EXPECT_LE(Overlay(s), 0.0f);
    s.TakeDamage(-5);
    scene.Step(3);
    EXPECT_LE(Overlay(s), 0.0f) << "healing does not flash";
}

TEST_F(Survivors, BuffDividesTheCadenceOnceAndEndsAfterFourSeconds) {
    SurvivorHuman& s = Make({0, 0, 0});
    s.shootDelay = 0.4f;
    scene.Step();
    s.TakeBaf(2);
    EXPECT_TRUE(s.isBaffed);
    EXPECT_FLOAT_EQ(s.shootDelay, 0.2f);
    // A second division would give 0.1. It would also endanger the way back, since the old cadence
    // of 0.4 has to return when the buff ends.
    s.TakeBaf(2);
    EXPECT_FLOAT_EQ(s.shootDelay, 0.2f) << "buffs never stack";
    // The two waits bracket the end of the buff, 3.9 s and then 4.1 s after it was given.
    scene.StepSeconds(3.9);
    EXPECT_TRUE(s.isBaffed);
    scene.StepSeconds(0.2);
    EXPECT_FALSE(s.isBaffed);
    EXPECT_FLOAT_EQ(s.shootDelay, 0.4f);
}

TEST_F(Survivors, BufferPicksTheNearestUnbuffedShooterInReachAndFacesIt) {
    GameObject& point = GameObject::Create("MovePoint");
    // The leading :: is needed: inside a fixture, plain Test names GoogleTest's base class, not
    // the game's component.
    point.AddComponent<::Test>();
    point.transform().SetPosition({0, 0, 10});
    BafferSurvivor& cook = Make<BafferSurvivor>({0, 0, 0}, HeroType::COOK);
    // Medics and cooks are never picked, whatever class carries them.
    Make({0.5f, 0, 0}, HeroType::MEDIC);
    Make({0, 0, 0.8f}, HeroType::COOK);
    // The distances are chosen so that each rule matters: the medic at 0.5, the cook at 0.8 and
    // the buffed one at 1 are all nearer than the right choice at 2. The next candidate stands at
    // 3 and the last at 4.5, out of reach.
    SurvivorHuman& buffed = Make({-1, 0, 0});
    SurvivorHuman& nearest = Make({0, 0, -2});
    SurvivorHuman& second = Make({3, 0, 0});
    SurvivorHuman& outside = Make({0, 0, 4.5f});
    scene.Step();
    buffed.TakeBaf(2);

    // The first buff is due one bafDelay after the start; the extra 0.1 s absorbs the rounding to
    // frames.
    ASSERT_TRUE(scene.StepUntil([&] { return nearest.isBaffed; }, cook.bafDelay + 0.1));
    ASSERT_EQ(cook.targetMove.get(), &point.transform());
    EXPECT_EQ(cook.targetRotation.get(), &nearest.transform()) << "it faces the one it buffed";
    EXPECT_FALSE(second.isBaffed);
    // The turn back is scheduled half a second after the buff, so 0.6 s is just past it.
    scene.StepSeconds(0.6);
    EXPECT_EQ(cook.targetRotation.get(), cook.targetMove.get()) << "and turns back after half a second";

    // In this round the nearest one is still buffed, so the choice moves on to the one at 3. The
    // test needs rounds short enough for the four-second buffs, including the one given by hand at
    // the start, to last into the third round.
    ASSERT_TRUE(scene.StepUntil([&] { return second.isBaffed; }, cook.bafDelay + 0.1));
    // The next round finds everyone in reach buffed: it turns back at once, scheduling nothing.
    scene.StepSeconds(cook.bafDelay + 0.05);
    EXPECT_FALSE(outside.isBaffed) << "beyond its reach";
    EXPECT_EQ(cook.targetRotation.get(), cook.targetMove.get());
    EXPECT_FALSE(cook.IsInvoking(SurvivorHuman::kRotateForward));
}

TEST_F(Survivors, HealerHealsTheNearestHurtSurvivorUntilWhole) {
    HealerSurvivor& medic = Make<HealerSurvivor>({0, 0, 0}, HeroType::MEDIC);
    medic.healValue = 1;
    medic.healDelay = 0.5f;
    SurvivorHuman& whole = Make({0.5f, 0, 0});
    SurvivorHuman& scratched = Make({0, 0, 1.5f}, HeroType::AUTOMATIC, 100);
    SurvivorHuman& wounded = Make({2, 0, 0}, HeroType::AUTOMATIC, 100);
    SurvivorHuman& outside = Make({0, 0, -4.5f}, HeroType::AUTOMATIC, 100);
    scene.Step();
    EXPECT_TRUE(medic.isBaffed) << "a medic counts as buffed for good";
    // Health is lowered only after the first frame, so each survivor has started at its full 100
    // and counts as hurt from here on.
    scratched.countHealth = 99.5f;
    wounded.countHealth = 50;
    outside.countHealth = 10;

    // Just one round falls into 0.55 s. The one at 0.5 is nearer but whole, so the heal goes to
    // the one at 1.5: 99.5 + 1 = 100.5.
    scene.StepSeconds(0.55);
    EXPECT_FLOAT_EQ(scratched.countHealth, 100.5f) << "the nearest below full; the heal is not clamped";
    EXPECT_FLOAT_EQ(wounded.countHealth, 50);
    // Two more rounds, at 1.0 and 1.5 s, both go to the wounded one, as the scratched one is no
    // longer below full: 50 + 2 = 52.
    scene.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(wounded.countHealth, 52) << "then the next one, round after round";
    EXPECT_FLOAT_EQ(whole.countHealth, 100);
    EXPECT_FLOAT_EQ(outside.countHealth, 10);
    EXPECT_FLOAT_EQ(medic.countHealth, 100) << "never itself";
}

TEST_F(Survivors, SmgShotsSweepBackAndForthAcrossTheSpread) {
    GameObject& bullet = BulletTemplate("TestSmgBullet");
    SMGSurvivor& smg = Make<SMGSurvivor>({0, 0, 0}, HeroType::SMG, 100, &bullet);
    scene.Step();
    // The turn moves by 2 degrees before each shot, so the first one already leaves at 2 and not
    // at 0. At 8 and -8 the direction reverses, and each end is fired once per pass. The full
    // cycle takes 16 shots; these 14 include both reversals.
    const float expected[] = {2, 4, 6, 8, 6, 4, 2, 0, -2, -4, -6, -8, -6, -4};
    for (float turn : expected) {
        // No frame runs inside the loop, so earlier bullets stay where they are. The count must
        // grow by exactly one, and the test relies on the newest bullet being last in the list.
        const std::size_t before = engine::FindObjectsOfType<BaseBullet>().size();
        smg.AddBullet();
        const auto shots = engine::FindObjectsOfType<BaseBullet>();
        ASSERT_EQ(shots.size(), before + 1);
        const float yaw = engine::YawOf(shots.back()->transform().right());
        const float ahead = engine::YawOf(smg.bulletsSpawn->transform().right());
        // DeltaAngle gives the signed difference across the 360 degree wrap; plain subtraction
        // could report -8 as 352.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(ahead, yaw), turn, 1e-3f);
    }
}

TEST_F(Survivors, DoubleGunAlternatesItsMuzzles) {
    GameObject& bullet = BulletTemplate("TestPistolBullet");
    DoubleGunSurvivor& pistol = Make<DoubleGunSurvivor>({0, 0, 0}, HeroType::PISTOL, 100, &bullet);
    engine::ParticleSystem& first = *pistol.bulletsSpawn;
    // The second muzzle mirrors the first across the body, at x = -0.2 instead of 0.2, and has to
    // be set by hand because Make() supplies only one.
    pistol.bulletsSpawn2 = &Muzzle(pistol.animator->gameObject(), {-0.2f, 1.3f, 0.5f});
    engine::ParticleSystem& second = *pistol.bulletsSpawn2;
    scene.Step();
    for (int shot = 0; shot < 4; ++shot) {
        pistol.AddBullet();
        scene.StepSeconds(0.2);  // each flash is over before the next shot
    }
    EXPECT_EQ(first.playCount(), 2);
    EXPECT_EQ(second.playCount(), 2);
}

TEST_F(Survivors, ShooterKeepsItsTargetInSightUntilTheWindowEndsThenTakesTheNearest) {
    scene.Ground();
    scene.Wall({0, 0, 2.5f}, {3, 3, 0.5f});
    // The very large health keeps the zombies alive under fire, so a change of target can only
    // come from the search and not from a death.
    MakeZombie({.position = {0, 0, 4}, .health = 1e6f});  // nearest, but behind the wall
    ZombieHuman& open = MakeZombie({.position = {6, 0, 0}, .health = 1e6f});
    GameObject& bullet = BulletTemplate("TestRifleBullet");
    SoldierSurvivor& soldier = Make<SoldierSurvivor>({0, 0, 0}, HeroType::AUTOMATIC, 100, &bullet);
    soldier.heroDamage = 10;
    scene.Step(2);
    ASSERT_EQ(soldier.targetZombie.get(), &open.transform());
    // The time of the last full search starts the 1.5 s window. Confirming a target that is still
    // in sight must leave it alone, or the window would be pushed back for as long as the target
    // stays visible.
    const float found = soldier.lastFindTime;

    // A nearer zombie in the open is taken only once the 1.5 s window has passed.
    ZombieHuman& closer = MakeZombie({.position = {-3, 0, 0}, .health = 1e6f});
    // After 1.2 s the window is still open, so the zombie at 3 is passed over for the one at 6.
    // The further 0.6 s makes 1.8 s in all and takes the search past the window's end.
    scene.StepSeconds(1.2);
    EXPECT_EQ(soldier.targetZombie.get(), &open.transform());
    EXPECT_EQ(soldier.lastFindTime, found) << "only re-confirmed";
    // Near a million, neighbouring float values are 0.0625 apart, so hits of 10 still show in the
    // difference.
    EXPECT_GT(1e6f - open.countHealth, 0) << "it fired at its target";
    scene.StepSeconds(0.6);
    EXPECT_EQ(soldier.targetZombie.get(), &closer.transform());
}

// A full search from the origin: zombies in creation order, optional walls, and the index of the
// zombie that must become the target (-1: none).
struct SearchCase {
    const char* name;
    std::vector<Vector3> zombies;
    std::vector<std::pair<Vector3, Vector3>> walls;  // base and size
    int expected;
};

// GoogleTest finds this function through the namespace of SearchCase, so it has to stay in the
// same one. Without it a failing case would be printed as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second GoogleTest
// base class next to the one the fixture already has.
class ShooterSearch : public Survivors, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ShooterSearch, TakesTheNearestZombieARaySees) {
    const SearchCase& c = GetParam();
    scene.Ground();
    for (const auto& [base, size] : c.walls) scene.Wall(base, size);
    std::vector<engine::Transform*> zombies;
    // The list keeps the order of creation, which `expected` indexes and on which the tie cases
    // depend.
    for (Vector3 at : c.zombies) zombies.push_back(&MakeZombie({.position = at, .health = 1e6f}).transform());
    SoldierSurvivor& soldier = Make<SoldierSurvivor>({0, 0, 0});
    scene.Step();
    // The frame before may already have set a target. Clearing it forces a full search in place of
    // a confirmation of the old one.
    soldier.targetZombie = nullptr;
    soldier.FindTargetShoot();
    EXPECT_EQ(soldier.targetZombie.get(), c.expected < 0 ? nullptr : zombies[c.expected]) << c.name;
}

// A tie is decided by the order of the rays, since an equal distance does not replace what was
// found first. In the third tie case the ray towards the zombie at 8 meets the one at 5 in front
// of it, index 2, before the ray towards index 1 is cast. The names carry spaces, which GoogleTest
// does not allow in test names, so the tests are named by index.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShooterSearch,
    ::testing::Values(
        SearchCase{"nearest in the open", {{0, 0, 6}, {3, 0, 0}, {-5, 0, 0}}, {}, 1},
        SearchCase{"nearest behind a wall", {{0, 0, 4}, {6, 0, 0}}, {{{0, 0, 2.5f}, {3, 3, 0.5f}}}, 1},
        // The ray towards the far zombie meets the one standing in front, whoever is nearer.
        SearchCase{"the one in front is seen", {{0, 0, 8}, {0, 0, 5}}, {}, 1},
        SearchCase{"a tie keeps the first made", {{-4, 0, 0}, {4, 0, 0}}, {}, 0},
        SearchCase{"a tie keeps the first made, reversed", {{4, 0, 0}, {-4, 0, 0}, {0, 0, 7}}, {}, 0},
        // The first ray already meets the later-made one of the two equally near zombies.
        SearchCase{"a tie goes to the first ray that sees one", {{0, 0, 8}, {5, 0, 0}, {0, 0, 5}}, {}, 2},
        SearchCase{"a hidden nearest leaves the tie behind it",
                   {{0, 0, 3}, {0, 0, -6}, {6, 0, 0}},
                   {{{0, 0, 1.5f}, {3, 3, 0.5f}}},
                   1},
        SearchCase{"every one hidden", {{0, 0, 4}}, {{{0, 0, 2.5f}, {3, 3, 0.5f}}}, -1},
        SearchCase{"out of reach", {{0, 0, 11}}, {}, -1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return "Case" + std::to_string(info.index); });

// Crowds in many layouts, some behind walls, some in files behind one another, some at equal
// distances: the search must give what a ray towards every collider in the sphere gives, from an
// eye at the centre and from one above and aside it, rising and level.
class CrowdSearch : public Survivors, public ::testing::WithParamInterface<int> {};

TEST_P(CrowdSearch, GivesWhatARayPerColliderGives) {
    // The parameter seeds the layout, so a failing one can be run again on the same standard
    // library. The distributions may give other numbers on another library, which does no harm:
    // the two searches must agree on any layout.
    std::mt19937 random(static_cast<std::uint32_t>(GetParam()));
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    scene.Ground();
    for (int w = 0; w < 4; ++w)
        scene.Wall({uniform(-7, 7), 0, uniform(-7, 7)}, {uniform(0.5f, 4), 3, uniform(0.5f, 4)});
    for (int z = 0; z < 30; ++z) {
        // Every third one on a ring of radius 5, so ties between rays come up.
        const float angle = uniform(0, 2 * engine::Mathf::PI);
        // Distances run up to 11, past the search radius of 10, so that some zombies stand outside
        // the sphere or only reach into it.
        const float distance = z % 3 == 0 ? 5.0f : uniform(1.5f, 11);
        MakeZombie({.position = {std::cos(angle) * distance, 0, std::sin(angle) * distance}, .health = 1e6f});
    }
    scene.Step();

    const Vector3 centre{0, 0, 0};
    const float radius = 10;
    // The eyes differ in height and offset from the centre, and the last sight is given 6 where
    // the sphere has 10. A shortcut that takes the eye for the centre, or the ray's reach for the
    // sphere's radius, would give a different answer here.
    for (const SightRay& sight :
         {SightRay{{0, 1.2f, 0}, 1.0f, radius, engine::Physics::DefaultRaycastLayers},
          SightRay{{0.4f, 1.5f, -0.3f}, 0.0f, radius, engine::Physics::DefaultRaycastLayers},
          SightRay{{0, 0.5f, 0}, 0.0f, 6.0f, engine::Physics::DefaultRaycastLayers}}) {
        engine::Transform* expected = nullptr;
        float expectedDistance = 0;
        for (engine::Collider* zombie : engine::Physics::OverlapSphere(centre, radius, ZombieLayerMask())) {
            // What counts is the zombie the ray meets, which need not be the one it was aimed at.
            engine::Transform* seen = sight.ZombieTowards(zombie->transform().position());
            if (!seen) continue;
            // Distance is measured from the centre and not from the eye; for the second sight the
            // two orders can differ.
            const float distance = Vector3::Distance(seen->position(), centre);
            // Only a strictly smaller distance replaces the choice, so among equals the first in
            // the order of the overlap result stays. NearestZombie() has to break ties in the same
            // way, since the results are compared by identity.
            if (!expected || distance < expectedDistance) {
                expected = seen;
                expectedDistance = distance;
            }
        }
        EXPECT_EQ(sight.NearestZombie(centre, radius), expected)
            << "eye " << sight.eye.x << "," << sight.eye.y;
    }
}

// The end of the range is exclusive: the seeds are 0 to 39.
INSTANTIATE_TEST_SUITE_P(Layouts, CrowdSearch, ::testing::Range(0, 40));

// The nearest is behind a wall; a ray that passes over a small zombie and leaves the sphere sees a
// big one beyond it, nearer to the centre than the other big one whose capsule reaches in.
TEST_F(Survivors, ARayLeavingTheSphereMaySeeTheNearestZombie) {
    scene.Ground();
    // The wall fills x from 1.25 to 1.75 and hides the zombie at 3, which would otherwise win.
    scene.Wall({1.5f, 0, 0}, {0.5f, 3, 3});
    MakeZombie({.position = {3, 0, 0}, .health = 1e6f});
    MakeZombie({.position = {0, 0, 6}, .health = 1e6f, .scale = 0.3f});  // the ray passes over it
    // With radius 0.5 * 2 = 1 its capsule begins at 10.2, so the sphere of 10 does not contain it.
    // The one at -11.5 has radius 2 and reaches in to 9.5. By place, though, 11.2 is nearer than
    // 11.5, and only the ray aimed at the small zombie can find it.
    ZombieHuman& beyond = MakeZombie({.position = {0, 0, 11.2f}, .health = 1e6f, .scale = 2});
    MakeZombie({.position = {-11.5f, 0, 0}, .health = 1e6f, .scale = 4});
    scene.Step();
    // The eye stands one unit forward, so a ray of 10 gets to z = 11, far enough to meet the
    // capsule at 10.2.
    const SightRay sight{{0, 1.5f, 1}, 0.0f, 10, engine::Physics::DefaultRaycastLayers};
    EXPECT_EQ(sight.NearestZombie({0, 0, 0}, 10), &beyond.transform());
}

// A search that the census lets skip the physics must come to what the physics would: zombies whose
// colliders reach into the sphere from beyond it, one made this very frame, and one killed this frame
// (its colliders are there until the frame ends).
TEST_F(Survivors, TheCensusSkipsOnlySearchesThePhysicsWouldFindEmpty) {
    scene.Ground();
    SoldierSurvivor& soldier = Make<SoldierSurvivor>({0, 0, 0});
    scene.Step();
    ZombieCensus& census = *ZombieCensus::Get();
    // Each call drops the old target first, so that it searches afresh and does not merely
    // confirm.
    auto search = [&] {
        soldier.targetZombie = nullptr;
        soldier.FindTargetShoot();
        return soldier.targetZombie.get();
    };
    // Later counts are compared with this one, so the test does not depend on the census being
    // empty at the start.
    const std::size_t before = census.size();

    ZombieHuman& far = MakeZombie({.position = {0, 0, -14}, .health = 1e6f});
    scene.Step();
    EXPECT_EQ(search(), nullptr) << "out of reach";
    // A false answer is what allows the search to leave out the physics query. It must hold here,
    // with the only zombie 14 away.
    EXPECT_FALSE(census.MayReach(soldier.transform().position(), soldier.aimDistance));

    // Its place is 10.3 away, its capsule (radius 0.5) 9.8.
    ZombieHuman& edge = MakeZombie({.position = {10.3f, 0, 0}, .health = 1e6f});
    // No frame has run since the zombie was made, so the census has to know it from the moment of
    // creation, not from its next update.
    EXPECT_EQ(search(), &edge.transform()) << "made this frame, reaching in from beyond the sphere";
    Destroy(edge.gameObject());
    scene.Step();

    // The reach of a zombie grows with its scale: 11.5 - 2 = 9.5 lies inside the sphere of 10. A
    // fixed margin of 0.5 would give 11 and skip it wrongly.
    ZombieHuman& big = MakeZombie({.position = {11.5f, 0, 0}, .health = 1e6f, .scale = 4});  // radius 2
    scene.Step();
    EXPECT_EQ(search(), &big.transform()) << "a big one reaches farther";
    Destroy(big.gameObject());
    scene.Step();

    ZombieHuman& killed = MakeZombie({.position = {5, 0, 0}, .health = 10});
    scene.Step();
    killed.TakeDamage(100);
    EXPECT_EQ(search(), &killed.transform()) << "still in the physics until the frame ends";
    // The far zombie and the killed one. Dropping the dead one at once would let the search skip
    // colliders that the physics still reports.
    EXPECT_EQ(census.size(), before + 2);
    scene.Step();
    EXPECT_EQ(census.size(), before + 1) << "only the far one is left";
    EXPECT_EQ(search(), nullptr);
    (void)far;
}

TEST_F(Survivors, MinerThrowsAfterTheThrowAnimationStarts) {
    GameObject& bullet = BulletTemplate("TestMine");
    SoldierSurvivor& miner = Make<SoldierSurvivor>({0, 0, 0}, HeroType::MINER, 100, &bullet);
    // The long delay keeps a second throw out of the time observed, so the single bullet at the
    // end belongs to this one.
    miner.shootDelay = 5;
    MakeZombie({.position = {0, 0, 5}, .health = 1e6f});
    // A positive reload marks the moment the throw begins. At that point the animation has been
    // triggered but no bullet exists; it follows within the next 0.32 s.
    ASSERT_TRUE(scene.StepUntil([&] { return miner.reload > 0; }, 1.0));
    EXPECT_TRUE(miner.animator->LastRecord(SurvivorHuman::kThrowTrigger).has_value());
    EXPECT_TRUE(engine::FindObjectsOfType<BaseBullet>().empty());
    scene.StepSeconds(0.32);
    EXPECT_EQ(engine::FindObjectsOfType<BaseBullet>().size(), 1u);
}

TEST_F(Survivors, WalksWhileItOrItsMovePointMovesAndStandsOnceBothStandStill) {
    scene.Ground();
    GameObject& point = GameObject::Create("MovePoint");
    point.AddComponent<::Test>();
    point.transform().SetPosition({6, 0, 0});
    SurvivorHuman& s = Make({0, 0, 0});
    // Frozen rotation keeps the physics from tipping the capsule over while it is pushed along.
    s.gameObject().AddComponent<engine::Rigidbody>().SetConstraints(
        engine::RigidbodyConstraints::FreezeRotation);
    s.gameObject().AddComponent<engine::CapsuleCollider>().SetCenter({0, 1, 0});
    // The body is added after Make() has already switched the survivor on, so the reference has to
    // be set by hand.
    s.rigid = s.GetComponent<engine::Rigidbody>();
    scene.Step(3);
    // The test never assigns a move point: the survivor has found the one in the scene by itself.
    ASSERT_EQ(s.targetMove.get(), &point.transform());
    EXPECT_NEAR(s.rigid->velocity().magnitude(), s.moveForce, 0.2f) << "full speed while far";
    EXPECT_TRUE(s.isMoving);

    // Arriving does not mean reaching the exact spot. The survivor stops within 1.2 units of the
    // point, and then its speed has to be practically zero.
    ASSERT_TRUE(scene.StepUntil([&] { return !s.isMoving; }, 5.0));
    EXPECT_LT(engine::Vector3::Distance(s.transform().position(), point.transform().position()), 1.2f);
    EXPECT_LT(s.rigid->velocity().magnitude(), 1e-3f);

    struct Case {
        const char* what;
        float arena, ability;
    };
    for (const Case& c : {Case{"the speed booster", 1, 2}, Case{"four canisters carried", 0.64f, 1}}) {
        SCOPED_TRACE(c.what);
        // The multipliers are static and apply to all survivors, so they are put back to 1 after
        // the loop; otherwise later tests would walk at the wrong speed.
        SurvivorHuman::moveForceArenaMultiplier = c.arena;
        SurvivorHuman::moveForceAbilityMultiplier = c.ability;
        // The joystick held forward: the point runs ten units ahead of the survivor.
        const Vector3 from = s.transform().position();
        const float speed = s.moveForce * c.arena * c.ability;
        for (int frame = 0; frame < 90; ++frame) {
            // Moving the point along each frame keeps it out of reach, so the survivor neither
            // arrives nor slows down during the measurement.
            point.transform().SetPosition(s.transform().position() + Vector3{0, 0, 10});
            scene.Step();
        }
        EXPECT_TRUE(s.isMoving);
        EXPECT_NEAR(s.rigid->velocity().magnitude(), speed, 0.05f * speed);
        // Full speed would cover 1.5 times the speed in 1.5 s; the bound of 1.3 leaves 0.2 s worth
        // of distance for getting up to speed.
        EXPECT_GT(s.transform().position().z - from.z, speed * 1.3f) << "1.5 s at nearly full speed";
    }
    SurvivorHuman::moveForceArenaMultiplier = 1;
    SurvivorHuman::moveForceAbilityMultiplier = 1;
}

TEST_F(Survivors, AHeldStickSetsTheSquadOffAgainAfterItWasHeldUp) {
    // A squad of one carrying two canisters, the stick held west; a wall holds it up long enough for
    // both it and its move point (which leads the squad centre) to stand still, then goes.
    scene.Ground();
    // The wall spans x from -2 to -1 and is 6 wide in z, so the survivor can neither pass through
    // it nor slip round it while walking straight west.
    GameObject& wall = scene.Wall({-1.5f, 0, 0}, {1, 3, 6});
    SurvivorHuman::moveForceArenaMultiplier = 0.88f;
    SurvivorHuman& s = Make({0, 0, 0});
    s.gameObject().AddComponent<engine::Rigidbody>().SetConstraints(
        engine::RigidbodyConstraints::FreezeRotation);
    s.gameObject().AddComponent<engine::CapsuleCollider>().SetCenter({0, 1, 0});
    s.rigid = s.GetComponent<engine::Rigidbody>();
    auto& point = GameObject::Create("MovePoint").AddComponent<::Test>();
    // The point leads the squad centre, which for a squad of one is the survivor itself. While the
    // wall holds the survivor, the point comes to rest as well.
    point.cameraTarget = &s.transform();
    s.targetMove = &point.transform();
    engine::Input::SetAxis(engine::Input::kHorizontal, -1);

    scene.StepSeconds(1);
    // This is the state that could lock up: survivor and point both stand still, so neither sets
    // the other off. Once the wall is gone, only the held stick can start the walk again.
    ASSERT_FALSE(s.isMoving) << "held up by the wall";
    const float stoppedAt = s.transform().position().x;
    engine::Destroy(wall);
    scene.StepSeconds(1);
    EXPECT_LT(s.transform().position().x, stoppedAt - 2) << "walks west again, the stick still held";

    // Released, it gathers on its point and stands.
    engine::Input::SetAxis(engine::Input::kHorizontal, 0);
    EXPECT_TRUE(scene.StepUntil([&] { return !s.isMoving; }, 3.0));
    // The input and the multiplier are global state and have to be put back for the tests that
    // follow.
    engine::Input::Reset();
    SurvivorHuman::moveForceArenaMultiplier = 1;
}

TEST_F(Survivors, ShippedTemplatesMakeArmedSurvivorsOfTheirHeroKind) {
    struct Case {
        const char* name;
        HeroType hero;
        bool shoots;
    };
    const Case cases[] = {
        {"SurvivorAutomatic", HeroType::AUTOMATIC, true},
        {"SurvivorShotgun", HeroType::SHOTGUN, true},
        {"SurvivorMedic", HeroType::MEDIC, true},
        {"SurvivorSniper", HeroType::SNIPER, true},
        {"SurvivorCook", HeroType::COOK, false},
        {"SurvivorMiner", HeroType::MINER, true},
        {"SurvivorRpg", HeroType::RPG, true},
        {"SurvivorSmg", HeroType::SMG, true},
        {"SurvivorPistol", HeroType::PISTOL, true},
    };
    // The capture starts before the first template is used, so errors logged while copying are
    // caught along with those from the final frame.
    engine::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* original = engine::Templates::Get(c.name);
        ASSERT_NE(original, nullptr);
        // The copy is turned by 40 degrees so that the aim check compares the muzzle with the
        // body; a muzzle fixed to the world's forward axis would fail it.
        GameObject& copy = engine::Instantiate(*original, {0, 0, 0}, Quaternion::Euler(0, 40, 0));
        SurvivorHuman* s = copy.GetComponent<SurvivorHuman>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->heroType, c.hero);
        EXPECT_EQ(copy.layer(), engine::LayerMask::NameToLayer("Survivor"));
        EXPECT_TRUE(s->body && s->animator && s->healthBar && s->skinnedMeshRenderer);
        auto* shooter = dynamic_cast<SoldierSurvivor*>(s);
        // The medic counts as a shooter; only the cook has no weapon. Stopping here on a mismatch
        // keeps the checks below to templates meant to be armed.
        ASSERT_EQ(shooter != nullptr, c.shoots);
        if (shooter) {
            ASSERT_TRUE(shooter->bulletsSpawn && shooter->bulletTemplate);
            // The muzzle must belong to the copy. A reference still pointing into the template
            // would pass the null check above and yet fire from the wrong place.
            EXPECT_TRUE(shooter->bulletsSpawn->transform().IsChildOf(copy.transform()));
            const float aim = engine::YawOf(shooter->bulletsSpawn->transform().right());
            EXPECT_NEAR(engine::Mathf::DeltaAngle(aim, engine::YawOf(shooter->body->forward())), 0, 1e-3f)
                << "shots leave along the body's forward axis";
        }
        engine::Destroy(copy);
    }
    // The copies leave the scene when this frame ends, so errors from their removal are in the log
    // before it is read.
    scene.Step();
    for (const engine::LogLine& line : log.lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
