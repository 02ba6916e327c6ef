/*
 * Puts a map point on the reinforcement manager's list, reports whether a cage may fall there and
 * drops one, keeping a reference that closes the point while that cage exists.
 */
#include "battle/SurvivorSpawn.h"

#include "battle/NewSurvivor.h"
#include "battle/SpawnManager.h"
#include "data/DataLoader.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(SurvivorSpawn);

void SurvivorSpawn::Start() {
    if (SpawnManager::instance) SpawnManager::instance->survivorSpawns.emplace_back(this);
}

bool SurvivorSpawn::isReady() const {
    if (newSurvivor) return false;
    // Without the data holder or the game manager the values fall back to 1, so the point is
    // judged for level 1 on world 1.
    const DataLoader* loader = DataLoader::Instance();
    const int level = loader ? loader->GetCurrentPlayerLevel() : 1;
    const int world = engine::InstanceOr(GameManager::instance, &GameManager::currentWorldNumber, 1);
    return IsUsable(level, world);
}

void SurvivorSpawn::Spawn() {
    NewSurvivor* cage = SpawnManager::instance ? SpawnManager::instance->GetNewSurvivor() : nullptr;
    if (!cage) {
        engine::Log::Error("SurvivorSpawn " + gameObject().name + ": no cage template to drop");
        return;
    }
    engine::GameObject& made =
        engine::Instantiate(cage->gameObject(), transform().position(), engine::Quaternion::identity());
    newSurvivor = made.GetComponent<NewSurvivor>();
}
