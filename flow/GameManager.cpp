#include "flow/GameManager.h"

VEXLINGS_COMPONENT(GameManager);

void GameManager::Fields(engine::FieldVisitor& v) {
    v.Field("bossKillsForOpenWorld", bossKillsForOpenWorld);
    v.Field("worldNames", worldNames);
    v.Field("floatingTextTemplate", floatingTextTemplate);
    v.Field("inGameUpgrade", inGameUpgrade);
}

void GameManager::Awake() {
    instance = this;
}

void GameManager::Start() {}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::Reset() {}
