// The ordinary zombie: prey search and its tie rule, chase speed, the two-phase swing, waking, and
// what a death leaves behind and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "arena/ArenaManager.h"
#include "battle/CameraTarget.h"
#include "battle/ZombieHuman.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"
#include "services/SoundManager.h"
#include "tests/battle/ZombieFixture.h"

using namespace engine;

namespace {

// Each test places survivors and zombies by hand, steps the seeded scene so that the zombie's own
// ticks run, then reads its prey, agent, animator record or the controller's lists. Zombies take
// their prey from the survivors the fixture puts on the controller's list, so table-driven tests
// clear that list each round, and they destroy the round's zombie so that it can't act in the
// next. Unless a test asks for an agent the zombie stays where it was put, which keeps the
// distances in the tests exact.
class Zombies : public ZombieFixture {
protected:
    // Matches by name alone, so setting a bool to true and setting it to false both count, just as
    // an attack does.
    static int Count(const Animator& a, const std::string& name) {
        return static_cast<int>(std::count_if(a.record().begin(), a.record().end(),
                                              [&](const AnimatorRecordEntry& e) { return e.name == name; }));
    }
    // Steps until the zombie has searched again since `since`.
    void StepToNextSearch(const ZombieHuman& z, float since) {
        // Since `since` is a copy, a caller may pass the zombie's own lastFindTime as the
        // baseline. On a timeout the ASSERT leaves only this helper, and the calling test goes on
        // to its next line.
        ASSERT_TRUE(scene.StepUntil([&] { return z.lastFindTime > since; }, 3.0));
    }
};

TEST_F(Zombies, ANearerSurvivorTakesOverOnlyAtTheNextSearch) {
    SurvivorHuman& farther = MakeSurvivor({8, 0, 0});
    ZombieHuman& z = MakeZombie({});
    scene.Step(2);
    ASSERT_EQ(z.prey(), &farther.transform());
    const float firstSearch = z.lastFindTime;

    SurvivorHuman& nearer = MakeSurvivor({0, 0, 5});
    // Stops shortly before the next search is due, with the nearer survivor (5 units against 8)
    // already on the list for nearly the whole interval.
    ASSERT_TRUE(scene.StepUntil([&] { return Time::time() > firstSearch + 1.45f; }, 2.0));
    EXPECT_EQ(z.prey(), &farther.transform()) << "no switch between searches";

    StepToNextSearch(z, firstSearch);
    EXPECT_EQ(z.prey(), &nearer.transform());
    EXPECT_GT(z.lastFindTime - firstSearch, z.refindTargetTime);
    // A search can only run on a tick, so it comes slightly after the interval has passed; 0.03 s
    // is the allowance for that.
    EXPECT_LT(z.lastFindTime - firstSearch, z.refindTargetTime + 0.03f);
}

TEST_F(Zombies, OnATieTheCurrentPreyStays) {
    SurvivorHuman& first = MakeSurvivor({8, 0, 0});
    ZombieHuman& z = MakeZombie({});
    scene.Step(2);
    // All three survivors now stand exactly 8 units from the zombie at the origin, so distance
    // alone can't decide the search.
    MakeSurvivor({-8, 0, 0});
    MakeSurvivor({0, 0, -8});
    StepToNextSearch(z, z.lastFindTime);
    EXPECT_EQ(z.prey(), &first.transform());
}

TEST_F(Zombies, ALostPreyIsReplacedAtOnceAndNoPreyStopsTheZombie) {
    scene.Ground();
    SurvivorHuman& closest = MakeSurvivor({4, 0, 0});
    SurvivorHuman& other = MakeSurvivor({-9, 0, 0});
    ZombieHuman& z = MakeZombie({.agent = true});
    scene.Step(2);
    ASSERT_EQ(z.prey(), &closest.transform());

    // Two steps are far shorter than the search interval, so a change of prey this soon can only
    // come from the loss itself, not from the regular search.
    Destroy(closest.gameObject());
    scene.Step(2);
    EXPECT_EQ(z.prey(), &other.transform()) << "a destroyed prey counts as none: searched at once";
    EXPECT_TRUE(z.animator->GetBool("Run"));

    Destroy(other.gameObject());
    scene.Step(2);
    EXPECT_EQ(z.prey(), nullptr);
    EXPECT_TRUE(z.navAgent->isStopped);
    EXPECT_FALSE(z.animator->GetBool("Run"));
}

TEST_F(Zombies, TheRunBoolIsSetOnceAndAgainOnlyWhenItChangesOrTheControllerStartsAfresh) {
    scene.Ground();
    SurvivorHuman& prey = MakeSurvivor({4, 0, 0});
    ZombieHuman& z = MakeZombie({.agent = true});
    scene.Step(5);
    ASSERT_TRUE(z.animator->GetBool("Run"));
    EXPECT_EQ(Count(*z.animator, "Run"), 1) << "a tick that sets the same again sets nothing";

    // A controller given afresh starts every parameter at its default: the zombie notices.
    auto json =
        nlohmann::json::parse(R"({"parameters": [{"name": "Run", "type": "Bool"}], "states": ["Idle"]})");
    // The new controller knows only Run, which starts false. A zombie that relied on its own
    // memory of the last value it set would take Run for true and never set it again.
    z.animator->SetController(AnimatorController::FromJson(json, "Zombie", "test controller"));
    ASSERT_FALSE(z.animator->GetBool("Run"));
    scene.Step();
    EXPECT_TRUE(z.animator->GetBool("Run"));

    Destroy(prey.gameObject());
    scene.Step(2);
    EXPECT_FALSE(z.animator->GetBool("Run"));
}

TEST_F(Zombies, FarPreyMakesTheZombieRunFiveTimesAsFast) {
    struct Case {
        GameModes mode;
        float preyDistance;
        float speed;  // template speed 3
    };
    // GamePlay starts from the template speed: 3 x 5 = 15 for far prey, plain 3 for near prey.
    // Idle ignores the template and starts from 2, giving 10 and 2. The rows pin the switch only
    // to somewhere between 15 and 25 units.
    const Case cases[] = {
        {GameModes::GamePlay, 25, 15},
        {GameModes::GamePlay, 15, 3},
        {GameModes::Idle, 25, 10},
        {GameModes::Idle, 15, 2},
    };
    scene.Ground({}, {100, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << ", prey at " << c.preyDistance);
        game->currentGameMode = c.mode;
        // The last round's survivor is not destroyed, only dropped from the list, which is enough
        // to keep it from being chosen as prey.
        game->survivors.clear();
        MakeSurvivor({c.preyDistance, 0, 0});
        ZombieHuman& z = MakeZombie({.agent = true, .speed = 3});
        // Two steps let the zombie choose its prey and set its speed, but are too few for it to
        // walk across the switching distance.
        scene.Step(2);
        EXPECT_FLOAT_EQ(z.navAgent->speed, c.speed);
        Destroy(z.gameObject());
        scene.Step(1);
    }
}

TEST_F(Zombies, ABlowLandsOnlyOnPreyStillInReach) {
    struct Case {
        const char* what;
        float scale;
        float at;       // prey distance when the swing starts
        float movedTo;  // prey distance during the swing
        float health;   // prey health after the blow
    };
    // A blow reaches 0.5 x scale + 2 units and a swing starts up to 1 unit beyond that. At scale 1
    // this is 2.5 and 3.5, so prey at 2 is hit and prey that moves to 3 is missed. At scale 2 it
    // is 3 and 4, so prey at 2.8 is hit, while prey at 3.5 starts a swing that can't land once it
    // is at 6.
    const Case cases[] = {
        {"prey stays close", 1, 2.0f, 2.0f, 90},
        {"prey steps out of reach", 1, 2.0f, 3.0f, 100},
        {"a big zombie reaches farther", 2, 2.8f, 2.8f, 90},
        {"prey runs off", 2, 3.5f, 6.0f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->survivors.clear();
        SurvivorHuman& prey = MakeSurvivor({c.at, 0, 0});
        ZombieHuman& z = MakeZombie({.damage = 10});
        z.transform().SetLocalScale({c.scale, c.scale, c.scale});
        ASSERT_TRUE(scene.StepUntil([&] { return Count(*z.animator, "Attack") == 1; }, 0.1))
            << "the swing starts within reach + 1";
        EXPECT_FALSE(z.canDamage);
        // Moving the prey after the swing has begun shows that the distance is measured again when
        // the blow is due.
        prey.transform().SetPosition({c.movedTo, 0, 0});
        scene.StepSeconds(0.4);
        EXPECT_FLOAT_EQ(prey.countHealth, 100) << "nothing lands before 0.45 s";
        // The two waits, 0.4 s and then 0.1 s, lie on either side of the 0.45 s at which the blow
        // falls.
        scene.StepSeconds(0.1);
        EXPECT_FLOAT_EQ(prey.countHealth, c.health);
        const bool landed = c.health < 100;
        if (!landed) {
            // Prey at 3 units is out of reach but still inside the 3.5 at which a swing starts, so
            // a second attack must be on record by now. Prey at 6 is beyond the 4 units of a scale
            // 2 zombie, so no second swing is asked for.
            EXPECT_TRUE(c.movedTo >= 0.5f * c.scale + 3 || Count(*z.animator, "Attack") == 2)
                << "a missed swing re-arms at once and swings again at the next tick";
        } else {
            EXPECT_FALSE(z.canDamage) << "a landed blow rests for damageDelay";
            scene.StepSeconds(0.5);
            EXPECT_EQ(Count(*z.animator, "Attack"), 2);
        }
        Destroy(z.gameObject());
        Destroy(prey.gameObject());
        scene.Step(1);
    }
}

TEST_F(Zombies, AnInactiveZombieStandsUntilWokenAndWakesNearTheSquadInTheArena) {
    scene.Ground();
    MakeSurvivor({5, 0, 0});
    ZombieHuman& z = MakeZombie({.position = {0, 0, 0}, .agent = true, .active = false});
    scene.Step(30);
    EXPECT_EQ(z.prey(), nullptr);
    EXPECT_TRUE(z.navAgent->isStopped);
    EXPECT_FALSE(z.animator->enabled());

    // Waking must undo all three signs of sleep checked above: no prey, a stopped agent and a
    // disabled animator.
    z.ActivateMe();
    scene.Step(2);
    EXPECT_NE(z.prey(), nullptr);
    EXPECT_FALSE(z.navAgent->isStopped);
    EXPECT_TRUE(z.animator->enabled());

    game->currentGameMode = GameModes::Arena;
    game->survivors.clear();  // the squad centre then stays where it is put
    CameraTarget& centre = scene.Make<CameraTarget>("CameraTarget", {0, 0, 21});
    ZombieHuman& sleeper = MakeZombie({.position = {0, 0, 0}, .active = false});
    scene.Step(5);
    EXPECT_FALSE(sleeper.isActive) << "the squad centre is 21 units away";
    // The centre is disabled before it moves to 15 units, so distance no longer holds the sleeper
    // back and only the disabled state can. Enabling it below, with nothing else changed, then
    // wakes the zombie.
    centre.SetEnabled(false);
    centre.transform().SetPosition({0, 0, 15});
    scene.Step(5);
    EXPECT_FALSE(sleeper.isActive) << "a disabled squad centre wakes nobody";
    centre.SetEnabled(true);
    scene.Step(2);
    EXPECT_TRUE(sleeper.isActive);
}

TEST_F(Zombies, DeathReportsOnceAndLeavesTheModelAndABloodStain) {
    GameObject& blood = Templates::Create("TestBlood");
    // Height and tilt are set on the template because the stain keeps both and takes only x and z
    // from the zombie, ending at {3, 0.05, 4}.
    blood.transform().SetPositionAndRotation({0, 0.05f, 0}, Quaternion::Euler(90, 0, 0));
    game->zombieBloodTemplate = &blood;
    ZombieHuman& z = MakeZombie({.position = {3, 0, 4}, .health = 50, .power = 7});
    scene.Step(1);
    ASSERT_EQ(game->zombies.size(), 1u);
    // These references turn false once their object is destroyed, so the test can still ask about
    // the zombie and its model after they are gone.
    Ref<GameObject> zombie(z.gameObject());
    Ref<GameObject> model(z.animator->gameObject());

    // The result is the health left, not clamped at zero: 50 - 80 = -30. The second blow returns
    // the same -30 and must not add another 7 points.
    EXPECT_FLOAT_EQ(z.TakeDamage(80), -30);
    EXPECT_FLOAT_EQ(z.TakeDamage(80), -30) << "the dead take nothing";
    EXPECT_TRUE(game->zombies.empty());
    EXPECT_FLOAT_EQ(game->Points, 7) << "one report";
    // Any of three death animations may play. Death_3 is only the fallback here, so the check
    // below still has to find it on record.
    const auto death = z.animator->LastRecord("Death_1")   ? "Death_1"
                       : z.animator->LastRecord("Death_2") ? "Death_2"
                                                           : "Death_3";
    EXPECT_TRUE(z.animator->LastRecord(death).has_value());
    EXPECT_EQ(model->transform().parent(), nullptr) << "the model is detached";

    GameObject* stain = GameObject::Find("TestBlood");
    ASSERT_NE(stain, nullptr);
    EXPECT_EQ(stain->transform().position(), (Vector3{3, 0.05f, 4}));
    EXPECT_NEAR(Quaternion::Angle(stain->transform().rotation(), Quaternion::Euler(90, 0, 0)), 0, 0.01f);
    Ref<GameObject> stainRef(stain);

    scene.Step(1);
    EXPECT_FALSE(zombie) << "the zombie goes at once";
    EXPECT_TRUE(model);
    // Counted from the death, the checks fall at about 1.9 s (model still there), 3.1 s (model
    // gone, stain still there) and 3.8 s (stain gone).
    scene.StepSeconds(1.9);
    EXPECT_TRUE(model) << "the death animation plays for 2 to 3 s";
    scene.StepSeconds(1.2);
    EXPECT_FALSE(model);
    EXPECT_TRUE(stainRef);
    scene.StepSeconds(0.7);
    EXPECT_FALSE(stainRef) << "the stain lasts 3.7 s";
}

TEST_F(Zombies, AKilledZombieLandsNoPendingBlow) {
    SurvivorHuman& prey = MakeSurvivor({1, 0, 0});
    ZombieHuman& z = MakeZombie({.damage = 10});
    scene.Step(2);
    ASSERT_FALSE(z.canDamage);
    z.TakeDamage(1000);
    // No step has run since the death, so the zombie object still exists and can be called. The
    // prey is 1 unit away, well within reach, which leaves the zombie's death as the only reason
    // for the blow to fail.
    z.TryDamageSurvivor();  // as if its blow were due in the frame it died
    EXPECT_FLOAT_EQ(prey.countHealth, 100);
}

TEST_F(Zombies, SetUpAddsTheControllersHitEffectAndTheRareGlow) {
    GameObject& hit = Templates::Create("TestHitFx");
    hit.AddComponent<ParticleSystem>();
    GameObject& glow = Templates::Create("TestGlow");
    game->zombieHitFxTemplate = &hit;
    game->rareGlowTemplate = &glow;
    ZombieHuman& plain = MakeZombie({});
    ZombieHuman& flag = MakeZombie({});
    // The type is changed after MakeZombie has woken the zombie, which works because the glow is
    // chosen no earlier than the first step.
    flag.zombieType = ZombieType::FLAG;
    scene.Step(1);

    ASSERT_NE(plain.takeDamageFx.get(), nullptr);
    EXPECT_EQ(plain.takeDamageFx->transform().parent(), &plain.animator->transform()) << "under the model";
    EXPECT_EQ(plain.transform().Find("TestGlow"), nullptr);
    EXPECT_NE(flag.transform().Find("TestGlow"), nullptr) << "rare zombies glow";
}

TEST_F(Zombies, OnlyIdleKillsPayCoinsScaledByTheMultiplierAndTheArenaBonus) {
    struct Case {
        GameModes mode;
        int multiplier;
        int arena;  // 0: the first arena, no bonus
        double coins;
    };
    // An idle kill pays power x 0.45 x multiplier x arena bonus. With power 10 the first three
    // rows give 4.5, 13.5 and 18; arena 2 doubles the pay. The other modes pay nothing, even with
    // a multiplier and a bonus set.
    const Case cases[] = {
        {GameModes::Idle, 1, 0, 10 * 0.45},
        {GameModes::Idle, 3, 0, 10 * 0.45 * 3},
        {GameModes::Idle, 2, 2, 10 * 0.45 * 2 * 2},
        {GameModes::GamePlay, 3, 2, 0},
        {GameModes::Arena, 3, 2, 0},
    };
    DataLoader& loader = StartData();
    GameObject& arenaObject = GameObject::Create("Arena");
    arenaObject.SetActive(false);
    ArenaManager& arena = arenaObject.AddComponent<ArenaManager>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", multiplier "
                                        << c.multiplier << ", arena " << c.arena);
        game->currentGameMode = c.mode;
        loader.moneyMultiplier = c.multiplier;
        arena.currentArena = c.arena;
        arenaObject.SetActive(true);
        // The arena object stays active after the first round, so the bonus has to be worked out
        // by hand whenever currentArena changes.
        arena.CalculateCurrentArenaBonus();
        ZombieHuman& z = MakeZombie({.power = 10});
        scene.Step(2);
        // Money carries over from round to round, so only the difference counts. It is read
        // straight after the blow, as the coins are paid within TakeDamage.
        const double before = DataLoader::playerData.money;
        z.TakeDamage(1000);
        EXPECT_NEAR(DataLoader::playerData.money - before, c.coins, 1e-4);
        scene.Step(1);
    }
}

TEST_F(Zombies, RoarsOnlyWithoutPreyOrWithPreyNearAndNeverWhenMuted) {
    struct Case {
        const char* what;
        std::optional<float> prey;
        bool muted;
        bool roars;
    };
    const Case cases[] = {
        {"no prey", std::nullopt, false, true},
        {"prey near", 10.0f, false, true},
        {"prey far", 25.0f, false, false},
        {"sound muted", 10.0f, true, false},
    };
    SoundManager& sound = GameObject::Create("Sound").AddComponent<SoundManager>();
    sound.soundVolume = 0.7f;
    const AudioClip roar = AudioClips::CreateSilent("test_roar", 0.2f);
    NullAudioBackend* audio = Audio::nullBackend();
    ASSERT_NE(audio, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->survivors.clear();
        sound.soundIsMuted = c.muted;
        if (c.prey) MakeSurvivor({*c.prey, 0, 0});
        // Without an agent the zombie never closes in, so the prey distance holds for the whole 40
        // s and prey at 10 units never comes within swinging range.
        ZombieHuman& z = MakeZombie({.position = {0, 0, 0}});
        z.roarSounds = {roar};
        // The backend's count runs on across rounds, hence the difference.
        const int before = audio->PlayCount("test_roar");
        scene.StepSeconds(40);
        const int roars = audio->PlayCount("test_roar") - before;
        if (c.roars) {
            // A wait of 2 to 6 s, then an even chance: about five in 40 s.
            EXPECT_GE(roars, 2);
            // The most there can be: 40 s of the shortest wait, 2 s, with every chance won.
            EXPECT_LE(roars, 20);
            const PlayRecord& last = audio->history().back();
            EXPECT_EQ(last.position, z.transform().position()) << "a positional one-shot";
            EXPECT_FLOAT_EQ(last.volume, 0.7f);
        } else {
            EXPECT_EQ(roars, 0);
        }
        // A zombie left alive would go on roaring and be counted in the next round.
        Destroy(z.gameObject());
        scene.Step(1);
    }
}

}  // namespace
