// The bookkeeping of a match on the data holder: kill groups, match coins, boss
// kills, the totals credited at the end, and survivors refreshed after upgrades.
#include <fstream>
#include <nlohmann/json.hpp>

#include "arena/ArenaManager.h"
#include "arena/UIArenaGO.h"
#include "battle/BafferSurvivor.h"
#include "battle/SurvivorHuman.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "menu/GameOverManager.h"
#include "screens/UIGamePlayGO.h"
#include "services/AnalyticsManager.h"
#include "services/LeaderboardManager.h"
#include "tests/data/DataFixture.h"

namespace {

// Each test plays a match by hand. Loader() makes the data holder, Game() supplies the running
// match, and kills, pick-ups and bosses are saved into the holder's tallies. SaveEndMatchInfo then
// credits those tallies to the static DataLoader::playerData. Tests read the result from that
// record, from StoredRecord() for what was written out, or from the screens made by
// ResultsPopup(), which must exist before the match ends to receive anything.
class MatchBookkeepingTest : public DataFixture {
protected:
    // A holder over the shipped content with a fresh record and a three-level experience table.
    DataLoader& Loader() {
        DataLoader& loader = MakeLoader();
        // The last entry doubles as the ceiling for experience, so no match can lift a player
        // above 300 here.
        loader.levelExperience = {0, 100, 300};
        loader.ResetLocalInfo();
        return loader;
    }

    // The results popup with both screens, so the totals handed over can be read back.
    struct Results {
        GameOverManager* manager;
        UIBaseGO* play;
        UIBaseGO* arena;
    };
    // The returned pointers do not own anything: the screens belong to their game objects. Both
    // screens are wired up, and the mode of the match decides which one a test should read.
    Results ResultsPopup() {
        auto& manager = engine::GameObject::Create("Results").AddComponent<GameOverManager>();
        auto& play = engine::GameObject::Create("PlayResults").AddComponent<UIGamePlayGO>();
        auto& arena = engine::GameObject::Create("ArenaResults").AddComponent<UIArenaGO>();
        manager.gamePlayGameOver = &play;
        manager.arenaGameOver = &arena;
        return {&manager, &play, &arena};
    }

    // Reads one JSON object per line and keeps the matching ones in the order they were logged. If
    // the file does not exist, the first getline fails and the list is empty.
    std::vector<nlohmann::json> Events(const std::string& name) {
        std::vector<nlohmann::json> out;
        std::ifstream in(dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            nlohmann::json event = nlohmann::json::parse(line);
            if (event["name"] == name) out.push_back(std::move(event));
        }
        return out;
    }

    // The kind's enum value is used as the index, so this relies on the record listing the kinds
    // in enum order. The reference points into the live record and shows later credits too.
    static const ZombieData& Kills(ZombieType type) {
        return DataLoader::playerData.zombieData[static_cast<std::size_t>(type)];
    }
};

TEST_F(MatchBookkeepingTest, KillsAreGroupedByPowerAndCountedForTheFirstKind) {
    DataLoader& loader = Loader();
    for (int i = 0; i < 3; ++i) loader.SaveDeadZombie(ZombieType::NORMAL, 2);
    loader.SaveDeadZombie(ZombieType::COP, 5);
    loader.SaveDeadZombie(ZombieType::CLOWN, 2);  // same power as NORMAL: joins its group
    EXPECT_EQ(loader.killedZombies, (std::vector<KilledZombies>{{0, 4, 2.0f}, {1, 1, 5.0f}}));
    // Each kill pays its own power, whatever group it lands in: 3 × 2 + 5 + 2 = 13.
    EXPECT_EQ(loader.inGameMoneyCounter, 13);

    Game();
    loader.SaveEndMatchInfo();
    EXPECT_EQ(Kills(ZombieType::NORMAL).totalTimesKilled, 4);
    EXPECT_EQ(Kills(ZombieType::COP).totalTimesKilled, 1);
    // The whole group of four was credited to NORMAL, the kind that opened it, so the CLOWN kill
    // leaves no trace under its own kind.
    EXPECT_EQ(Kills(ZombieType::CLOWN).totalTimesKilled, 0);
}

TEST_F(MatchBookkeepingTest, KillCoinsTakeTheMultiplierAndTheArenaBonus) {
    auto& arena = engine::GameObject::Create("Arena").AddComponent<ArenaManager>();
    arena.currentArena = 1;
    // The bonus is worked out from currentArena, so the arena has to be chosen first. The
    // assertion below stops the test if the factor is not 1.5, since the later sums depend on it.
    arena.CalculateCurrentArenaBonus();
    ASSERT_EQ(arena.GetCurrentBonus(), 1.5f);
    DataLoader& loader = Loader();
    loader.moneyMultiplier = 2;
    loader.SaveDeadZombie(ZombieType::NORMAL, 4);
    // 4 power × 2 multiplier × 1.5 arena bonus = 12.
    EXPECT_EQ(loader.inGameMoneyCounter, 12);
    // Single precision throughout: 0.1 × 3 is 0.3 as a float, not as a double.
    loader.moneyMultiplier = 3;
    loader.SaveDeadZombie(ZombieType::COP, 0.1f);
    // The expected 0.45 is multiplied out in float and widened only at the end; doing the product
    // in double would give a slightly different number and fail the exact comparison.
    EXPECT_EQ(loader.inGameMoneyCounter - 12, static_cast<double>(0.1f * 3.0f * 1.5f));
}

TEST_F(MatchBookkeepingTest, ExperienceIsRoundedUpAndTheScoreTruncated) {
    const Results results = ResultsPopup();
    struct Case {
        float points;
        int experience;
        std::int64_t score;
    };
    // The expected experience fits three tenths of the points, rounded up: 99.9 becomes 100, 2.1
    // becomes 3 and 37.05 becomes 38. The score just drops its fraction, so 123.5 shows as 123.
    for (const Case c : {Case{333, 100, 333}, Case{7, 3, 7}, Case{123.5f, 38, 123}}) {
        DataLoader& loader = Loader();
        Game().Points = c.points;
        // The record is static and carries over from one pass to the next, so experience must
        // start from zero each time for the totals to match.
        DataLoader::playerData.experience = 0;
        loader.SaveEndMatchInfo();
        EXPECT_EQ(DataLoader::playerData.experience, c.experience) << c.points;
        EXPECT_EQ(results.play->shownExperience, c.experience) << c.points;
        EXPECT_EQ(results.play->shownScore, c.score) << c.points;
        // The first pass sets the best score to 333. The later passes score 7 and 123 and must not
        // lower it.
        EXPECT_EQ(DataLoader::playerData.bestScore, std::max<std::int64_t>(333, c.score));
        // The old holder is destroyed and a frame is run before the next pass makes another one.
        engine::Destroy(loader.gameObject());
        Frames(1);
    }
}

TEST_F(MatchBookkeepingTest, ExperienceStopsAtTheLastThreshold) {
    DataLoader& loader = Loader();
    Game().Points = 900;
    DataLoader::playerData.experience = 250;
    loader.SaveEndMatchInfo();
    // 900 points would be worth 270 at the same rate, taking 250 to 520, but the total is held at
    // 300.
    EXPECT_EQ(DataLoader::playerData.experience, 300);
    loader.SaveEndMatchInfo();
    EXPECT_EQ(DataLoader::playerData.experience, 300);
    EXPECT_EQ(StoredRecord().experience, 300);
}

TEST_F(MatchBookkeepingTest, ArenaMatchPaysCoinsButNoExperienceAndStillShowsIt) {
    const Results results = ResultsPopup();
    DataLoader& loader = Loader();
    Game(GameModes::Arena).Points = 333;
    // Starting from a balance that is not zero shows that the match's coins are added to it: 10 +
    // 10 = 20.
    DataLoader::playerData.money = 10;
    loader.SaveDeadZombie(ZombieType::NORMAL, 10);
    loader.SaveEndMatchInfo();
    EXPECT_EQ(DataLoader::playerData.money, 20);
    EXPECT_EQ(DataLoader::playerData.experience, 0);
    // The screen shows the 100 experience that 333 points are worth, although none was credited.
    // Its coins are the 10 earned in this match, not the new balance of 20.
    EXPECT_EQ(results.arena->shownExperience, 100);
    EXPECT_EQ(results.arena->shownCoins, 10);
    EXPECT_TRUE(results.manager->gameOverOpened);
}

TEST_F(MatchBookkeepingTest, TwoKillsOfOneBossAreSavedAtOnceAndCountedOnce) {
    engine::GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
    Frames(1);
    DataLoader& loader = Loader();
    Game().inGameTime = 42;

    loader.SaveKilledBoss(500, "Angry_Phil");
    // The stored record is read before the match ends, so the kill can only be there if
    // SaveKilledBoss wrote it out itself.
    const SaveData afterFirst = StoredRecord();
    ASSERT_TRUE(afterFirst.killedBosses && afterFirst.killedBosses->size() == 1);
    EXPECT_EQ(afterFirst.killedBosses->front()->count, 1);
    loader.SaveKilledBoss(500, "Angry_Phil");
    const SaveData afterSecond = StoredRecord();
    EXPECT_EQ(afterSecond.killedBosses->front()->count, 2);
    EXPECT_EQ(*afterSecond.killedBosses->front()->name, "Angry_Phil");
    // The lifetime counter is already at 2 in storage here. Ending the match further down must
    // leave it at 2 rather than add the same kills again.
    EXPECT_EQ(afterSecond.zombieData[static_cast<std::size_t>(ZombieType::BOSS)].totalTimesKilled, 2);

    const auto events = Events("KilledBoss");
    ASSERT_EQ(events.size(), 2u);
    // Each kill sends its own event, and the match time travels as text: 42 becomes "42".
    EXPECT_EQ(events[1]["parameters"], (nlohmann::json{{"Name", "Angry_Phil"}, {"TimeFromStart", "42"}}));
    EXPECT_EQ(loader.inGameMoneyCounter, 1000);

    loader.SaveEndMatchInfo();
    EXPECT_EQ(Kills(ZombieType::BOSS).totalTimesKilled, 2);
    // Unlike the kill count, the coins wait for the end of the match: 2 × 500.
    EXPECT_EQ(DataLoader::playerData.money, 1000);
}

TEST_F(MatchBookkeepingTest, HeroStatisticsAndGamesPlayed) {
    DataLoader& loader = Loader();
    Game();
    loader.startSquad[0] = 2;  // two of the first hero row started
    loader.AddPickedUpCount(HeroType::MEDIC);
    loader.AddPickedUpCount(HeroType::MEDIC);
    loader.AddPickedUpCount(HeroType::SMG);
    const Results results = ResultsPopup();
    loader.SaveEndMatchInfo();

    const auto& heroes = DataLoader::playerData.heroData;
    // Everyone who took part counts as died, whether started or picked up: 2 + 0 here, 0 + 2 for
    // MEDIC and 0 + 1 for SMG.
    EXPECT_EQ(heroes[0].diedCount, 2);
    EXPECT_EQ(heroes[0].pickedUpCount, 0);
    EXPECT_EQ(heroes[static_cast<std::size_t>(HeroType::MEDIC)].pickedUpCount, 2);
    EXPECT_EQ(heroes[static_cast<std::size_t>(HeroType::MEDIC)].diedCount, 2);
    EXPECT_EQ(heroes[static_cast<std::size_t>(HeroType::SMG)].diedCount, 1);
    EXPECT_EQ(DataLoader::playerData.gamesPlayed, 1);
    // Only picked-up survivors are shown, 2 + 1 = 3; adding the two starters would give 5.
    EXPECT_EQ(results.play->shownVexlings, 3);
    EXPECT_EQ(StoredRecord().gamesPlayed, 1);
}

TEST_F(MatchBookkeepingTest, TutorialMatchUpdatesTheRecordButPostsAndShowsNothing) {
    const Results results = ResultsPopup();
    engine::GameObject::Create("Leaderboard").AddComponent<LeaderboardManager>();
    DataLoader& loader = Loader();
    GameManager& game = Game();
    game.isTutorialNow = true;
    game.Points = 7;
    loader.SaveDeadZombie(ZombieType::NORMAL, 10);

    // The leaderboard component already exists, so a missing post line is due to the tutorial flag
    // and not to a missing receiver.
    engine::LogCapture log;
    loader.SaveEndMatchInfo();
    EXPECT_EQ(DataLoader::playerData.gamesPlayed, 1);
    EXPECT_EQ(DataLoader::playerData.money, 10);
    EXPECT_EQ(DataLoader::playerData.experience, 3);
    EXPECT_EQ(DataLoader::playerData.bestScore, 0);
    EXPECT_FALSE(results.manager->gameOverOpened);
    EXPECT_FALSE(log.Contains("PostScoreOnLeaderBoard"));

    // The same match ends again with only the flag changed, which proves that the flag alone held
    // back the popup, the post and the best score.
    game.isTutorialNow = false;
    loader.SaveEndMatchInfo();
    EXPECT_TRUE(results.manager->gameOverOpened);
    EXPECT_TRUE(log.Contains("PostScoreOnLeaderBoard"));
    EXPECT_EQ(DataLoader::playerData.bestScore, 7);
}

TEST_F(MatchBookkeepingTest, LifetimeDamageGrowsByTheHealthOfTheKills) {
    DataLoader& loader = Loader();
    Game();
    loader.zombieTemplateData = {ZombieTemplateData{ZombieType::NORMAL, {}, 530, 10},
                                 ZombieTemplateData{ZombieType::COP, {}, 795, 14}};
    loader.SaveDeadZombie(ZombieType::NORMAL, 10);
    loader.SaveDeadZombie(ZombieType::NORMAL, 10);
    loader.SaveDeadZombie(ZombieType::COP, 15);
    loader.SaveDeadZombie(ZombieType::CLOWN, 30);  // a kind without a row: power × 53
    loader.SaveEndMatchInfo();
    // 1060 + 795 + 1590 = 3445, where the last part is the CLOWN's 30 × 53.
    EXPECT_EQ(DataLoader::playerData.totalDamage, 2 * 530 + 795 + 1590);
}

TEST_F(MatchBookkeepingTest, ResetStartsFreshTallies) {
    DataLoader& loader = Loader();
    loader.SaveDeadZombie(ZombieType::NORMAL, 10);
    loader.AddPickedUpCount(HeroType::COOK);
    loader.secretPicked = true;
    // The tallies were filled first, so the checks below can pass only if the reset clears them.
    loader.ResetLocalInfo();
    EXPECT_TRUE(loader.killedZombies.empty());
    EXPECT_EQ(loader.inGameMoneyCounter, 0);
    EXPECT_EQ(loader.pickedSurvivors[static_cast<std::size_t>(HeroType::COOK)], 0);
    EXPECT_FALSE(loader.secretPicked);
}

TEST_F(MatchBookkeepingTest, UpgradeRefreshesLiveSurvivorsAndPlaysTheEffect) {
    DataLoader& loader = Loader();
    GameManager& game = Game();
    engine::GameObject& effect = engine::Templates::Create("TestUpgradeFx");
    effect.AddComponent<engine::ParticleSystem>().duration = 0.5f;
    // Both upgraded survivors end up with a child of their own, so this object serves as a pattern
    // to copy and is not moved onto them.
    game.inGameUpgrade = &effect;

    auto& cook = engine::GameObject::Create("Cook").AddComponent<BafferSurvivor>();
    cook.heroType = HeroType::COOK;
    auto& sniper = engine::GameObject::Create("Sniper").AddComponent<SurvivorHuman>();
    sniper.heroType = HeroType::SNIPER;
    auto& other = engine::GameObject::Create("Other").AddComponent<SurvivorHuman>();
    other.heroType = HeroType::SHOTGUN;
    loader.survivors[static_cast<std::size_t>(HeroType::COOK)].levels[0].damage = 0.25f;
    loader.survivors[static_cast<std::size_t>(HeroType::SNIPER)].levels[0].damage = 300;

    loader.UpdateIdleHero(HeroType::COOK);
    // For the COOK the damage value acts as a rate, and the delay is its inverse: 1 / 0.25 = 4.
    // The SNIPER below takes its 300 unchanged.
    EXPECT_EQ(cook.bafDelay, 4.0f);
    loader.UpdateIdleHero(HeroType::SNIPER);
    EXPECT_EQ(sniper.heroDamage, 300.0f);
    // The SHOTGUN survivor is alive too but of another kind, so neither upgrade may touch it.
    EXPECT_EQ(other.heroDamage, 0.0f);

    // Each upgrade left an effect on the survivor it updated, gone after its duration.
    ASSERT_EQ(cook.transform().childCount(), 1);
    // Asserting the count first keeps GetChild(0) below from being called on a survivor without
    // children.
    ASSERT_EQ(sniper.transform().childCount(), 1);
    EXPECT_TRUE(
        sniper.transform().GetChild(0)->gameObject().GetComponent<engine::ParticleSystem>()->isPlaying());
    for (int i = 0; i < 60; ++i) Frames(1);
    EXPECT_EQ(sniper.transform().childCount(), 0);
}

}  // namespace
