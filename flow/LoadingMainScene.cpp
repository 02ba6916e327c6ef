/*
 * Loads one scene with its activation held, then releases it through a chain: LoadScene polls the
 * progress and schedules ContinueGame, which starts WaitContinueGame, which allows activation.
 * Only then can the polling loop see the load as done and finish.
 */
#include "flow/LoadingMainScene.h"

#include "engine/Log.h"

VEXLINGS_COMPONENT(LoadingMainScene);

void LoadingMainScene::Awake() {
    StartCoroutine(kLoadScene, LoadScene());
}

// Waits in real time: nothing of the game runs yet, and a time scale left at 0 must not hold it.
engine::Routine LoadingMainScene::LoadScene() {
    co_await engine::WaitForSecondsRealtime{kStartDelay};
    asyncOperation = engine::SceneManager::LoadSceneAsync(kLoadingScene, engine::LoadSceneMode::Single);
    if (!asyncOperation || asyncOperation->failed()) {
        engine::Log::Error("LoadingMainScene: no scene at build index " + std::to_string(kLoadingScene));
        co_return;
    }
    asyncOperation->allowSceneActivation = false;
    while (!asyncOperation->isDone()) {
        // This test runs every frame, but the release must be scheduled once: IsInvoking blocks a
        // repeat until ContinueGame runs, and done blocks it from then on.
        if (asyncOperation->progress() >= kHeldProgress && !asyncOperation->allowSceneActivation && !done &&
            !IsInvoking(kContinueGame))
            Invoke(kContinueGame, &LoadingMainScene::ContinueGame, kContinueDelay);
        co_await engine::NextFrame{};
    }
    engine::Log::Info("load done");
}

void LoadingMainScene::ContinueGame() {
    done = true;
    StartCoroutine(kWaitContinueGame, WaitContinueGame());
}

engine::Routine LoadingMainScene::WaitContinueGame() {
    co_await engine::WaitForSecondsRealtime{kActivateDelay};
    if (asyncOperation) asyncOperation->allowSceneActivation = true;
}
