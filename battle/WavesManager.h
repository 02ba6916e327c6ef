// The wave director. So far only the calls of the game mode controller; the waves, the zombie
// table and the boss schedule build on this class.
#pragma once

#include "engine/Component.h"

class WavesManager : public engine::Component {
public:
    static inline WavesManager* instance = nullptr;

    void StartIdle();       // the background fight around the idle squad
    void StartGame();       // play waves of a normal run
    void StopIt();          // no more waves
    void Reset();           // world or arena swapped: forget the registered entry points
    void SpawnDailyBoss();  // the daily boss fight
    void TrySpawnBoss();    // after every counted kill in GamePlay: a boss may be due

    void Awake() override;
    void OnDestroy() override;
};
