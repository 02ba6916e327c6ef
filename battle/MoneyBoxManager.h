// MoneyBoxManager: the money box of a match, and the daily box rule.
//
// At play start one box goes on a money box marker drawn among those open at the player's level on
// the current world's map. On a day the daily box is due (CanSpawnBox) that box is the daily box,
// paid by the economy from the money box table and recorded for the day; otherwise it is the big
// coin, worth ten coins of the match. Game over and reset remove every box.
//
// The daily box is due once per calendar day of the trusted clock: never in the tutorial, never
// without a trusted date, and not again on the day stored under the "MoneyBox" preference.
//
// Who calls it: the game mode controller (StartGame, EndGame), the economy after the daily box was
// picked (TrySpawnBox, through its moneyBoxPaid signal), the daily secret panel (UpdateSecret,
// currentHelpText). One instance, reached through `instance` (set in Awake).
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Signal.h"

namespace engine {
class GameObject;
}
class MoneyBoxSpawn;

class MoneyBoxManager : public engine::Component {
public:
    static inline MoneyBoxManager* instance = nullptr;
    static constexpr const char* kNoBoxPlace = "Compatible places for spawn MoneyBox Not Found!";
    static constexpr const char* kAlreadyGot = "You already got MoneyBox today";

    std::vector<engine::Ref<MoneyBoxSpawn>> places;  // every money box marker, found at play start
    engine::Ref<engine::GameObject> moneyBoxTemplate;
    int randomPlace = 0;          // index in places of this match's box
    std::string currentHelpText;  // where today's box is hidden, for the daily secret panel
    bool secretShown = false;     // the main menu's marker of an unpicked daily box is due
    int pickedBoxes = 0;          // boxes picked up since play start

    void Awake() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    // Game mode controller: play start places the match's box; game over and reset remove every box.
    void StartGame();
    void EndGame();
    // Economy, after the daily box was picked: places a daily box if one is still due today.
    void TrySpawnBox();
    // The daily box may be placed now. Without a trusted date it is not, and the main menu's secret
    // widget is closed.
    bool CanSpawnBox() const;
    // Refreshes currentHelpText, secretShown and the main menu's marker of an unpicked box from the
    // daily rule.
    void UpdateSecret();

private:
    void PlaceBox(bool isBigCoin);
    bool InMatch() const;
    engine::Connection moneyBoxPaid_;  // ends with the component
};
