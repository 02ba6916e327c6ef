/*
 * Chains the stops into a route: a stop reached by the car retires itself and names its successor,
 * or ends the match when it has none. Spawning runs beside this as a call that keeps rescheduling
 * itself until the stop is passed.
 */
#include "battle/CarTargetPoint.h"

#include "battle/CameraTarget.h"
#include "battle/CarControll.h"
#include "battle/ZombiesSpawn.h"
#include "data/ArenaLeague.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(CarTargetPoint);

void CarTargetPoint::Fields(engine::FieldVisitor& v) {
    v.Field("nextPoints", nextPoints);
    v.Field("zombiesSpawns", zombiesSpawns);
    v.Field("spawnDelay", spawnDelay);
    v.Field("minDistance", minDistance);
}

void CarTargetPoint::Awake() {
    if (CameraTarget* target = engine::FindObjectOfType<CameraTarget>(true))
        cameraTarget = &target->transform();
}

void CarTargetPoint::OnTriggerEnter(engine::Collider& other) {
    if (isPassed) return;
    CarControll* car = other.GetComponentInParent<CarControll>();
    // Only the car's own target moves it on: a stop it brushes on the way is not its route.
    if (!car || car->targetPoint.get() != &transform()) return;

    // Only stops that still exist enter the draw, so the pick cannot land on an empty reference.
    std::vector<CarTargetPoint*> next;
    for (const auto& ref : nextPoints)
        if (CarTargetPoint* point = ref.get()) next.push_back(point);
    // Set before the car is moved on, so another of its colliders entering changes nothing.
    isPassed = true;
    StopSpawnZombies();
    if (!next.empty()) {
        CarTargetPoint& chosen =
            *next[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(next.size())))];
        car->NewTarget(chosen, chosen.IsFinish());
        engine::Destroy(gameObject());
        return;
    }
    // A stop whose successors are all gone is logged, then ends the route like a finish.
    if (!IsFinish()) engine::Log::Error("CarTargetPoint " + gameObject().name + ": its next points are gone");
    car->Stop();
    if (GameManager* game = GameManager::instance) game->WinArena();
}

void CarTargetPoint::SpawnZombies() {
    const engine::Vector3 centre = cameraTarget ? cameraTarget->position() : engine::Vector3{};
    for (const auto& ref : zombiesSpawns) {
        ZombiesSpawn* spawn = ref.get();
        if (!spawn || engine::Vector3::Distance(spawn->transform().position(), centre) <= minDistance)
            continue;
        spawn->Spawn(ArenaLeague::StagePower(), false);
        break;
    }
    // Rescheduled even when no entry point was far enough away, so spawning resumes once the squad
    // moves.
    Invoke(kSpawnZombies, &CarTargetPoint::SpawnZombies, spawnDelay);
}

void CarTargetPoint::StopSpawnZombies() {
    CancelInvoke(kSpawnZombies);
}
