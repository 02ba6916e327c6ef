// MoneyCoinManager: the coins of a match. At play start it lays coins on the coin markers open at
// the player's level on the current world's map, at most one per marker, and sets the value of one
// coin for the match; at game over and reset every coin goes.
//
// A coin is worth 1.35^(level - 1) x coinMultyplier x the money multiplier, worked out in single
// precision and taken to the nearest whole number, halves to the even one (30, 40, 55 at levels
// 1 to 3). The multiplier counts again, with the league bonus, when a coin is picked up.
//
// Who calls it: the game mode controller (StartGame, EndGame). One instance, reached through
// `instance` (set in Awake).
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}
class MoneyCoinSpawn;

// Per world: coins laid per match, by player level.
struct CCBL {
    std::vector<int> values;
    void Fields(engine::FieldVisitor& v);
};

class MoneyCoinManager : public engine::Component {
public:
    static inline MoneyCoinManager* instance = nullptr;
    static constexpr const char* kNoCoinPlace = "Compatible places for spawn MoneyCoins Not Found!";
    static constexpr float kLevelGrowth = 1.35f;  // a coin's worth grows by this factor per level

    std::vector<engine::Ref<MoneyCoinSpawn>> places;  // the open markers of this match
    std::vector<CCBL> countCoinsByLevel;              // by world: coins per match by level
    engine::Ref<engine::GameObject> moneyCoinTemplate;
    int coinMultyplier = 30;
    double coinMoney = 0;  // one coin's worth in this match
    int pickedCoins = 0;   // coins picked up since play start

    void StartGame();  // play start: coins on the markers
    void EndGame();    // game over and reset: every coin removed
    void UpdateCoinMoney();

    // One coin's worth at `level` with `multiplier` (see the header comment).
    static double CoinValue(int level, int coinMultyplier, int multiplier);

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    int CoinCount(int level, int world) const;
};
