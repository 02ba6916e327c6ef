// The game mode controller: start-up into the tutorial or the idle world, worlds opened by boss
// kills, the squad placement, match ends, kill-all and the arena.
#include <algorithm>

#include "battle/CameraTarget.h"
#include "battle/NewSurvivor.h"
#include "battle/Parashute.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "tests/flow/FlowFixture.h"

namespace {

using GameManagerTest = FlowFixture;
using engine::Vector3;

// Horizontal distance: survivors stand up to 0.5 off the marker on x and z.
float Flat(Vector3 a, Vector3 b) {
    // Leaves height out, so a survivor standing higher or lower than its marker still counts as on
    // it. The bound of 0.71 used with it is the corner of the half-unit square: the square root of
    // 0.5² + 0.5² is about 0.707.
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

// Copies the squad into plain pointers and skips references whose survivor is gone. The copy stays
// as it is when the controller's own list changes.
std::vector<SurvivorHuman*> Squad(const GameManager& game) {
    std::vector<SurvivorHuman*> out;
    for (const auto& ref : game.survivors)
        if (SurvivorHuman* s = ref.get()) out.push_back(s);
    return out;
}

void KillSquad(GameManager& game) {
    // Walks the copy because a death takes the survivor out of the controller's list, which must
    // not shrink under the loop. One point more than the health left is enough to kill whatever
    // the hero's strength.
    for (SurvivorHuman* s : Squad(game)) s->TakeDamage(s->countHealth + 1);
}

TEST_F(GameManagerTest, FirstRunStartsTheTutorialAtTheTutorialMarker) {
    // The tutorial key is not set here, and that absence is what makes this a first run.
    GameManager& game = MakeGame();

    EXPECT_EQ(game.currentGameMode, GameModes::GamePlay);
    EXPECT_TRUE(game.isTutorialNow);
    EXPECT_TRUE(Loaded("World1"));
    ASSERT_EQ(Squad(game).size(), 1u) << "a fresh record opens one hero";
    for (SurvivorHuman* s : Squad(game)) EXPECT_LE(Flat(s->transform().position(), kTutorialMarker), 0.71f);
    EXPECT_FALSE(dome->activeSelf()) << "no dome in the tutorial";
    EXPECT_GT(game.inGameTime, 0) << "the tutorial's match clock runs from the start";

    // The tutorial's end goes through the normal game over, which records it as done.
    game.GameOver(false);
    EXPECT_FALSE(game.isTutorialNow);
    // The key's presence is checked, not its value: the fixture marks a returning player by
    // storing 0 under it.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(StaticConstants::TutorialCompleted));
}

TEST_F(GameManagerTest, ReturningPlayerIdlesInTheStoredWorldBehindTheDome) {
    ReturningPlayer();
    OpenHeroes({HeroType::SHOTGUN, HeroType::MEDIC});
    SetBossKills(2);
    // Record and preferences are filled before the controller is made, since it picks mode, world
    // and squad while starting up. Two boss kills are just what world 2 asks for, so the stored
    // number holds.
    engine::PlayerPrefs::SetInt(StaticConstants::currentWorld, 2);
    GameManager& game = MakeGame();

    EXPECT_EQ(game.currentGameMode, GameModes::Idle);
    EXPECT_FALSE(game.isTutorialNow);
    EXPECT_EQ(game.currentWorldNumber, 2);
    EXPECT_TRUE(Loaded("World2"));
    const Vector3 marker{200, 0, 0};
    // The hero a fresh record has open, plus the two opened above.
    ASSERT_EQ(Squad(game).size(), 3u);
    for (SurvivorHuman* s : Squad(game)) EXPECT_LE(Flat(s->transform().position(), marker), 0.71f);
    EXPECT_TRUE(dome->activeSelf());
    EXPECT_EQ(dome->transform().position(), marker);
    // The start squad is counted by hero table row.
    EXPECT_EQ(loader->startSquad[0] + loader->startSquad[1] + loader->startSquad[2], 3);
    EXPECT_EQ(game.inGameTime, 0) << "no match clock while idle";
}

// One controller goes through every row, since the refresh works the world number out anew from
// the kills and the stored world. With 4 kills and world 3 stored, which needs 5, it falls back to
// world 1, not to world 2, although that is open. The numbers 0 and 4 lie outside the three worlds
// and must answer closed, not read past the table.
TEST_F(GameManagerTest, WorldsOpenByBossKills) {
    struct Case {
        int kills;
        int storedWorld;
        int startWorld;
        std::array<bool, 5> open;  // worlds 0 to 4
    };
    // Worlds need 0, 2 and 5 boss kills.
    const Case cases[] = {
        {0, 1, 1, {false, true, false, false, false}},
        {2, 2, 2, {false, true, true, false, false}},
        {4, 3, 1, {false, true, true, false, false}},  // world 3 stored but still closed
        {5, 3, 3, {false, true, true, true, false}},
        {9, 0, 1, {false, true, true, true, false}},  // a damaged stored world
    };
    ReturningPlayer();
    GameManager& game = MakeGame();
    for (const Case& c : cases) {
        SetBossKills(c.kills);
        engine::PlayerPrefs::SetInt(StaticConstants::currentWorld, c.storedWorld);
        game.RefreshCurrentWorldNumber();
        EXPECT_EQ(game.currentWorldNumber, c.startWorld) << c.kills << " kills";
        for (int w = 0; w < 5; ++w)
            EXPECT_EQ(game.IsWorldOpen(w), c.open[w]) << c.kills << " kills, world " << w;
    }
    EXPECT_EQ(game.GetWorldsCount(), 3);
}

TEST_F(GameManagerTest, ClosedWorldAnswersWithTheMissingKillsAndChangesNothing) {
    ReturningPlayer();
    SetBossKills(2);
    engine::PlayerPrefs::SetInt(StaticConstants::currentWorld, 2);
    GameManager& game = MakeGame();

    // A refusal returns the kills still missing: world 3 needs 5, the player has 2, so 3. An
    // accepted change returns 0.
    EXPECT_EQ(game.ChangeWorld(+1), 3);
    EXPECT_EQ(game.currentWorldNumber, 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(StaticConstants::currentWorld), 2);
    // Gives a swap started by mistake the time to finish, so that the scene checks would catch it.
    Settle();
    EXPECT_TRUE(Loaded("World2"));
    EXPECT_FALSE(Loaded("World3"));
}

TEST_F(GameManagerTest, ChangingToAnOpenWorldSwapsTheSceneAndRespawnsTheSquad) {
    ReturningPlayer();
    SetBossKills(2);
    GameManager& game = MakeGame();
    ASSERT_EQ(game.currentWorldNumber, 1);

    EXPECT_EQ(game.ChangeWorld(+1), 0);
    // The choice is stored at once, before the scene has been swapped, so this is checked ahead of
    // the wait.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(StaticConstants::currentWorld), 2);
    Settle();
    EXPECT_FALSE(Loaded("World1"));
    EXPECT_TRUE(Loaded("World2"));
    EXPECT_EQ(game.currentGameMode, GameModes::Idle);
    ASSERT_EQ(Squad(game).size(), 1u);
    EXPECT_LE(Flat(Squad(game)[0]->transform().position(), {200, 0, 0}), 0.71f);

    // Back again; and nothing lies beyond the first world.
    EXPECT_EQ(game.ChangeWorld(-1), 0);
    Settle();
    EXPECT_TRUE(Loaded("World1"));
    EXPECT_FALSE(Loaded("World2"));
    // The answer is 0 here too, although nothing moves: no kills are missing. A caller therefore
    // can't take 0 as proof that the world changed.
    EXPECT_EQ(game.ChangeWorld(-1), 0);
    EXPECT_EQ(game.currentWorldNumber, 1);
}

TEST_F(GameManagerTest, PlayWaitsForAWorldSwapAndNoResetLeavesTheMatchClockRunning) {
    ReturningPlayer();
    SetBossKills(2);
    GameManager& game = MakeGame();
    // Asks whether the repeating call that advances the match time is scheduled. This shows a
    // running clock at once, without waiting for a tick.
    const auto clock = [&] { return game.IsInvoking(GameManager::kIncreaseGameTime); };

    // Play pressed right after the world arrow: the swap's reset would follow it into an idle world
    // with the match clock still running, a match with no end.
    ASSERT_EQ(game.ChangeWorld(+1), 0);
    EXPECT_TRUE(game.SceneSwapPending());
    engine::LogCapture log;
    // Refused with a warning, not queued: after the wait the game is still idle until Go is called
    // again.
    game.Go();
    EXPECT_EQ(game.currentGameMode, GameModes::Idle);
    EXPECT_FALSE(clock());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "still being swapped"));
    Settle();
    EXPECT_FALSE(game.SceneSwapPending());
    game.Go();
    EXPECT_EQ(game.currentGameMode, GameModes::GamePlay);
    EXPECT_TRUE(clock());

    game.Reset();  // however a match is left, the idle world has no match clock
    EXPECT_EQ(game.currentGameMode, GameModes::Idle);
    EXPECT_FALSE(clock());
}

TEST_F(GameManagerTest, NoUsableStartMarkerPutsTheSquadAtTheOrigin) {
    ReturningPlayer();
    engine::LogCapture log;
    GameManager& game = MakeGame([](GameManager& g) { g.currentWorldNumber = 1; });
    // Every marker of world 1 needs a higher level than the player has.
    for (const auto& ref : game.startPoints)
        if (StartPoint* p = ref.get()) p->openAtLevel = 99;
    // The first squad was placed while the marker was still usable. The reset places a new one,
    // now with no marker the player's level allows.
    game.Reset();
    Frames(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, GameManager::kNoStartPlace));
    ASSERT_EQ(Squad(game).size(), 1u);
    // The marker of world 1 is 100 units away, so a squad put there by mistake could not pass for
    // one at the origin.
    EXPECT_LE(Flat(Squad(game)[0]->transform().position(), {}), 0.71f);
}

TEST_F(GameManagerTest, ZombieDeathsCountOnlyInAMatch) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    ZombieHuman& idle = Zombie(3);
    // A new zombie needs a frame before the controller's list is relied on; the tests below wait
    // in the same way.
    Frames(1);
    ASSERT_EQ(game.zombies.size(), 1u);

    // Idle: the zombie just leaves the list.
    idle.TakeDamage(100);
    EXPECT_TRUE(game.zombies.empty());
    EXPECT_EQ(game.Points, 0);
    EXPECT_TRUE(loader->killedZombies.empty());

    game.Go();
    ZombieHuman& counted = Zombie(4);
    ZombieHuman& stranger = Zombie(7);
    Frames(1);
    // Taken off the list by hand while still alive, to stand for a zombie the controller doesn't
    // know.
    std::erase(game.zombies, engine::Ref<ZombieHuman>(stranger));

    counted.TakeDamage(100);
    // A kill is worth the zombie's power, here 4.
    EXPECT_EQ(game.Points, 4);
    ASSERT_EQ(loader->killedZombies.size(), 1u);
    EXPECT_EQ(loader->killedZombies[0].count, 1);

    // A zombie the list does not hold changes nothing, and the dead report only once.
    stranger.TakeDamage(100);
    // No frame has run since the first death, so the dead zombie's object can still be hit.
    // Counting it twice would give 8 points, counting the stranger 11.
    counted.TakeDamage(100);
    EXPECT_EQ(game.Points, 4);
    EXPECT_EQ(loader->killedZombies[0].count, 1);
}

TEST_F(GameManagerTest, KillAllSparesBosses) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    game.Go();
    ZombieHuman& a = Zombie(1, 50);
    ZombieHuman& b = Zombie(2, 500);
    // The tag is what sets this one apart as a boss; the component is the same as the others'.
    ZombieHuman& boss = Zombie(10, 900, "ZombieBoss");
    Frames(1);
    ASSERT_EQ(game.zombies.size(), 3u);

    game.KillAll();
    EXPECT_LE(a.countHealth, 0);
    EXPECT_LE(b.countHealth, 0);
    EXPECT_EQ(boss.countHealth, 900);
    ASSERT_EQ(game.zombies.size(), 1u);
    EXPECT_EQ(game.zombies[0].get(), &boss);
    // The powers 1 and 2 of the two that died; with the boss it would be 13.
    EXPECT_EQ(game.Points, 3);
    // The dead leave the list at once, but their objects are looked for only after a frame.
    Frames(1);
    EXPECT_EQ(engine::FindObjectsOfType<ZombieHuman>().size(), 1u);
}

TEST_F(GameManagerTest, DeleteAllInactiveZombiesKeepsTheActiveInOrder) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    ZombieHuman& first = Zombie(1);
    ZombieHuman& asleep = Zombie(1);
    ZombieHuman& last = Zombie(1);
    // This is the zombie's own flag; its game object stays active.
    asleep.isActive = false;
    Frames(1);

    game.DeleteAllInactiveZombies();
    ASSERT_EQ(game.zombies.size(), 2u);
    EXPECT_EQ(game.zombies[0].get(), &first);
    EXPECT_EQ(game.zombies[1].get(), &last);
    Frames(1);
    // The sleeper's object must be gone too, not just its entry in the list.
    EXPECT_EQ(engine::FindObjectsOfType<ZombieHuman>().size(), 2u);
}

TEST_F(GameManagerTest, LastSurvivorDyingWhileAParachuteIsInTheAirKeepsTheMatchGoing) {
    ReturningPlayer();
    OpenHeroes({HeroType::SHOTGUN});
    GameManager& game = MakeGame();
    game.Go();
    Frames(3);
    ASSERT_EQ(Squad(game).size(), 2u);

    engine::GameObject& parachute = engine::GameObject::Create("Parachute");
    // The component on a live object is all it takes for a parachute to count as in the air.
    parachute.AddComponent<Parashute>();
    KillSquad(game);
    EXPECT_TRUE(game.survivors.empty());
    EXPECT_TRUE(game.squadSpawned) << "the match is not over";
    EXPECT_TRUE(game.IsInvoking(GameManager::kIncreaseGameTime));

    // It lands: the parachute goes and its survivor joins the squad.
    engine::Destroy(parachute);
    engine::GameObject& landed = engine::GameObject::Create("Landed");
    landed.AddComponent<SurvivorHuman>();
    Frames(2);
    ASSERT_EQ(game.survivors.size(), 1u);

    KillSquad(game);
    // The same deaths as before, but with no parachute left they end the match: the squad flag
    // drops and the clock stops.
    EXPECT_FALSE(game.squadSpawned) << "the last survivor without a parachute ends it";
    EXPECT_FALSE(game.IsInvoking(GameManager::kIncreaseGameTime));
    EXPECT_EQ(game.currentGameMode, GameModes::GamePlay) << "the mode stays until the menu resets";
}

TEST_F(GameManagerTest, ASquadFallingAfterTheMatchWasQuitCreditsNothingMore) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    game.Go();
    Settle();
    game.GameOver(true);
    // Read after the game over, so the match that was quit is already in the number. The deaths
    // that follow must not end it a second time.
    const int played = DataLoader::playerData.gamesPlayed;
    KillSquad(game);
    Frames(2);
    EXPECT_EQ(DataLoader::playerData.gamesPlayed, played);
}

TEST_F(GameManagerTest, MatchClockCountsSecondsFromGo) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    game.Go();
    EXPECT_EQ(game.currentGameMode, GameModes::GamePlay);
    EXPECT_FALSE(dome->activeSelf());
    Frames(150);  // 2.5 s: ticks at 0, 1 and 2 s
    EXPECT_EQ(game.inGameTime, 3);
    game.GameOver(true);
    // Two more seconds pass, in which a clock still running would have added to the 3.
    Frames(120);
    EXPECT_EQ(game.inGameTime, 3);
}

TEST_F(GameManagerTest, ResetClearsTheMatchAndRespawnsTheIdleSquad) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    game.Go();
    Zombie(1);
    engine::GameObject& cage = engine::GameObject::Create("Cage");
    cage.AddComponent<NewSurvivor>();
    Frames(1);
    // Leaves traces a reset has to clear: points, waiting survivors, a raised speed multiplier
    // and, below, a stopped time scale. The multiplier is static and would otherwise carry over
    // into the next match.
    game.Points = 12;
    game.newSurvivorsLeft = 2;
    SurvivorHuman::moveForceAbilityMultiplier = 1.5f;
    // Kept for comparing addresses alone; the survivor is gone after the reset and must not be
    // read through it.
    SurvivorHuman* before = Squad(game).at(0);
    engine::Time::SetTimeScale(0);

    game.Reset();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(game.currentGameMode, GameModes::Idle);
    EXPECT_EQ(game.Points, 0);
    EXPECT_EQ(game.newSurvivorsLeft, 0);
    EXPECT_FALSE(game.squadSpawned);
    EXPECT_TRUE(game.zombies.empty());
    EXPECT_EQ(SurvivorHuman::moveForceAbilityMultiplier, 1);
    EXPECT_TRUE(dome->activeSelf());
    // The values above change within the call itself. Cage, zombies and the new squad are checked
    // after frames have run.
    Frames(2);
    EXPECT_TRUE(engine::FindObjectsOfType<NewSurvivor>().empty());
    EXPECT_TRUE(engine::FindObjectsOfType<ZombieHuman>().empty());
    ASSERT_EQ(Squad(game).size(), 1u);
    EXPECT_NE(Squad(game)[0], before) << "a fresh squad";
}

TEST_F(GameManagerTest, DailyBossFightsAtTheWorldZeroMarkerAndEndsWithTheLastZombie) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    engine::LogCapture log;
    game.GoDailyBoss();
    EXPECT_EQ(game.currentGameMode, GameModes::DailyBoss);
    EXPECT_EQ(game.currentWorldNumber, 0);
    Frames(2);
    ASSERT_EQ(Squad(game).size(), 1u);
    // The fixture gives the tutorial marker world number 0, which is how the boss fight comes to
    // use it.
    EXPECT_LE(Flat(Squad(game)[0]->transform().position(), kTutorialMarker), 0.71f);

    ZombieHuman& boss = Zombie(10, 100, "ZombieBoss");
    Frames(1);
    // The boss is the last zombie on the list, so its death ends the fight, and its power of 10
    // becomes the points.
    boss.TakeDamage(1000);
    EXPECT_TRUE(log.Contains("Daily boss complete"));
    EXPECT_FALSE(game.squadSpawned);
    EXPECT_EQ(game.Points, 10);

    // Back on the menu the stored world returns.
    game.Reset();
    // The fight set the current number to 0 but left the stored world alone, so the reset finds
    // world 1 again.
    EXPECT_EQ(game.currentWorldNumber, 1);
    EXPECT_EQ(game.currentGameMode, GameModes::Idle);
}

TEST_F(GameManagerTest, ArenaAtRatingZeroAlwaysLoadsArenaOne) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    // Several rounds, since a single one could hit arena 1 by luck. The rating is set anew each
    // time, so that nothing a round does to it can carry over.
    for (int round = 0; round < 4; ++round) {
        DataLoader::playerData.arenaRating = 0;
        game.GoArena();
        EXPECT_EQ(game.currentGameMode, GameModes::Arena);
        // Checked before any frame runs: the squad goes in the call, while the scene swap takes
        // until after the wait.
        EXPECT_TRUE(game.survivors.empty()) << "the world's squad is gone at once";
        Settle();
        EXPECT_EQ(game.currentArenaNumber, 1);
        EXPECT_TRUE(Loaded("Arena1"));
        EXPECT_FALSE(Loaded("Arena2"));
        EXPECT_FALSE(Loaded("World1"));
        ASSERT_EQ(Squad(game).size(), 1u);
        EXPECT_LE(Flat(Squad(game)[0]->transform().position(), {-100, 0, 50}), 0.71f);

        // Leaving reloads the world first and then resets there.
        game.Reset();
        // The mode is idle as soon as the call returns, but the world and its squad are back only
        // after the wait.
        EXPECT_EQ(game.currentGameMode, GameModes::Idle);
        Settle();
        EXPECT_FALSE(Loaded("Arena1"));
        EXPECT_TRUE(Loaded("World1"));
        ASSERT_EQ(Squad(game).size(), 1u);
        EXPECT_LE(Flat(Squad(game)[0]->transform().position(), {100, 0, 0}), 0.71f);
    }
}

TEST_F(GameManagerTest, RankedPlayersMeetBothArenas) {
    ReturningPlayer();
    GameManager& game = MakeGame();
    // One slot more than there are arenas, so that the arena number can be the index; slot 0 stays
    // unused.
    bool seen[kArenas + 1] = {};
    // If both arenas were equally likely and the rounds independent, 12 rounds would miss one of
    // them with a chance of 2 in 4096, about 0.05 percent.
    for (int round = 0; round < 12; ++round) {
        DataLoader::playerData.arenaRating = 40;
        game.GoArena();
        Settle();
        seen[game.currentArenaNumber] = true;
        EXPECT_TRUE(Loaded("Arena" + std::to_string(game.currentArenaNumber)));
        game.Reset();
        Settle();
    }
    EXPECT_TRUE(seen[1]);
    EXPECT_TRUE(seen[2]);
}

TEST_F(GameManagerTest, TutorialCompletedNeedsAllThreeTutorials) {
    GameManager& game = MakeGame();
    const char* keys[] = {StaticConstants::TutorialCompleted, StaticConstants::AbilityTutorialCompleted,
                          StaticConstants::UpgradeTutorialCompleted};
    for (const char* key : keys) {
        // Asked before each key is written, so the answer must be no with none, one and two
        // tutorials done, and yes once the third is in.
        EXPECT_FALSE(game.IsTutorialCompleted());
        engine::PlayerPrefs::SetInt(key, 1);
    }
    EXPECT_TRUE(game.IsTutorialCompleted());
}

}  // namespace
