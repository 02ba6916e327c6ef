/*
 * Runs the loading screen as a chain of named coroutines. StartLoading starts Loading, which sets
 * the ring stepping, requests the main scene and hands over to EndLoading; that one waits for the
 * scene, then for the camera and the data holder, and closes with the fade and the unload. The
 * steps talk through members: operation tells of a failed load, camOnPos is set by WaitForCamera
 * through a reference, and faded tells outsiders that the screen is done. Update runs beside the
 * chain and only shrinks images.
 */
#include "flow/LoadingScene.h"

#include "battle/CameraRig.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(LoadingScene);

void LoadingScene::Fields(engine::FieldVisitor& v) {
    v.Field("loadingImages", loadingImages);
    v.Field("backGround", backGround);
    v.Field("title", title);
    v.Field("camX", camX);
    v.Field("noInternetPanel", noInternetPanel);
}

void LoadingScene::Awake() {
    ClaimInstance(instance);
}

void LoadingScene::Start() {
    ring_.images = loadingImages;
    ring_.Prepare();
    StartCoroutine(kConnectionCheck, CheckConnection());
}

void LoadingScene::Update() {
    ring_.Shrink(engine::Time::unscaledDeltaTime());
}

engine::Routine LoadingScene::CheckConnection() {
    if (!StaticConstants::NeedInternetConnection) co_return;
    co_await engine::WaitForSecondsRealtime{kConnectionGrace};
    while (true) {
        if (engine::GameObject* panel = noInternetPanel.get())
            panel->SetActive(!StaticConstants::IsConnectedToInternet());
        co_await engine::WaitForSecondsRealtime{kConnectionPeriod};
    }
}

void LoadingScene::StartLoading() {
    // A repeated call ends here, so one component requests the main scene at most once.
    if (loadingStarted) return;
    loadingStarted = true;
    StartCoroutine(kLoading, Loading());
}

engine::Routine LoadingScene::Loading() {
    co_await engine::WaitForSecondsRealtime{kStartDelay};
    StartCoroutine(kAnimation, Animation());
    // With the main scene already loaded, operation stays null, which is why EndLoading tests it
    // before asking for failed().
    if (!MainSceneIn())
        operation = engine::SceneManager::LoadSceneAsync(kMainScene, engine::LoadSceneMode::Additive);
    StartCoroutine(kEndLoading, EndLoading());
}

engine::Routine LoadingScene::Animation() {
    while (true) {
        ring_.Step();
        co_await engine::WaitForSecondsRealtime{LoadingRing::kStepSeconds};
    }
}

bool LoadingScene::MainSceneIn() const {
    const engine::Scene* scene = engine::SceneManager::GetSceneByName(kMainScene);
    return scene && scene->isLoaded();
}

engine::Routine LoadingScene::EndLoading() {
    co_await engine::NextFrame{};
    // The failure test ends the wait for a scene that will never arrive; without it the coroutine
    // would hang silently.
    co_await engine::WaitUntil{[this] { return MainSceneIn() || (operation && operation->failed()); }};
    if (!MainSceneIn()) {
        engine::Log::Error(std::string("LoadingScene: the scene \"") + kMainScene + "\" could not be loaded");
        co_return;
    }
    // What the game makes from now on belongs to the main scene, not to this one, which goes.
    if (engine::Scene* main = engine::SceneManager::GetSceneByName(kMainScene))
        engine::SceneManager::SetActiveScene(*main);
    if (engine::GameObject* camera = camX.get()) engine::Destroy(*camera);
    // Cleared before WaitForCamera starts, since the wait below must not pass on an old value.
    camOnPos = false;
    co_await engine::WaitForSecondsRealtime{kCamDelay};
    StartCoroutine(kCamSpeed, WaitForCamera(camOnPos));
    co_await engine::WaitUntil{[this] { return camOnPos && DataLoader::initialized; }};
    // Stepping stops first so that no new image appears during the fade; the last one still
    // shrinks away, because Update keeps running.
    StopCoroutine(kAnimation);
    ring_.ShrinkPrevious();
    co_await FadeOut(backGround, title);
    faded = true;
    engine::SceneManager::UnloadSceneAsync(kLoadingScene);
}

engine::Routine LoadingScene::WaitForCamera(bool& atRest) {
    CameraRig* rig = engine::FindObjectOfType<CameraRig>();
    if (!rig) {
        engine::Log::Warning("Loading: no camera rig to wait for");
        atRest = true;
        co_return;
    }
    // Held as a reference because the rig can be destroyed while the coroutine is suspended; a raw
    // pointer would then dangle.
    const engine::Ref<CameraRig> ref(rig);
    const double until = engine::Time::unscaledTimeAsDouble() + kCamWaitLimit;
    engine::Vector3 last = rig->transform().position();
    while (true) {
        // Physics stands at time scale 0, and so does the camera: a frame is as good as a tick then.
        if (engine::Time::timeScale() > 0)
            co_await engine::WaitForFixedUpdate{};
        else
            co_await engine::NextFrame{};
        const CameraRig* now = ref.get();
        if (!now) break;  // gone with its scene: nothing left to wait for
        const engine::Vector3 at = now->transform().position();
        if (engine::Vector3::Distance(at, last) <= kCamTolerance) break;
        if (engine::Time::unscaledTimeAsDouble() >= until) {
            engine::Log::Warning("Loading: the camera is still moving after " +
                                 std::to_string(int(kCamWaitLimit)) + " s; going on");
            break;
        }
        // Each tick is compared with the one before, not with the start: steps of 0.5, 0.02 and
        // 0.008 end the wait at the third.
        last = at;
    }
    atRest = true;
}

engine::Routine LoadingScene::FadeOut(engine::Ref<engine::Image> backGround,
                                      engine::Ref<engine::Image> title) {
    // Opacity falls by one per second, so from 1 at 0.02 s a frame the fade takes about 50 frames.
    // A missing or destroyed background ends it at once.
    while (engine::Image* back = backGround.get()) {
        if (back->color.a <= 0) break;
        back->color.a -= engine::Time::unscaledDeltaTime();
        if (engine::Image* top = title.get()) top->color = back->color;
        co_await engine::NextFrame{};
    }
}
