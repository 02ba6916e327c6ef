// The player economy on the data holder: coins, levels, heroes, boosters, the
// money multiplier, the daily money box and the level gates of the scenery.
#include <fstream>
#include <nlohmann/json.hpp>

#include "battle/ClosedWall.h"
#include "battle/FloatingText.h"
#include "battle/HidingObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "flow/GameManager.h"
#include "menu/GUI.h"
#include "screens/HeroInfo.h"
#include "services/AnalyticsManager.h"
#include "tests/data/DataFixture.h"

namespace {

// Many tests change the static DataLoader::playerData and then compare it with StoredRecord(). A
// difference between the two shows that a call changed the record in memory without saving it.
class EconomyTest : public DataFixture {
protected:
    // A holder over the shipped content, then a fresh record with these thresholds.
    DataLoader& Loader(std::vector<double> thresholds = {0, 100, 300}) {
        // The thresholds are replaced after start-up, which would otherwise fill them from the
        // shipped table. The default means level 1 from 0, level 2 from 100 and level 3 from 300.
        DataLoader& loader = MakeLoader();
        loader.levelExperience = std::move(thresholds);
        return loader;
    }

    // Relies on heroData being in enum order and complete, with no range check. The reference is
    // no longer valid once the list is resized.
    HeroData& Hero(HeroType type) { return DataLoader::playerData.heroData[static_cast<std::size_t>(type)]; }

    // Analytics events written to the data directory so far.
    std::vector<nlohmann::json> Events() {
        // One JSON object per line. A file that doesn't exist gives an empty list, and a line that
        // isn't valid JSON throws.
        std::vector<nlohmann::json> out;
        std::ifstream in(dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    void StartAnalytics() {
        // The frame lets the component start before events are sent, so call this ahead of the
        // actions whose events are read.
        engine::GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
        Frames(1);
    }

    static constexpr std::int64_t kHour = TimeSpan::TicksPerHour;
    // Deliberately not midnight, so that a stored date without time can be told from the full
    // moment.
    const DateTime now = DateTime::FromParts(2026, 12, 22, 15, 30, 0);
};

TEST_F(EconomyTest, PlayerLevelFollowsTheThresholds) {
    DataLoader& loader = Loader();
    // A threshold counts as reached when it is met exactly: 99.9 is level 1 and 100 is level 2.
    // Beyond the last threshold the level stays at 3.
    for (const auto& [experience, level] :
         {std::pair{0.0, 1}, {99.9, 1}, {100.0, 2}, {299.0, 2}, {300.0, 3}, {10000.0, 3}}) {
        DataLoader::playerData.experience = experience;
        EXPECT_EQ(loader.GetCurrentPlayerLevel(), level) << experience;
    }
    loader.levelExperience.clear();
    EXPECT_EQ(loader.GetCurrentPlayerLevel(), 1);
}

TEST_F(EconomyTest, SetPlayerLevelTakesTheThresholdAndSaves) {
    DataLoader& loader = Loader();
    // Level n takes entry n - 1, so level 2 sets the experience to 100.
    loader.SetPlayerLevel(2);
    EXPECT_EQ(DataLoader::playerData.experience, 100);
    EXPECT_EQ(StoredRecord().experience, 100);
    EXPECT_EQ(loader.GetCurrentPlayerLevel(), 2);

    engine::LogCapture log;
    loader.SetPlayerLevel(9);  // beyond the table: the last level, with an error line
    EXPECT_EQ(DataLoader::playerData.experience, 300);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SetPlayerLevel(9)"));
}

TEST_F(EconomyTest, ChargeBeyondTheCoinsHeldIsRefused) {
    DataLoader& loader = Loader();
    // 50 is more than the 40 held, so the call returns false and leaves the balance untouched,
    // although saving was asked for.
    DataLoader::playerData.money = 40;
    EXPECT_FALSE(loader.RefreshMoney(-50, true));
    EXPECT_EQ(DataLoader::playerData.money, 40);
    EXPECT_EQ(StoredRecord().money, 0);  // nothing was saved

    // Spending exactly what is held is allowed and leaves 0. The second argument decides whether
    // the change is saved.
    DataLoader::playerData.money = 50;
    EXPECT_TRUE(loader.RefreshMoney(-50, false));
    EXPECT_EQ(DataLoader::playerData.money, 0);
    EXPECT_TRUE(loader.RefreshMoney(125.5, true));
    EXPECT_EQ(StoredRecord().money, 125.5);
}

TEST_F(EconomyTest, HeroDamageAndPowerComeFromTheCurrentLevel) {
    DataLoader& loader = Loader();
    Survivors& medic = loader.survivors[static_cast<std::size_t>(HeroType::MEDIC)];
    // Index 2 is level 3. The values are damage 33.5, cost 900 and power 125; power is returned
    // divided by 10, hence 12.5, and damage as it stands.
    medic.levels[2] = SurvivorLevels{33.5f, 900, 125.0f};
    Hero(HeroType::MEDIC).currentLevel = 3;
    EXPECT_EQ(loader.GetHeroPower(HeroType::MEDIC), 12.5f);
    EXPECT_EQ(loader.GetHeroDamage(HeroType::MEDIC), 33.5f);

    // A level outside the table (a damaged record) counts as the nearest one, with a warning.
    engine::LogCapture log;
    // One above the 150 levels, so entry 149 is used; level 0 below falls back to entry 0.
    Hero(HeroType::MEDIC).currentLevel = 151;
    EXPECT_EQ(loader.GetHeroPower(HeroType::MEDIC), medic.levels[149].power / 10);
    Hero(HeroType::MEDIC).currentLevel = 0;
    EXPECT_EQ(loader.GetHeroPower(HeroType::MEDIC), medic.levels[0].power / 10);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Hero MEDIC is at level 151"));
    // A kind the record lacks has neither.
    DataLoader::playerData.heroData.pop_back();
    EXPECT_EQ(loader.GetHeroDamage(HeroType::PISTOL), 0.0f);
}

TEST_F(EconomyTest, HeroesOpenByLevel) {
    DataLoader& loader = Loader();
    // Start-up already opened AUTOMATIC, so all are closed first to have the call do the opening.
    for (HeroData& hero : DataLoader::playerData.heroData) hero.isOpened = false;
    // Three thresholds allow level 3 at most, so 50 keeps the other heroes out of reach.
    for (Survivors& row : loader.survivors) row.requiredLevelToOpen = 50;
    loader.survivors[static_cast<std::size_t>(HeroType::AUTOMATIC)].requiredLevelToOpen = 2;
    loader.survivors[static_cast<std::size_t>(HeroType::SHOTGUN)].requiredLevelToOpen = 2;
    DataLoader::playerData.experience = 100;  // level 2

    const std::vector<HeroData> announced = loader.GetNewOpenedHeroes();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].heroType, HeroType::SHOTGUN);
    EXPECT_TRUE(announced[0].isOpened);
    EXPECT_TRUE(Hero(HeroType::SHOTGUN).isOpened);
    EXPECT_TRUE(Hero(HeroType::AUTOMATIC).isOpened);  // opened, but not announced
    EXPECT_FALSE(Hero(HeroType::MEDIC).isOpened);
    EXPECT_TRUE(loader.GetNewOpenedHeroes().empty());  // nothing opens twice
}

TEST_F(EconomyTest, HeroesOpenByDaysOnlyOnceTheDateIsKnown) {
    DataLoader& loader = Loader();
    // Switches SMG to opening by days since firstEnterDate, so the player's level no longer
    // decides.
    Survivors& smg = loader.survivors[static_cast<std::size_t>(HeroType::SMG)];
    smg.heroOpenType = HeroOpenType::Day;
    smg.daysToOpen = 3;
    DataLoader::playerData.firstEnterDate = now;

    const auto opensAfter = [&](TimeSpan since, bool clockKnown) {
        // Closed again for every case, as an earlier case may have opened the hero.
        Hero(HeroType::SMG).isOpened = false;
        TimeManager::currentTime = now + since;
        TimeManager::gotDateTime = clockKnown;
        loader.GetNewOpenedHeroes();
        return Hero(HeroType::SMG).isOpened;
    };
    // The limit of 3 days is inclusive: 2.9 days are too few and exactly 3.0 are enough. In the
    // last case 30 days have passed, but the clock is not known, so the hero stays closed.
    EXPECT_FALSE(opensAfter(TimeSpan::FromDays(2.9), true));
    EXPECT_TRUE(opensAfter(TimeSpan::FromDays(3.0), true));
    EXPECT_FALSE(opensAfter(TimeSpan::FromDays(30), false));

    Hero(HeroType::SMG).isOpened = false;
    DataLoader::playerData.firstEnterDate = DateTime::MinValue();  // first start not known yet
    // Counted from the minimum date the hero would be long overdue, so an unset first start must
    // not be used as a starting point.
    SetClock(now + TimeSpan::FromDays(30));
    loader.GetNewOpenedHeroes();
    EXPECT_FALSE(Hero(HeroType::SMG).isOpened);
}

TEST_F(EconomyTest, OpenHeroSavesAndUnlocksTheCardOnce) {
    DataLoader& loader = Loader();
    auto& card = engine::GameObject::Create("Card").AddComponent<HeroInfo>();
    ASSERT_FALSE(Hero(HeroType::RPG).isOpened);

    EXPECT_TRUE(loader.OpenHero(HeroType::RPG));
    EXPECT_TRUE(StoredRecord().heroData[static_cast<std::size_t>(HeroType::RPG)].isOpened);
    EXPECT_FALSE(card.isLocked);

    // Locked again by hand, so that a repeated unlock by the second call would show.
    card.isLocked = true;
    EXPECT_FALSE(loader.OpenHero(HeroType::RPG));
    EXPECT_TRUE(card.isLocked);  // no side effects the second time
}

TEST_F(EconomyTest, BoostersAreBoughtSavedAndUsedWithAnEvent) {
    StartAnalytics();
    DataLoader& loader = Loader();
    loader.BuyBoosters(BoosterType::KillAll, 2);
    // The fresh record holds 3 of them, and buying 2 makes 5.
    EXPECT_EQ(loader.GetBoostersCount(BoosterType::KillAll), 5);
    EXPECT_EQ(StoredRecord().boosters[static_cast<std::size_t>(BoosterType::KillAll)].count, 5);

    engine::LogCapture log;
    EXPECT_TRUE(loader.UseBoosters(BoosterType::KillAll));
    EXPECT_EQ(loader.GetBoostersCount(BoosterType::KillAll), 4);
    EXPECT_TRUE(log.Contains("Used booster KillAll"));
    // The count in the event is the one after use, 4, and both parameters are written as strings.
    const auto events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["name"], "Used_Ability");
    EXPECT_EQ(events.back()["parameters"], (nlohmann::json{{"Type", "KillAll"}, {"Count_Remaining", "4"}}));
    EXPECT_EQ(StoredRecord().boosters[static_cast<std::size_t>(BoosterType::KillAll)].count, 5);  // not saved

    // A record without booster entries counts as having none: use is refused and the count is 0.
    DataLoader::playerData.boosters.clear();
    EXPECT_FALSE(loader.UseBoosters(BoosterType::IncSpeed));
    EXPECT_EQ(loader.GetBoostersCount(BoosterType::IncSpeed), 0);
}

TEST_F(EconomyTest, MultiplierRewardExtendsTheRunningOne) {
    DataLoader& loader = Loader();
    loader.SetNewMultiplier(2, 21600);  // no trusted date yet: nothing happens
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StaticConstants::DailyMultiplierTime));

    SetClock(now);
    // The stored text is the end moment in ticks, here one hour ahead. Adding 21600 seconds, which
    // is 6 hours, to that end gives 7 hours from now, so the hour still running isn't lost.
    engine::PlayerPrefs::SetString(StaticConstants::DailyMultiplierTime, (now + TimeSpan{kHour}).TicksText());
    EXPECT_EQ(loader.GetMultiplierTime().ticks, kHour);
    loader.SetNewMultiplier(2, 21600);
    EXPECT_EQ(engine::PlayerPrefs::GetString(StaticConstants::DailyMultiplierTime),
              (now + TimeSpan{7 * kHour}).TicksText());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(StaticConstants::MultiplierKey), 2);

    // A factor not above the one in force is not stored.
    engine::PlayerPrefs::DeleteKey(StaticConstants::MultiplierKey);
    // With 3 in force, a reward of 2 must not write the key that was just deleted.
    loader.moneyMultiplier = 3;
    loader.SetNewMultiplier(2, 60);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StaticConstants::MultiplierKey));
}

TEST_F(EconomyTest, MultiplierTimeIsZeroWhenExpiredAbsentOrDamaged) {
    DataLoader& loader = Loader();
    SetClock(now);
    EXPECT_EQ(loader.GetMultiplierTime().ticks, 0);
    // An end moment in the past gives 0 and not a negative time. The same holds for a missing key
    // before and for unreadable text after.
    engine::PlayerPrefs::SetString(StaticConstants::DailyMultiplierTime, (now - TimeSpan{kHour}).TicksText());
    EXPECT_EQ(loader.GetMultiplierTime().ticks, 0);
    engine::PlayerPrefs::SetString(StaticConstants::DailyMultiplierTime, "soon");
    EXPECT_EQ(loader.GetMultiplierTime().ticks, 0);
    // A damaged end moment is replaced by a fresh one.
    loader.SetNewMultiplier(2, 60);
    // Counted from now, because the unreadable end moment leaves no remaining time to add to.
    EXPECT_EQ(engine::PlayerPrefs::GetString(StaticConstants::DailyMultiplierTime),
              now.AddSeconds(60).TicksText());
}

TEST_F(EconomyTest, MoneyBoxShowsAndPaysTheBoxThenStepsBack) {
    StartAnalytics();
    // Supplies the template for the floating text that the payout shows.
    GameManager& game = Game();
    engine::GameObject& textTemplate = engine::Templates::Create("TestFloatingText");
    textTemplate.AddComponent<FloatingText>();
    game.floatingTextTemplate = &textTemplate;
    engine::GameObject& marker = engine::GameObject::Create("NewSecret");
    auto& menu = engine::GameObject::Create("Menu").AddComponent<GUI>();
    menu.newSecret = &marker;
    Frames(1);

    DataLoader& loader = Loader();
    // Ten boxes make the arithmetic easy to follow: with 8 picked, the next is index 8, worth 90.
    // Replaced after start-up, which loads the shipped table.
    loader.moneyBoxGold = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    loader.moneyMultiplier = 2;
    DataLoader::playerData.moneyBoxPicked = 8;
    DataLoader::playerData.money = 0;

    // Without a date the whole call is skipped, so the counter stays at 8.
    loader.SavePickedMoneyBox({1, 0, 2});  // no trusted date: nothing
    EXPECT_EQ(DataLoader::playerData.moneyBoxPicked, 8);

    SetClock(now);
    loader.SavePickedMoneyBox({1, 0, 2});
    EXPECT_EQ(DataLoader::playerData.moneyBoxPicked, 4);  // 9, then back by 5
    EXPECT_EQ(DataLoader::playerData.money, 180);         // the ninth box, 90, times 2
    EXPECT_EQ(StoredRecord().money, 180);
    // Stores the day alone, with the time of day cut off.
    EXPECT_EQ(engine::PlayerPrefs::GetString(StaticConstants::MoneyBoxKey), now.Date().TicksText());
    EXPECT_TRUE(loader.secretPicked);
    EXPECT_FALSE(marker.activeSelf());
    std::vector<FloatingText*> texts = engine::FindObjectsOfType<FloatingText>();
    ASSERT_EQ(texts.size(), 1u);
    // The text shows the box's own 90, while the balance grows by 180, after the multiplier.
    EXPECT_EQ(texts[0]->text(), "90");
    EXPECT_EQ(texts[0]->transform().position(), (engine::Vector3{1, 0, 2}));
    auto events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["name"], "MoneyBoxPicked");
    // The event reports the counter after the step back, not the ninth box that was paid.
    EXPECT_EQ(events.back()["parameters"], (nlohmann::json{{"Level", "4"}}));

    // The counter is 4 now, so index 4 is paid. It is still the same day, so the call itself does
    // not refuse a second box; a caller has to see to that.
    loader.SavePickedMoneyBox({});
    EXPECT_EQ(DataLoader::playerData.money, 180 + 100);  // the fifth box, 50, times 2
    EXPECT_EQ(engine::FindObjectsOfType<FloatingText>().back()->text(), "50");
}

TEST_F(EconomyTest, LevelGatesOfTheSceneryFollowThePlayerLevel) {
    DataLoader& loader = Loader();
    engine::GameObject& wall = engine::GameObject::Create("Wall");
    // Both gates ask for level 2 but act in opposite ways: the wall disappears at that level and
    // the hidden object appears.
    wall.AddComponent<ClosedWall>().levelRequired = 2;
    engine::GameObject& hidden = engine::GameObject::Create("Hidden");
    hidden.AddComponent<HidingObject>().showOnLevel = 2;

    loader.CheckClosedWalls();  // level 1
    // Destruction needs a frame to take effect, so the wall is looked up after the step.
    Frames(1);
    EXPECT_NE(engine::GameObject::Find("Wall"), nullptr);
    EXPECT_FALSE(hidden.activeSelf());

    DataLoader::playerData.experience = 100;  // level 2: the hidden object comes back
    loader.CheckClosedWalls();
    Frames(1);
    // The wall is destroyed for good, while the hidden object was just deactivated and can be
    // switched on again.
    EXPECT_EQ(engine::GameObject::Find("Wall"), nullptr);
    EXPECT_TRUE(hidden.activeSelf());
    // Two checks have run, and the object is listed once.
    EXPECT_EQ(loader.hidingObjects.size(), 1u);
}

TEST_F(EconomyTest, TotalDaysSaveOnlyWhenAsked) {
    DataLoader& loader = Loader();
    loader.SetTotalDays(4, false);
    EXPECT_EQ(DataLoader::playerData.totalDaysInRow, 4);
    // -1 is the value in the record saved at start-up, so it proves that the 4 stayed in memory.
    EXPECT_EQ(StoredRecord().totalDaysInRow, -1);
    loader.SetTotalDays(5, true);
    EXPECT_EQ(StoredRecord().totalDaysInRow, 5);
}

}  // namespace
