/*
 * Searches a grid of ground points for the first one where a boss can appear. GetSpawnPosition
 * finds two opposite corners of the visible ground with camera rays, lays the grid between them
 * and hands each cell to Qualifies. Start builds the layer masks that both kinds of query use, so
 * it has to run before a search. The arrival effect is separate: a caller passes the found spot to
 * SpawnFx, as TestSearch does.
 */
#include "battle/BossSpawnManager.h"

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(BossSpawnManager);

using engine::Vector3;

namespace {

constexpr const char* kGroundTag = "Ground";

// The grid's fractions are accumulated in single precision: the value near 0.45 then falls just
// inside the skipped band, and the last row lands just below 0.05.
constexpr float kRowStart = 0.65f;
constexpr float kStep = 0.05f;
constexpr float kSkipAbove = 0.05f;  // rows strictly between these two are skipped
constexpr float kSkipBelow = 0.45f;

}  // namespace

void BossSpawnManager::Fields(engine::FieldVisitor& v) {
    v.Field("cam", cam);
    v.Field("bossSpawnFxTemplate", bossSpawnFxTemplate);
    v.Field("testMode", testMode);
}

void BossSpawnManager::Awake() {
    ClaimInstance(instance);
}

void BossSpawnManager::Start() {
    groundLayerMask = 1 << kGroundLayer;
    // One bit per layer: layers 0, 4 and 12 give 1 + 16 + 4096 = 4113.
    obstacleLayerMask = (1 << kObstacleLayerDefault) | (1 << kObstacleLayerA) | (1 << kObstacleLayerB);
    if (testMode) StartCoroutine(TestSearch());
}

Vector3 BossSpawnManager::GetViewportPoint(float x, float y) {
    const engine::Camera* camera = cam ? cam.get() : engine::Camera::main();
    if (camera) {
        engine::RaycastHit hit;
        const engine::Ray ray = camera->ViewportPointToRay({x, y, 0});
        // The mask limits the ray to the ground layer, and the tag must match as well. A missing
        // camera, a miss and a wrong tag all end in the error below.
        if (engine::Physics::Raycast(ray, hit, kGroundRayLength, groundLayerMask) && hit.gameObject() &&
            hit.gameObject()->CompareTag(kGroundTag))
            return hit.point;
    }
    engine::Log::Error("Cant find Ground");
    return {};
}

float BossSpawnManager::GetXPercentage(float percentage, Vector3 min, Vector3 max) const {
    // The fraction is taken of the straight distance between the corners, not of their x
    // difference: from (0, 0, 0) to (6, 0, 8) the distance is 10, so 0.5 gives x 5.
    return min.x + Vector3::Distance(min, max) * percentage;
}

float BossSpawnManager::GetZPercentage(float percentage, Vector3 min, Vector3 max) const {
    return min.z + Vector3::Distance(min, max) * percentage;
}

bool BossSpawnManager::GetSpawnPosition(Vector3& spawnPosition) {
    spawnPosition = {};
    viewportPoints[0][0] = GetViewportPoint(0, 0);
    viewportPoints[1][1] = GetViewportPoint(1, 1);
    const Vector3 min = viewportPoints[0][0];
    const Vector3 max = viewportPoints[1][1];

    // Rows run from larger z to smaller and columns from smaller x to larger. The first cell that
    // qualifies ends the search, so this order is also the order of preference.
    for (float z = kRowStart; z > 0.0f; z -= kStep) {
        if (z > kSkipAbove && z < kSkipBelow) continue;
        for (float x = 0.0f; x < 1.0f; x += kStep) {
            // Candidates lie at height 0, whatever height the camera rays hit.
            const Vector3 candidate{GetXPercentage(x, min, max), 0.0f, GetZPercentage(z, min, max)};
            if (Qualifies(candidate)) {
                spawnPosition = candidate;
                return true;
            }
        }
    }
    return false;
}

bool BossSpawnManager::Qualifies(Vector3 candidate) const {
    // Trigger colliders count as obstacles here too.
    if (!engine::Physics::OverlapSphere(candidate, kObstacleClearance, obstacleLayerMask,
                                        engine::QueryTriggerInteraction::Collide)
             .empty())
        return false;
    const Vector3 own = transform().position();
    // Both ends share one height, so the ray is level and the distance purely horizontal: from (0,
    // 0) to (3, 4) in x and z it is 5.
    const Vector3 from{own.x, kSightHeight, own.z};
    const Vector3 to{candidate.x, kSightHeight, candidate.z};
    const float distance = Vector3::Distance(from, to);
    // Checked before the sight ray, which needs a direction; the outcome is the same.
    if (distance <= kMinDistance) return false;
    // The ray stops at the candidate, so obstacles beyond it do not matter.
    return !engine::Physics::Raycast(from, to - from, distance, obstacleLayerMask);
}

void BossSpawnManager::SpawnFx(Vector3 position) {
    const engine::GameObject* original = bossSpawnFxTemplate.get();
    if (!original) return;
    engine::GameObject& fx = engine::Instantiate(*original, position, engine::Quaternion::identity(),
                                                 TransformParentManager::Fx());
    engine::Destroy(fx, kFxLifetime);
}

engine::Routine BossSpawnManager::TestSearch() {
    // The loop has no end of its own. The wait at its foot comes after failed searches too, which
    // gives the frame back each time.
    while (true) {
        Vector3 spot;
        if (GetSpawnPosition(spot)) SpawnFx(spot);
        co_await engine::WaitForSeconds{kTestModeInterval};
    }
}
