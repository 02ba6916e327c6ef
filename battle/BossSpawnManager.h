// Finds a spot for a boss on the visible ground and plays the boss arrival effect.
//
// The search walks a grid over the ground seen by the gameplay camera, from the ground points under
// the screen's lower-left and upper-right corners: rows at 0.65, 0.60, 0.55, 0.50 and 0.05 of the
// distance between them, 20 columns from 0 to 0.95. A cell qualifies when no obstacle lies within
// 0.5 units of it and the manager's own position sees it unobstructed from more than 2.5 units away.
// The manager's position is the reference point, so it rides on the squad centre.
//
// One instance, reached through `instance` (set in Awake).
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class BossSpawnManager : public engine::Component {
public:
    static inline BossSpawnManager* instance = nullptr;

    // The ground lies on layer 16; scenery obstacles lie on the default layer (where sight rays and
    // leaps meet them) or on layers 4 and 12.
    static constexpr int kGroundLayer = 16;
    static constexpr int kObstacleLayerDefault = 0;
    static constexpr int kObstacleLayerA = 4;
    static constexpr int kObstacleLayerB = 12;
    static constexpr float kGroundRayLength = 100;  // camera rays to the ground
    static constexpr float kObstacleClearance = 0.5f;
    static constexpr float kMinDistance = 2.5f;  // from the manager
    static constexpr float kSightHeight = 1;     // the sight ray runs at this height
    static constexpr float kFxLifetime = 3;      // seconds
    static constexpr float kTestModeInterval = 0.5f;

    // --- settings ---
    engine::Ref<engine::Camera> cam;      // the gameplay camera; the main camera when unset
    engine::LayerMask groundLayerMask;    // set in Start to the ground layer
    engine::LayerMask obstacleLayerMask;  // set in Start to the obstacle layers
    engine::Ref<engine::GameObject> bossSpawnFxTemplate;
    bool testMode = false;  // debugging: search and show a spot every half second

    // [0][0]: ground under the screen's lower-left corner; [1][1]: under its upper-right corner.
    std::array<std::array<engine::Vector3, 2>, 2> viewportPoints{};

    void Awake() override;
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    // A free spot on the visible ground; false (and the zero vector) when no cell qualifies.
    bool GetSpawnPosition(engine::Vector3& spawnPosition);
    // The ground point under a viewport point; the zero vector, logged, when the ray finds no "Ground".
    engine::Vector3 GetViewportPoint(float x, float y);
    float GetXPercentage(float percentage, engine::Vector3 min, engine::Vector3 max) const;
    float GetZPercentage(float percentage, engine::Vector3 min, engine::Vector3 max) const;
    // The arrival effect at `position` under the effects container, gone after kFxLifetime.
    void SpawnFx(engine::Vector3 position);

private:
    engine::Routine TestSearch();
    bool Qualifies(engine::Vector3 candidate) const;
};
