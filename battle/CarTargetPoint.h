// CarTargetPoint: a stop on the car's route, with a trigger volume. While it is the car's target
// it spawns a group every `spawnDelay` seconds at the first of its entry points beyond
// `minDistance` of the squad centre. When the car reaches it, the car is sent on to one of its
// next points, picked uniformly (the finish has none: the car stops and the arena is won).
//
// Only the car itself can pass a stop: anything else entering the volume, a survivor or a
// zombie, leaves the route as it is.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Transform;
}
class ZombiesSpawn;

class CarTargetPoint : public engine::Component {
public:
    static constexpr std::string_view kSpawnZombies = "SpawnZombies";

    // --- settings (scene) ---
    std::vector<engine::Ref<CarTargetPoint>> nextPoints;  // empty on the finish
    std::vector<engine::Ref<ZombiesSpawn>> zombiesSpawns;
    float spawnDelay = 0.5f;
    float minDistance = 20;

    // --- state ---
    bool isPassed = false;
    engine::Ref<engine::Transform> cameraTarget;  // the squad centre

    void Awake() override;  // finds the squad centre
    void OnTriggerEnter(engine::Collider& other) override;
    void Fields(engine::FieldVisitor& v) override;

    bool IsFinish() const { return nextPoints.empty(); }
    void SpawnZombies();  // one group, then again after spawnDelay
    void StopSpawnZombies();
};
