#include "flow/LoadingScene.h"

VEXLINGS_COMPONENT(LoadingScene);

void LoadingScene::Awake() {
    ClaimInstance(instance);
}

void LoadingScene::StartLoading() {
    loadingStarted = true;
}
