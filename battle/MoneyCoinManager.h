// Places the coins of a match. So far only the calls of the game mode controller; the coins build
// on this class.
#pragma once

#include "engine/Component.h"

class MoneyCoinManager : public engine::Component {
public:
    static inline MoneyCoinManager* instance = nullptr;

    void StartGame();  // play start: coins on the markers
    void EndGame();    // game over and reset: every coin removed

    void Awake() override;
};
