// Places the daily money box of a match. So far only the call the economy makes
// once the day's box has been picked.
#pragma once

#include "engine/Component.h"
#include "engine/Signal.h"

class MoneyBoxManager : public engine::Component {
public:
    static inline MoneyBoxManager* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Economy, after a money box was picked: place the next box if one is due.
    void TrySpawnBox();
    // Game mode controller: play start places the match's box; game over and reset remove every box.
    void StartGame();
    void EndGame();

private:
    engine::Connection moneyBoxPaid_;  // ends with the component
};
