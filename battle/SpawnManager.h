// Drops cages with new survivors during a match. So far only the calls of the game mode controller;
// the drops themselves build on this class.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

class NewSurvivor;
class SurvivorSpawn;

class SpawnManager : public engine::Component {
public:
    static inline SpawnManager* instance = nullptr;

    std::vector<engine::Ref<SurvivorSpawn>>
        survivorSpawns;  // cage markers, registered before their first tick

    void StartGame();  // play start: the first batch of cages, then one more at a fixed interval
    void StopIt();     // game over and reset: no more drops
    void Reset();      // world or arena swapped: forget the registered cage markers

    // The cage template for the next drop (SurvivorSpawn::Spawn); nullptr while no cages are set up.
    NewSurvivor* GetNewSurvivor();

    void Awake() override;
};
