#include "flow/LoadingScene.h"

VEXLINGS_COMPONENT(LoadingScene);

void LoadingScene::Awake() {
    instance = this;
}

void LoadingScene::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LoadingScene::StartLoading() {
    loadingStarted = true;
}
