// Reinforcements and pickups: the cage draw and where cages fall, opening a cage, the parachute's
// bounded descent, coins and the money box with the daily rule.
#include <cmath>
#include <limits>

#include "battle/MoneyBox.h"
#include "battle/MoneyBoxManager.h"
#include "battle/MoneyBoxSpawn.h"
#include "battle/MoneyCoin.h"
#include "battle/MoneyCoinManager.h"
#include "battle/MoneyCoinSpawn.h"
#include "battle/NewSurvivor.h"
#include "battle/Parashute.h"
#include "battle/SpawnManager.h"
#include "battle/SurvivorHuman.h"
#include "battle/SurvivorSpawn.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/Rigidbody.h"
#include "tests/battle/WavesFixture.h"
#include "tests/data/QuietGui.h"

namespace {

using engine::Vector3;

// Builds cage scenes from parts a test combines: cage templates registered by name, markers placed
// in the world, and a manager that is filled in before it is switched on. Tests then drive the
// manager by hand and read the outcome from shared state, namely the cages in the scene, the
// game's newSurvivorsLeft and the loader's pickedSurvivors. They step a frame after creating or
// destroying things, so that the next check sees a settled scene.
class Reinforcements : public WavesFixture {
protected:
    // The reinforcement manager with the shipped cage templates of `kinds`, each of weight 1 unless
    // `weights` says otherwise, and no later drops.
    SpawnManager& MakeSpawns(std::vector<HeroType> kinds, std::vector<int> weights = {}) {
        engine::GameObject& object = engine::GameObject::Create("SpawnManager");
        // The object stays inactive until all fields are filled, so whatever the component does on
        // activation already sees its templates, weights and squad centre.
        object.SetActive(false);
        SpawnManager& made = object.AddComponent<SpawnManager>();
        // survivors and chances run in parallel: the weight at index i belongs to the cage
        // template at index i, so both lists must keep the same order and length.
        for (HeroType kind : kinds) made.survivors.emplace_back(&CageTemplate(kind));
        // Only an empty list means equal weights: three kinds then get {1, 1, 1}. A list such as
        // {0, 0, 0} isn't empty and goes through unchanged, which the cage draw test needs for its
        // case without any weight.
        made.chances = weights.empty() ? std::vector<int>(kinds.size(), 1) : weights;
        made.cameraTarget = centre;
        made.dropDelay = 0;
        made.parashuteTemplate = engine::Templates::Get("pickups/Parachute");
        object.SetActive(true);
        return made;
    }

    // A cage of that kind as the shipped ones are made: a trigger round the cage and its survivor.
    static NewSurvivor& CageTemplate(HeroType kind) {
        const std::string name = "test/Cage" + EnumName(kind);
        // A kind whose template is already registered gets the same one back, so building a
        // manager again and again, as the tests with cases do, doesn't register the name twice.
        if (engine::GameObject* made = engine::Templates::Get(name))
            return *made->GetComponent<NewSurvivor>();
        engine::GameObject& t = engine::Templates::Create(name);
        t.SetLayer(engine::Physics::kIgnoreRaycastLayer);
        auto& box = t.AddComponent<engine::BoxCollider>();
        box.SetTrigger(true);
        box.SetSize({3, 2, 5.5f});
        // With this size and centre the box reaches from -1.5 to 1.5 in x, from 0 to 2 in y and
        // from -4 to 1.5 in z. A survivor one unit in front of the cage, at z = -1, is therefore
        // inside it.
        box.SetCenter({0, 1, -1.25f});
        auto& cage = t.AddComponent<NewSurvivor>();
        cage.heroType = kind;
        return cage;
    }

    // The defaults make a marker that is usable from the start, in world 1 at level 1; a test
    // passes other numbers to have the marker refused.
    static SurvivorSpawn& CageMarker(Vector3 at, int worldNumber = 1, int openAtLevel = 1) {
        engine::GameObject& object = engine::GameObject::Create("Cage marker");
        object.transform().SetPosition(at);
        auto& point = object.AddComponent<SurvivorSpawn>();
        point.worldNumber = worldNumber;
        point.openAtLevel = openAtLevel;
        return point;
    }

    // This changes the shared player data, so it lasts beyond the manager that uses it. A kind
    // with no entry in heroData is left as it is, without an error.
    static void Open(HeroType kind) {
        for (HeroData& hero : DataLoader::playerData.heroData)
            if (hero.heroType == kind) hero.isOpened = true;
    }

    // Templates aren't part of this list: tests compare its size directly with the number of cages
    // dropped.
    static std::vector<NewSurvivor*> Cages() { return engine::FindObjectsOfType<NewSurvivor>(); }

    // A live survivor of the squad at `at`, as the start squad has it.
    SurvivorHuman& Survivor(Vector3 at) {
        engine::GameObject& made = engine::Instantiate(*loader->GetSurvivorTemplate(HeroType::AUTOMATIC), at,
                                                       engine::Quaternion::identity());
        return *made.GetComponent<SurvivorHuman>();
    }

    // The counters are indexed by the value of the hero type, and this reads the AUTOMATIC one
    // only. A test that frees another kind has to look at that kind's own entry.
    int Freed() const { return loader->pickedSurvivors[static_cast<std::size_t>(HeroType::AUTOMATIC)]; }
};

// --- the cage draw and where cages fall -------------------------------------------------------------

TEST_F(Reinforcements, CageDrawTakesOnlyOpenedWeightedHeroesAndEndsWhenThereIsNone) {
    struct Case {
        const char* name;
        std::vector<int> weights;  // AUTOMATIC, SHOTGUN, SNIPER
        bool openShotgun;
        std::optional<HeroType> only;  // the one kind every draw gives; none: no draw at all
    };
    // With weights {0, 5, 5} and only AUTOMATIC opened, the usable weights add up to 0 and nothing
    // can be drawn; opening the shotgun makes 5 of them usable, all its own. In the last case the
    // closed sniper outweighs AUTOMATIC by 50 to 1, so fifty AUTOMATIC draws in a row can hardly
    // happen unless closed heroes are left out.
    const Case cases[] = {
        {"the opened hero has no weight", {0, 5, 5}, false, std::nullopt},
        {"every weight is zero", {0, 0, 0}, true, std::nullopt},
        {"only the opened shotgun is weighted", {0, 5, 5}, true, HeroType::SHOTGUN},
        {"the sniper is weighted but closed", {1, 0, 50}, false, HeroType::AUTOMATIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh save comes before Initialize, so that a shotgun opened by one case isn't still
        // open in the next.
        DataLoader::playerData = SaveData{};
        loader->Initialize();
        if (c.openShotgun) Open(HeroType::SHOTGUN);
        SpawnManager& spawns =
            MakeSpawns({HeroType::AUTOMATIC, HeroType::SHOTGUN, HeroType::SNIPER}, c.weights);
        // Cleared after the set-up, so the error looked for below can only come from the draws.
        log.Clear();
        for (int i = 0; i < 50; ++i) {
            // The cage template and the bare kind are drawn through two separate calls, and both
            // must follow the same rule: null and no value when nothing can be drawn, the expected
            // kind otherwise.
            const NewSurvivor* cage = spawns.GetNewSurvivor();
            const std::optional<HeroType> kind = spawns.GetRandomSurvivorType();
            if (!c.only) {
                EXPECT_EQ(cage, nullptr);
                EXPECT_FALSE(kind);
                continue;
            }
            ASSERT_NE(cage, nullptr);
            EXPECT_EQ(cage->heroType, *c.only);
            EXPECT_EQ(kind, c.only);
        }
        // The error must be there exactly when no draw was possible: in the first two cases and
        // not in the last two.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "no opened hero"), !c.only);
        // The old manager has to be gone before the next pass creates its own.
        engine::Destroy(spawns.gameObject());
        Frames(1);
    }
}

TEST_F(Reinforcements, CagesFallOnlyOnFreeMarkersBeyondTwentyUnits) {
    // Each of the three refused markers breaks one rule and keeps the other two, so a cage on one
    // of them would show which check failed. The fourth, at 25 units, keeps them all.
    SpawnManager& spawns = MakeSpawns({HeroType::AUTOMATIC});
    CageMarker({12, 0, 0});        // too near the squad centre
    CageMarker({30, 0, 0}, 2);     // another world's map
    CageMarker({0, 0, 30}, 1, 5);  // opens at level 5
    SurvivorSpawn& far = CageMarker({25, 0, 0});
    Frames(1);

    spawns.OneMoreDrop();
    Frames(1);
    ASSERT_EQ(Cages().size(), 1u);
    EXPECT_TRUE(far.newSurvivor);
    // The counter follows cages that have fallen and are still closed.
    EXPECT_EQ(game->newSurvivorsLeft, 1);

    log.Clear();
    spawns.OneMoreDrop();  // the one usable marker still holds its cage
    Frames(1);
    EXPECT_EQ(Cages().size(), 1u);
    EXPECT_EQ(game->newSurvivorsLeft, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, SpawnManager::kNoCagePlace));

    NewSurvivor& cage = *Cages()[0];
    // The survivor is fetched before Open, because opening destroys the cage it would be read
    // from.
    SurvivorHuman* freed = cage.survivor.get();
    cage.Open();
    engine::Destroy(freed->gameObject());  // off it goes, or it would open the next cage at once
    Frames(1);
    spawns.OneMoreDrop();  // free again once its cage is opened
    Frames(1);
    EXPECT_EQ(Cages().size(), 1u);
}

TEST_F(Reinforcements, StartBatchByWorldAndLevelThenOneMoreEveryDropDelay) {
    SpawnManager& spawns = MakeSpawns({HeroType::AUTOMATIC});
    // The markers stand at x = 30, 35 and so on up to 55, all beyond twenty units. At most five
    // cages stand at once in this test, so a free marker is left and a missing drop can't be
    // blamed on lack of room.
    for (int i = 0; i < 6; ++i) CageMarker({30.0f + 5 * i, 0, 0});
    Frames(1);
    // The outer list has one row per world, world 1 first, and a row is read by level, which is
    // why its entry 0 plays no part here.
    spawns.countRecumbentSurvivorsByLevel = {CRSB{{0, 2}}};  // level 1 reads 2; later levels the last

    spawns.StartGame();  // dropDelay 0: the batch only
    Seconds(30);
    EXPECT_EQ(Cages().size(), 2u);

    for (NewSurvivor* cage : Cages()) engine::Destroy(cage->gameObject());
    // These cages were destroyed and not opened, so the counter is put back by hand.
    game->newSurvivorsLeft = 0;
    loader->SetPlayerLevel(4);  // past the table's end: its last entry
    spawns.dropDelay = 20;
    spawns.StartGame();
    Frames(1);
    EXPECT_EQ(Cages().size(), 2u);
    // Half a second past the first delay of 20 and well before the second at 40, so exactly one
    // cage joins the batch: 2 + 1 = 3.
    Seconds(20.5);
    EXPECT_EQ(Cages().size(), 3u);
    spawns.StopIt();
    // The wait runs past the 40-second mark, where the next cage would have fallen if StopIt had
    // left the timer going.
    Seconds(25);
    EXPECT_EQ(Cages().size(), 3u);

    // A full squad gets no later cages: the start batch only, until cages are opened.
    spawns.maxSquadForDrops = game->newSurvivorsLeft;
    // Three closed cages stand at this moment, so the limit is 3. The batch of two doesn't ask
    // about it and brings the number to 5.
    spawns.StartGame();  // the batch still falls
    Frames(1);
    EXPECT_EQ(Cages().size(), 5u);
    // Forty-five seconds hold two drop delays of 20, so the limit has to keep back a cage twice.
    Seconds(45);
    EXPECT_EQ(Cages().size(), 5u);
    spawns.StopIt();

    // Later drops of one match stop at their limit.
    for (NewSurvivor* cage : Cages()) engine::Destroy(cage->gameObject());
    game->newSurvivorsLeft = 0;
    Frames(1);
    spawns.maxSquadForDrops = 0;
    spawns.maxLaterDrops = 1;
    // A batch of zero means that the one cage counted below must be a later drop.
    spawns.countRecumbentSurvivorsByLevel = {CRSB{{0, 0}}};
    spawns.StartGame();
    // Delays end at 20, 40 and 60 seconds; only the first may bring a cage, since maxLaterDrops is
    // 1. With maxSquadForDrops at 0 the squad limit doesn't hold that one back.
    Seconds(65);
    EXPECT_EQ(Cages().size(), 1u);
    spawns.StopIt();

    game->currentWorldNumber = 3;  // no row for this world: no batch, and a line
    log.Clear();
    spawns.dropDelay = 0;
    spawns.StartGame();
    Frames(1);
    // The cage from the previous part still stands, so a count of 1 means the batch added nothing.
    EXPECT_EQ(Cages().size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no start cages for world 3"));
}

// --- a cage ---------------------------------------------------------------------------------------

TEST_F(Reinforcements, CageOpensOnceForTheSquadAndNotForItsOwnSurvivor) {
    SpawnManager& spawns = MakeSpawns({HeroType::AUTOMATIC});
    CageMarker({40, 0, 0});
    Frames(1);
    spawns.OneMoreDrop();
    Frames(2);
    ASSERT_EQ(Cages().size(), 1u);
    NewSurvivor& cage = *Cages()[0];
    SurvivorHuman* caged = cage.survivor.get();
    ASSERT_NE(caged, nullptr);
    // The survivor exists inside the cage from the start, but with its component disabled, and it
    // must not be counted in the squad until the cage opens.
    EXPECT_FALSE(caged->enabled());
    EXPECT_TRUE(game->survivors.empty()) << "a caged survivor is not in the squad";

    // Its own survivor touching the cage frees nothing.
    cage.OnTriggerEnter(*cage.survivorCollider);
    EXPECT_FALSE(cage.complete);

    // A survivor of the squad walks in: the cage opens, once.
    SurvivorHuman& rescuer = Survivor({40, 0, -1});
    // Opening destroys the cage, so it is looked at through a Ref: gone, or at least opened.
    const engine::Ref<NewSurvivor> opened(cage);
    // No handler is called here: the rescuer stands at z = -1, inside the trigger box, and the
    // physics steps must report the contact.
    Frames(3);
    EXPECT_TRUE(!opened || opened->complete);
    Frames(2);
    EXPECT_TRUE(Cages().empty());
    EXPECT_EQ(Freed(), 1);
    EXPECT_EQ(game->newSurvivorsLeft, 0);
    // The two are the rescuer and the survivor that was in the cage.
    ASSERT_EQ(game->survivors.size(), 2u) << "the freed survivor joined the squad";
    // The survivor outlives its cage, so the pointer taken earlier still holds. It has to come out
    // complete: component on, collider on, and a body that physics moves again.
    EXPECT_TRUE(caged->enabled());
    EXPECT_TRUE(caged->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(caged->GetComponent<engine::Rigidbody>()->isKinematic());
    (void)rescuer;
}

TEST_F(Reinforcements, CageTouchedTwiceInOneStepPaysOnce) {
    SpawnManager& spawns = MakeSpawns({HeroType::AUTOMATIC});
    CageMarker({40, 0, 0});
    Frames(1);
    spawns.OneMoreDrop();
    Frames(2);
    NewSurvivor& cage = *Cages()[0];
    // Both stand hundreds of units away, so physics reports no contact with the cage and the two
    // direct calls below are the only touches.
    SurvivorHuman& a = Survivor({500, 0, 0});
    SurvivorHuman& b = Survivor({510, 0, 0});
    Frames(1);
    // No frame passes between the two touches, so the cage is still there for the second one and
    // must refuse it. Paying twice would give a Freed() of 2 and take newSurvivorsLeft from 1 down
    // to -1.
    cage.OnTriggerEnter(*a.GetComponent<engine::Collider>());
    cage.OnTriggerEnter(*b.GetComponent<engine::Collider>());
    Frames(2);
    EXPECT_EQ(Freed(), 1);
    EXPECT_EQ(game->newSurvivorsLeft, 0);
}

// --- the parachute --------------------------------------------------------------------------------

TEST_F(Reinforcements, ParachuteAlwaysLandsInBoundedTimeAndBringsItsSurvivor) {
    struct Case {
        const char* name;
        float platform;   // height of the ground under the squad; 0: the plain ground
        Vector3 runaway;  // squad centre velocity during the descent
    };
    const Case cases[] = {
        {"squad standing on flat ground", 0, {}},
        {"squad on raised ground", 14.9f, {}},
        {"squad running away", 0, {9, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject& ground = engine::GameObject::Create("Ground");
        // The box is one unit high, so its centre lies half a unit below the wanted surface: for
        // 14.9 it is at 14.4 and the top comes out at 14.9.
        ground.transform().SetPosition({0, c.platform - 0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
        SpawnManager& spawns = MakeSpawns({HeroType::AUTOMATIC});
        Frames(1);
        centre->SetPosition({0, c.platform, 0});
        spawns.OneMoreParashute();
        Frames(1);
        Parashute* parachute = engine::FindObjectOfType<Parashute>();
        ASSERT_NE(parachute, nullptr);
        EXPECT_TRUE(parachute->IsDescending());
        EXPECT_TRUE(game->survivors.empty());
        double t = 0;
        // The 30-second cap only keeps the loop from running forever if the parachute never lands;
        // the limit that counts is checked after it.
        while (engine::FindObjectOfType<Parashute>() && t < 30) {
            // Velocity times frame time keeps the squad running at nine units a second in the last
            // case, whatever the frame length.
            centre->SetPosition(centre->position() + c.runaway * static_cast<float>(kFrame));
            Frames(1);
            t += kFrame;
        }
        // The extra 0.1 second allows for time being counted in whole frames.
        EXPECT_LE(t, Parashute::kMaxDescent + 0.1);
        // The survivor gets thirty frames to come to rest before its height is compared.
        Frames(30);
        ASSERT_EQ(game->survivors.size(), 1u);
        EXPECT_NEAR(game->survivors[0]->transform().position().y, c.platform, 0.1f) << "landed on the ground";
        engine::Destroy(game->survivors[0]->gameObject());
        // The list is emptied by hand, because the next case again expects an empty squad while
        // its parachute is in the air.
        game->survivors.clear();
        engine::Destroy(spawns.gameObject());
        engine::Destroy(ground);
        Frames(1);
    }
}

TEST_F(Reinforcements, GameOverWaitsOnlyForAParachuteStillComingDown) {
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
    SpawnManager& spawns = MakeSpawns({HeroType::AUTOMATIC});
    game->Go();
    // The repeating game-time call serves as the sign of a running match: it is scheduled while
    // the match goes on and no longer once the game is over.
    const auto running = [&] { return game->IsInvoking(GameManager::kIncreaseGameTime); };
    // One point more than the current health kills with a single hit.
    const auto kill = [&](SurvivorHuman& s) { s.TakeDamage(s.countHealth + 1); };

    SurvivorHuman& first = Survivor({30, 0, 0});
    Frames(1);
    // The parachute has to be in the air before the last survivor dies, or there would be nothing
    // for the game over to wait for.
    spawns.OneMoreParashute();
    Frames(1);
    kill(first);
    Frames(1);
    EXPECT_TRUE(running()) << "a survivor is on the way down";
    // This is the longest a descent may take, so the parachute has landed by the end of it.
    Seconds(Parashute::kMaxDescent);
    ASSERT_EQ(game->survivors.size(), 1u) << "it landed and joined";
    kill(*game->survivors[0]);
    Frames(1);
    EXPECT_FALSE(running()) << "a landed parachute holds nothing open";

    // An inactive parachute brings no one either.
    game->Go();
    SurvivorHuman& second = Survivor({30, 0, 0});
    Frames(1);
    spawns.OneMoreParashute();
    Frames(1);
    // It is switched off in mid-air, so it never landed; being inactive alone must stop it from
    // holding the match open.
    engine::FindObjectOfType<Parashute>()->gameObject().SetActive(false);
    kill(second);
    Frames(1);
    EXPECT_FALSE(running());
    // The search after the reset asks for inactive objects too. Without that argument the
    // parachute switched off above would be overlooked, and the check would pass even if it were
    // still there.
    game->Reset();
    Frames(1);
    EXPECT_TRUE(engine::FindObjectsOfType<Parashute>(true).empty()) << "a reset clears the sky";

    // A parachute that finds nobody to carry ends the match it was holding open.
    game->Go();
    SurvivorHuman& third = Survivor({30, 0, 0});
    Frames(1);
    // The only kind gets weight 0, so the parachute is dropped but has no survivor to draw.
    spawns.chances = {0};
    spawns.OneMoreParashute();
    // The loop runs over a copy, since a death may change the squad list. The third survivor is
    // left out, so that the last death happens at a known point.
    for (const auto& ref : std::vector(game->survivors))  // the third and the squad the reset placed
        if (ref && ref.get() != &third) kill(*ref);
    kill(third);
    // Checked before any frame passes: the parachute still counts at the moment of the last death,
    // and only the frames after it show that nobody is coming.
    EXPECT_TRUE(running());
    Frames(2);
    EXPECT_FALSE(running());
}

// --- coins and the money box ----------------------------------------------------------------------

TEST(CoinValue, GrowsByLevelInSinglePrecisionWithHalvesToEven) {
    struct Case {
        int level, multiplier;
        double value;
    };
    // The numbers fit a growth of 1.35 a level: 30 * 1.35 = 40.5 goes to the even 40, and the next
    // level's 54.675 goes to 55. The 81 shows that the multiplier comes in before rounding, as
    // twice the rounded 40 would be 80.
    const Case cases[] = {{1, 1, 30}, {2, 1, 40}, {3, 1, 55}, {1, 2, 60}, {2, 2, 81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(MoneyCoinManager::CoinValue(c.level, 30, c.multiplier), c.value);
    }
}

class Pickups : public Reinforcements {
protected:
    // The gui reference is static and outlives the test, while the menu it may point to belongs to
    // the test's scene.
    ~Pickups() override { DataLoader::gui.Reset(); }
    MoneyCoinManager& MakeCoins(std::vector<int> countByLevel) {
        engine::GameObject& object = engine::GameObject::Create("MoneyCoinManager");
        object.SetActive(false);
        auto& made = object.AddComponent<MoneyCoinManager>();
        made.moneyCoinTemplate = engine::Templates::Get("pickups/MoneyCoin");
        // One row, for world 1, read by level: {0, 10} asks for ten coins at level 1.
        made.countCoinsByLevel = {CCBL{std::move(countByLevel)}};
        object.SetActive(true);
        return made;
    }
    MoneyBoxManager& MakeBoxes() {
        engine::GameObject& object = engine::GameObject::Create("MoneyBoxManager");
        object.SetActive(false);
        auto& made = object.AddComponent<MoneyBoxManager>();
        made.moneyBoxTemplate = engine::Templates::Get("pickups/MoneyBox");
        object.SetActive(true);
        return made;
    }
    // Works for any marker type that has worldNumber and openAtLevel, so coin and box markers
    // share it.
    template <class Marker>
    static Marker& Place(Vector3 at, int worldNumber = 1, int openAtLevel = 1) {
        engine::GameObject& object = engine::GameObject::Create("Marker");
        object.transform().SetPosition(at);
        auto& point = object.AddComponent<Marker>();
        point.worldNumber = worldNumber;
        point.openAtLevel = openAtLevel;
        return point;
    }
    static void TrustedNow(DateTime now) {
        TimeManager::currentTime = now;
        // The date counts only together with this flag; the daily box is refused as long as it
        // hasn't been set.
        TimeManager::gotDateTime = true;
    }
};

TEST_F(Pickups, EveryOpenMarkerGetsAtMostOneCoinAndACoinPaysOnce) {
    MoneyCoinManager& coins = MakeCoins({0, 10});
    for (int i = 0; i < 3; ++i) Place<MoneyCoinSpawn>({10.0f * i, 0, 40});
    Place<MoneyCoinSpawn>({50, 0, 40}, 2);  // another world
    Frames(1);
    coins.StartGame();
    Frames(1);
    const auto placed = engine::FindObjectsOfType<MoneyCoin>();
    ASSERT_EQ(placed.size(), 3u) << "three open markers for ten coins";
    // Each pair is compared once. The markers are ten units apart, so two coins within one unit of
    // each other would mean that a marker was used twice.
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_GT(Vector3::Distance(placed[i]->transform().position(), placed[j]->transform().position()),
                      1);
    EXPECT_EQ(coins.coinMoney, 30);

    loader->moneyMultiplier = 2;  // counts again at the pickup
    MoneyCoin& coin = *placed[0];
    SurvivorHuman& picker = Survivor({500, 0, 0});
    Frames(1);
    // The second touch comes before the coin can disappear and must pay nothing. One payment is 30
    // * 2 = 60; two would make 120.
    coin.OnTriggerEnter(*picker.GetComponent<engine::Collider>());
    coin.OnTriggerEnter(*picker.GetComponent<engine::Collider>());
    Frames(1);
    EXPECT_DOUBLE_EQ(loader->inGameMoneyCounter, 60);
    EXPECT_EQ(coins.pickedCoins, 1);
    EXPECT_EQ(engine::FindObjectsOfType<MoneyCoin>().size(), 2u);

    // Coins nobody picked up are cleared away when the match ends.
    coins.EndGame();
    Frames(1);
    EXPECT_TRUE(engine::FindObjectsOfType<MoneyCoin>().empty());
}

TEST_F(Pickups, WithoutAnOpenMarkerNoCoinAndNoBox) {
    MoneyCoinManager& coins = MakeCoins({0, 5});
    MoneyBoxManager& boxes = MakeBoxes();
    // Both markers open at level 9, far above the player's level, so each manager has markers in
    // the scene but none it may use.
    Place<MoneyCoinSpawn>({0, 0, 40}, 1, 9);
    Place<MoneyBoxSpawn>({0, 0, 45}, 1, 9);
    Frames(1);
    coins.StartGame();
    boxes.StartGame();
    Frames(1);
    EXPECT_TRUE(engine::FindObjectsOfType<MoneyCoin>().empty());
    EXPECT_TRUE(engine::FindObjectsOfType<MoneyBox>().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, MoneyCoinManager::kNoCoinPlace));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, MoneyBoxManager::kNoBoxPlace));
}

TEST_F(Pickups, BigCoinPaysTenCoins) {
    // The big coin is priced from the coin value, 30 at level 1, so the test needs a coin manager
    // beside the box manager: 10 * 30 = 300.
    MoneyCoinManager& coins = MakeCoins({0, 1});
    MoneyBoxManager& boxes = MakeBoxes();
    Place<MoneyCoinSpawn>({0, 0, 40});
    Place<MoneyBoxSpawn>({0, 0, 45});
    Frames(1);
    coins.StartGame();
    boxes.StartGame();  // no trusted date: never the daily box
    Frames(1);
    MoneyBox* box = engine::FindObjectOfType<MoneyBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isBigCoin);
    box->PickUp();
    // A second pick-up in the same frame must change neither the money, which would otherwise
    // reach 600, nor the count of boxes.
    box->PickUp();
    Frames(1);
    EXPECT_DOUBLE_EQ(loader->inGameMoneyCounter, 300);
    EXPECT_EQ(boxes.pickedBoxes, 1);
}

TEST_F(Pickups, DailyBoxAtMostOncePerCalendarDay) {
    MoneyBoxManager& boxes = MakeBoxes();
    Place<MoneyBoxSpawn>({0, 0, 45});
    engine::GameObject& menuObject = engine::GameObject::Create("Menu");
    QuietGui& menu = menuObject.AddComponent<QuietGui>();
    menu.secretAnimator = &menuObject.AddComponent<engine::Animator>();
    // The widget starts out open, so that finding it closed below proves a change.
    menu.secretAnimator->SetBool(GameGui::kSecretOpened, true);
    DataLoader::gui = &menu;
    Frames(1);
    EXPECT_FALSE(boxes.CanSpawnBox()) << "without a trusted date";
    EXPECT_FALSE(menu.secretAnimator->GetBool(GameGui::kSecretOpened)) << "the secret widget closes";

    // Starting at eight leaves room for both sides of midnight. Fifteen hours later it is 23:00
    // and the box is refused; seventeen hours later it is 01:00 and it is allowed, so the rule
    // goes by the date and not by 24 hours having passed.
    const DateTime morning = DateTime::FromParts(2026, 12, 24, 8, 0, 0, DateTimeKind::Local);
    TrustedNow(morning);
    EXPECT_TRUE(boxes.CanSpawnBox());
    // The daily box pays into the saved money, unlike the big coin, which adds to the match's
    // counter. The amount is left open; it only has to be more than before.
    const double before = DataLoader::playerData.money;
    boxes.StartGame();
    Frames(1);
    MoneyBox* box = engine::FindObjectOfType<MoneyBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isBigCoin) << "today's box is the daily one";
    box->PickUp();
    Frames(1);
    EXPECT_GT(DataLoader::playerData.money, before);

    TrustedNow(morning.AddSeconds(15 * 3600));  // 23:00 the same day
    log.Clear();
    EXPECT_FALSE(boxes.CanSpawnBox());
    EXPECT_TRUE(log.Contains(MoneyBoxManager::kAlreadyGot));
    // A refused daily box doesn't leave the marker empty: the match gets a big coin there instead.
    boxes.StartGame();
    Frames(1);
    ASSERT_NE(engine::FindObjectOfType<MoneyBox>(), nullptr);
    EXPECT_TRUE(engine::FindObjectOfType<MoneyBox>()->isBigCoin);

    TrustedNow(morning.AddSeconds(17 * 3600));  // 01:00 the next day
    EXPECT_TRUE(boxes.CanSpawnBox());

    engine::PlayerPrefs::SetString(StaticConstants::MoneyBoxKey, "yesterday");  // a damaged day
    // A stored day that can't be read counts as no box taken, so damaged data doesn't lock the
    // player out.
    EXPECT_TRUE(boxes.CanSpawnBox());

    // secretShown is brought up to date only by this call, so it is repeated after the tutorial
    // flag changes the answer of CanSpawnBox.
    boxes.UpdateSecret();
    EXPECT_TRUE(boxes.secretShown);
    game->isTutorialNow = true;
    EXPECT_FALSE(boxes.CanSpawnBox());
    boxes.UpdateSecret();
    EXPECT_FALSE(boxes.secretShown);
}

}  // namespace
