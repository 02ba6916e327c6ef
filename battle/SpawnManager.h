// Drops cages with new survivors during a match. So far only the calls of the game mode controller;
// the drops themselves build on this class.
#pragma once

#include "engine/Component.h"

class SpawnManager : public engine::Component {
public:
    static inline SpawnManager* instance = nullptr;

    void StartGame();  // play start: the first batch of cages, then one more at a fixed interval
    void StopIt();     // game over and reset: no more drops
    void Reset();      // world or arena swapped: forget the registered cage markers

    void Awake() override;
    void OnDestroy() override;
};
