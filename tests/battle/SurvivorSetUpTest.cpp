// The survivor set-up inside the real start-up: the squad placed by the game mode controller from the
// shipped templates takes its hero's damage at its level, two and a half times that during the
// first-run tutorial; the cook takes its buff rate instead.
#include <gtest/gtest.h>

#include "battle/BafferSurvivor.h"
#include "battle/SurvivorHuman.h"
#include "tests/flow/FlowFixture.h"

namespace {

using SurvivorSetUp = FlowFixture;

std::vector<SurvivorHuman*> Squad(const GameManager& game) {
    std::vector<SurvivorHuman*> out;
    for (const auto& ref : game.survivors)
        if (SurvivorHuman* s = ref.get()) out.push_back(s);
    return out;
}

TEST_F(SurvivorSetUp, TutorialSquadHitsTwoAndAHalfTimesAsHard) {
    GameManager& game = MakeGame();
    ASSERT_TRUE(game.isTutorialNow);
    const auto squad = Squad(game);
    ASSERT_FALSE(squad.empty());
    for (SurvivorHuman* s : squad) {
        SCOPED_TRACE(EnumName(s->heroType));
        EXPECT_GT(loader->GetHeroDamage(s->heroType), 0);
        EXPECT_FLOAT_EQ(s->heroDamage,
                        loader->GetHeroDamage(s->heroType) * SurvivorHuman::kTutorialDamageFactor);
    }
}

TEST_F(SurvivorSetUp, IdleSquadTakesItsHeroDamageAndTheCookItsRate) {
    ReturningPlayer();
    OpenHeroes({HeroType::COOK, HeroType::SNIPER});
    GameManager& game = MakeGame();
    ASSERT_FALSE(game.isTutorialNow);
    bool cookSeen = false;
    for (SurvivorHuman* s : Squad(game)) {
        SCOPED_TRACE(EnumName(s->heroType));
        EXPECT_FLOAT_EQ(s->heroDamage, loader->GetHeroDamage(s->heroType));
        if (auto* cook = dynamic_cast<BafferSurvivor*>(s)) {
            cookSeen = true;
            EXPECT_FLOAT_EQ(cook->bafDelay, 1 / loader->GetHeroDamage(HeroType::COOK));
        }
    }
    EXPECT_TRUE(cookSeen);
}

}  // namespace
