/*
 * Reads both table indices afresh on each call, falling back to 1 when their source is absent.
 */
#include "battle/TableIndex.h"

#include "data/DataLoader.h"
#include "flow/GameManager.h"

int PlayerLevel() {
    const DataLoader* loader = DataLoader::Instance();
    return loader ? loader->GetCurrentPlayerLevel() : 1;
}

int CurrentWorld() {
    return engine::InstanceOr(GameManager::instance, &GameManager::currentWorldNumber, 1);
}
