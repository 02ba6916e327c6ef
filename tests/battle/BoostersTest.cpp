// Battle boosters, the kill streak and the air strike: stock and cooldowns of the booster buttons,
// kill-all sparing bosses, the streak's threshold, gap and quiet time, the blast's damage by distance
// and the bounded lives of markers and capsules.
#include <climits>

#include "battle/AbilityButton.h"
#include "battle/BombManager.h"
#include "battle/Capsule.h"
#include "battle/DropPlace.h"
#include "battle/MoneyCoinSpawn.h"
#include "battle/SurvivorHuman.h"
#include "battle/UIStreak.h"
#include "engine/Button.h"
#include "engine/Collider.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Rigidbody.h"
#include "engine/Text.h"
#include "tests/battle/WavesFixture.h"

namespace {

using engine::Vector3;

engine::GameObject& Child(engine::GameObject& parent, std::string name) {
    engine::GameObject& made = engine::GameObject::Create(std::move(name));
    made.transform().SetParent(&parent.transform(), false);
    return made;
}

// Every test starts in play, with the booster tutorial done and both stocked boosters at zero, so
// a test sets the stock it needs before it makes its button.
class Boosters : public WavesFixture {
protected:
    Boosters() {
        engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
        SetStock(BoosterType::KillAll, 0);
        SetStock(BoosterType::NewSurvivor, 0);
        game->Go();
    }
    // The multiplier is static and the speed test ends in mid-boost at 1.5, so it is put back for
    // the tests that follow.
    ~Boosters() override { SurvivorHuman::moveForceAbilityMultiplier = 1.0f; }

    // Only entries already in the player data are changed. A type with no entry is not added.
    static void SetStock(BoosterType type, int count) {
        for (BoostersData& entry : DataLoader::playerData.boosters)
            if (entry.type == type) entry.count = count;
    }
    int Stock(BoosterType type) const { return loader->GetBoostersCount(type); }

    // A booster button as the HUD has it: the button, its count and the bar inside its own frame.
    AbilityButton& MakeButton(BoosterType type) {
        engine::GameObject& object = engine::GameObject::Create("Booster");
        // Inactive until the type, bar and count text are assigned, so the button wakes with
        // everything in place.
        object.SetActive(false);
        object.AddComponent<engine::Button>();
        auto& made = object.AddComponent<AbilityButton>();
        made.abilityType = type;
        engine::GameObject& frame = Child(object, "Frame");
        // The frame starts hidden, so BarShown can turn true only when the button shows it.
        frame.SetActive(false);
        made.filledImage = &Child(frame, "Bar").AddComponent<engine::Image>();
        made.countText = &Child(object, "Count").AddComponent<engine::Text>();
        object.SetActive(true);
        made.Reset();
        return made;
    }
    // The bar is shown and hidden through its parent frame, so the frame's own flag is the one to
    // read.
    static bool BarShown(const AbilityButton& b) {
        return b.filledImage->transform().parent()->gameObject().activeSelf();
    }
    static bool Interactive(const AbilityButton& b) { return b.button->interactable; }

    // Current and full health are set together, so the zombie starts unhurt at the given value.
    ZombieHuman& LiveZombie(const char* tag, float health = 50) {
        ZombieHuman& z = Bystander();
        z.gameObject().tag = tag;
        z.countHealth = z.maxCountHealth = health;
        return z;
    }
};

TEST_F(Boosters, SpeedBoosterNeedsNoStockAndIsBackAfterItsCooldown) {
    AbilityButton& speed = MakeButton(BoosterType::IncSpeed);
    ASSERT_TRUE(speed.IsReady());
    speed.button->Press();
    EXPECT_FLOAT_EQ(SurvivorHuman::moveForceAbilityMultiplier, 1.5f);
    EXPECT_FALSE(Interactive(speed));
    EXPECT_TRUE(BarShown(speed));
    // Two times are in play from the press at 0 s: the boost has ended by 5.1 s, and the button is
    // ready again by 10.1 s.
    Seconds(5.1);
    EXPECT_FLOAT_EQ(SurvivorHuman::moveForceAbilityMultiplier, 1.0f) << "for workTime only";
    Seconds(5);
    EXPECT_TRUE(Interactive(speed));
    EXPECT_FALSE(BarShown(speed));
    EXPECT_FLOAT_EQ(speed.filledImage->fillAmount(), 1.0f);
    speed.button->Press();
    EXPECT_FLOAT_EQ(SurvivorHuman::moveForceAbilityMultiplier, 1.5f) << "again, with no stock at all";
}

TEST_F(Boosters, KillAllTakesOneFromStockSparesBossesAndTheLastLeavesTheButtonOff) {
    SetStock(BoosterType::KillAll, 2);
    AbilityButton& killAll = MakeButton(BoosterType::KillAll);
    EXPECT_EQ(killAll.countText->text, "2");
    ZombieHuman& plain = LiveZombie("Zombie");
    ZombieHuman& boss = LiveZombie("ZombieBoss", 500);
    Frames(1);

    killAll.button->Press();
    // Read straight after the press, before another frame runs. A killed zombie is destroyed at
    // the end of its frame, so `plain` must not be touched after the waits below.
    EXPECT_LE(plain.countHealth, 0);
    EXPECT_FLOAT_EQ(boss.countHealth, 500) << "bosses are spared";
    EXPECT_EQ(Stock(BoosterType::KillAll), 1);
    EXPECT_EQ(killAll.countText->text, "1");
    EXPECT_TRUE(BarShown(killAll));
    killAll.button->Press();  // cooling down: the press does not get through
    EXPECT_EQ(Stock(BoosterType::KillAll), 1);
    Seconds(10.1);
    ASSERT_TRUE(Interactive(killAll));

    killAll.button->Press();  // the last one
    EXPECT_EQ(Stock(BoosterType::KillAll), 0);
    EXPECT_FALSE(Interactive(killAll));
    EXPECT_FALSE(BarShown(killAll)) << "no cooldown for a button that stays off";
    // Longer than the 10.1 s that was enough after the first press, so a button that was merely
    // cooling down would be back by now.
    Seconds(11);
    EXPECT_FALSE(Interactive(killAll));

    // DoIt goes past the button's interactable flag, so here the empty stock alone has to stop the
    // booster.
    killAll.DoIt();  // fired anyway, with nothing left: nothing happens and nothing is owed
    EXPECT_EQ(Stock(BoosterType::KillAll), 0);
    EXPECT_FLOAT_EQ(boss.countHealth, 500);
}

TEST_F(Boosters, PressesCountOnlyInPlayAfterTheBoosterTutorial) {
    SetStock(BoosterType::NewSurvivor, 3);
    AbilityButton& parachute = MakeButton(BoosterType::NewSurvivor);
    int fired = 0;
    // `fired` is static and shared by the booster buttons, and the handler writes to a local by
    // reference, so this connection must not outlive the test.
    const engine::Connection counting = AbilityButton::fired.Connect([&](BoosterType) { ++fired; });

    engine::PlayerPrefs::DeleteKey(StaticConstants::AbilityTutorialCompleted);
    parachute.DoIt();
    // The key is put back first, so the second refusal can come only from the match being over.
    engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
    game->GameOver(false);  // play is over
    parachute.DoIt();
    EXPECT_EQ(Stock(BoosterType::NewSurvivor), 3);
    EXPECT_EQ(fired, 0);

    game->Go();
    parachute.DoIt();
    EXPECT_EQ(Stock(BoosterType::NewSurvivor), 2);
    EXPECT_EQ(fired, 1);
}

// --- the kill streak ------------------------------------------------------------------------------

class Streak : public WavesFixture {
protected:
    UIStreak& MakeStreak() {
        engine::GameObject& object = engine::GameObject::Create("Streak");
        object.SetActive(false);
        auto& made = object.AddComponent<UIStreak>();
        // One threshold of three kills, at most a second between kills, and twenty seconds of
        // quiet after an announcement. The timings in the tests below are built on these numbers.
        made.streakCount = {3};
        made.streakDelay = 1;
        made.delayBetweenShow = 20;
        made.streakKeys = {LanguageKeysEnum::Killing_Spree, LanguageKeysEnum::Brutal};
        made.text = &Child(object, "Text").AddComponent<engine::Text>();
        object.SetActive(true);
        connection = UIStreak::announced.Connect([this](const std::string& text) { shown.push_back(text); });
        return made;
    }
    // `n` kills, `gap` seconds apart.
    void Kills(UIStreak& streak, int n, double gap) {
        for (int i = 0; i < n; ++i) {
            streak.IncreaseStreak();
            // There is no wait after the last kill, so the caller's next pause starts from that
            // kill. A run of n kills takes (n - 1) * gap seconds.
            if (i + 1 < n) Seconds(gap);
        }
    }
    std::vector<std::string> shown;
    engine::Connection connection;
};

TEST_F(Streak, NeedsItsKillsInQuickSuccessionAndThenKeepsQuiet) {
    UIStreak& streak = MakeStreak();
    EXPECT_FALSE(streak.text->gameObject().activeSelf()) << "the announcement starts hidden";

    // 1.2 s is over the allowed second, so each kill begins a new count and the third leaves it at
    // 1, not 3.
    Kills(streak, 3, 1.2);  // each kill too late for the last: the count starts again every time
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(streak.currentStreak, 1);

    // The pause lets the leftover count of 1 lapse. Without it the next run would reach three a
    // kill early and end with a count of 1 instead of 0.
    Seconds(2);
    Kills(streak, 3, 0.5);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(streak.currentStreak, 0);
    Frames(2);
    EXPECT_TRUE(streak.text->gameObject().activeSelf());

    // The quiet time: kills still count, but nothing is announced until it is over.
    Seconds(1);
    Kills(streak, 6, 0.5);
    EXPECT_EQ(shown.size(), 1u);
    // Twice the threshold and still silent: the count is neither spent nor reset while the quiet
    // time lasts.
    EXPECT_EQ(streak.currentStreak, 6);
    // Half-second pauses keep the run of six alive. The next kill makes seven, and the one after
    // ResetDelay is announced at once because the count is already past three.
    Seconds(0.5);
    streak.IncreaseStreak();
    Seconds(0.5);
    streak.ResetDelay();  // as the 20 s silence ends
    streak.IncreaseStreak();
    EXPECT_EQ(shown.size(), 2u) << "the first kill after the silence announces at once";

    streak.ResetStreak();
    EXPECT_EQ(streak.currentStreak, 0);
}

TEST_F(Streak, SecondAnnouncementWaitsForTheQuietTime) {
    UIStreak& streak = MakeStreak();
    Kills(streak, 3, 0.2);
    ASSERT_EQ(shown.size(), 1u);
    Seconds(0.5);
    // Counted from the announcement, these kills fall from 0.5 s to 19.5 s. The last two come at
    // about 20 s and 20.5 s, so at least one is past the quiet time, with the count far above
    // three.
    Kills(streak, 39, 0.5);  // a kill every half second for 19 s
    EXPECT_EQ(shown.size(), 1u);
    Seconds(0.5);
    Kills(streak, 2, 0.5);  // past 20 s
    EXPECT_EQ(shown.size(), 2u);
}

// --- the air strike -------------------------------------------------------------------------------

TEST(BlastDamage, ByDistanceAndFiniteAtTheCentre) {
    struct Case {
        float health, distance;
        int damage;
    };
    // The damage is health * 4 / distance, so at 4 units it equals the full health: 100 at 2 gives
    // 200, and 30 at 3 gives 40. Distance 0 is treated as 0.01, hence 100 * 4 / 0.01 = 40000. For
    // 1e9 the result would be 4e11, so it stops at 2147483520, the largest float that still fits
    // in an int.
    const Case cases[] = {
        {100, 2, 200},
        {100, 8, 50},
        {100, 4, 100},
        {30, 3, 40},
        {100, 0, 40000},        // at the very centre: as at the nearest distance
        {1e9f, 0, 2147483520},  // saturates instead of overflowing
        {100, std::numeric_limits<float>::infinity(), 0},
        {0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " at " << c.distance);
        EXPECT_EQ(DropPlace::BlastDamage(c.health, c.distance), c.damage);
    }
}

// Markers come from the same template the game registers, and the tests supply only the
// surroundings: ground for a capsule to land on, or a wall that leaves a marker no room.
class AirStrike : public WavesFixture {
protected:
    DropPlace& Marker(Vector3 at) {
        engine::GameObject& object = engine::Instantiate(*engine::Templates::Get("pickups/DropPlace"), at,
                                                         engine::Quaternion::identity());
        return *object.GetComponent<DropPlace>();
    }
    static void Wall(Vector3 at, Vector3 size) {
        engine::GameObject& wall = engine::GameObject::Create("Wall");
        wall.tag = "Obstacle";
        wall.transform().SetPosition(at);
        wall.AddComponent<engine::BoxCollider>().SetSize(size);
    }
    static void Ground() {
        engine::GameObject& ground = engine::GameObject::Create("Ground");
        ground.tag = "Ground";
        // The box is one unit thick, so its centre at -0.5 puts the top surface at height 0.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
    }
};

TEST_F(AirStrike, CapsuleBlastsTheZombiesRoundItsMarker) {
    Ground();
    ZombieHuman& near = Bystander();
    // At 2 units a blast does 100 * 4 / 2 = 200, enough to kill. At 5.5 units it does about 72, so
    // the far zombie is hurt but lives.
    near.transform().SetPosition({2, 0, 0});
    ZombieHuman& far = Bystander();
    far.transform().SetPosition({5.5f, 0, 0});
    for (ZombieHuman* z : {&near, &far}) {
        z->gameObject().SetLayer(engine::LayerMask::NameToLayer("Zombie"));
        z->gameObject().AddComponent<engine::CapsuleCollider>();
        z->countHealth = z->maxCountHealth = 100;
    }
    // A killed zombie is destroyed at the end of its frame: both are watched through Refs.
    const engine::Ref<ZombieHuman> nearRef(near), farRef(far);
    Marker({0, 0, 0});
    Seconds(3);
    EXPECT_FALSE(nearRef) << "killed within 4 units";
    // An assertion rather than an expectation, because the next lines read through farRef.
    ASSERT_TRUE(farRef) << "hurt outside 4 units, not killed";
    EXPECT_GT(farRef->countHealth, 0);
    EXPECT_LT(farRef->countHealth, 100);
    Seconds(2);
    EXPECT_EQ(engine::FindObjectOfType<DropPlace>(), nullptr) << "the marker goes after its blast";
    EXPECT_EQ(engine::FindObjectOfType<Capsule>(), nullptr);
}

TEST_F(AirStrike, MarkerWithoutAFreeSpotAndCapsuleWithoutAMarkerBothGo) {
    // The wall reaches 30 units from the marker on each side along the ground.
    Wall({0, 0, 0}, {60, 4, 60});  // no free spot anywhere near
    Marker({0, 0, 0});
    Seconds(0.5 + 5 + 0.5);
    EXPECT_EQ(engine::FindObjectOfType<DropPlace>(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Capsule>(), nullptr) << "no capsule was called down";

    // Well outside the wall, and this test lays no ground, so the capsule has nothing to hit and
    // only its limited life can remove it.
    engine::Instantiate(*engine::Templates::Get("pickups/Capsule"), {100, 50, 100},
                        engine::Quaternion::identity());
    Frames(1);
    // Confirms that the capsule exists first. Otherwise the check after kLife would also pass if
    // none had been made.
    ASSERT_NE(engine::FindObjectOfType<Capsule>(), nullptr);
    Seconds(Capsule::kLife + 0.1);
    EXPECT_EQ(engine::FindObjectOfType<Capsule>(), nullptr) << "a capsule that meets nothing still goes";
}

TEST_F(AirStrike, BombardmentDropsAVolleyEveryTwoSecondsForTenSeconds) {
    engine::GameObject& object = engine::GameObject::Create("BombManager");
    object.SetActive(false);
    auto& bombs = object.AddComponent<BombManager>();
    // This plain marker replaces the real drop place. It has no blast that would remove it, so the
    // markers pile up and their number is the total dropped so far.
    engine::GameObject& marker = engine::Templates::Create("test/Marker");
    marker.AddComponent<MoneyCoinSpawn>();  // anything to count the markers by
    bombs.dropPlace = &marker;
    bombs.cameraTarget = centre;
    // With both limits at one, each volley drops a single marker and the marker count equals the
    // number of volleys.
    bombs.minCountBombs = bombs.maxCountBombs = 1;
    engine::GameObject& banner = engine::GameObject::Create("Warning");
    bombs.bombardmentWarningUI = &banner;
    object.SetActive(true);
    const auto markers = [] { return static_cast<int>(engine::FindObjectsOfType<MoneyCoinSpawn>().size()); };
    bombs.StartGame();
    Frames(1);
    EXPECT_FALSE(banner.activeSelf());
    // The first volley is due 20 s after StartGame: nothing at about 19.9 s, one marker at about
    // 20.1 s. Twelve seconds later all six volleys, from 20 s to 30 s, have fallen.
    Seconds(19.9);
    EXPECT_EQ(markers(), 0);
    Seconds(0.2);
    EXPECT_EQ(markers(), 1);
    EXPECT_TRUE(banner.activeSelf());
    Seconds(12);
    EXPECT_EQ(markers(), 6) << "volleys at 0, 2, 4, 6, 8 and 10 s";
    // Far longer than the two-second spacing and the first 20 s wait, so a second bombardment on
    // the same timing would show up in the count.
    Seconds(30);
    EXPECT_EQ(markers(), 6) << "once per match";
    EXPECT_FALSE(banner.activeSelf());
}

}  // namespace
