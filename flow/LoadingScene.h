// LoadingScene: the loading screen of the loading scene. The data holder calls StartLoading at the
// end of its start-up; half a second later the ring starts and the main scene loads on top. The
// screen stays until the main scene is in, its camera rig has come to rest and the main menu has
// registered with the data holder (DataLoader::initialized); then it fades out and the loading
// scene is unloaded.
//
// The camera counts as at rest when it moved less than kCamTolerance between two physics ticks; a
// rig that never settles, or none at all, stops the wait after kCamWaitLimit real seconds (or at
// once) with a warning, so the screen never stays up for good. Everything here runs on real time.
#pragma once

#include <string_view>
#include <vector>

#include "data/DataStartUpListener.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "flow/LoadingRing.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

class LoadingScene : public engine::Component, public DataStartUpListener {
public:
    static inline LoadingScene* instance = nullptr;

    static constexpr std::string_view kLoading = "Loading";
    static constexpr std::string_view kEndLoading = "EndLoading";
    static constexpr std::string_view kCamSpeed = "CamSpeed";
    static constexpr std::string_view kAnimation = "LoadingAnimation";
    static constexpr std::string_view kConnectionCheck = "CheckConnection";
    static constexpr const char* kMainScene = "MainScene";
    static constexpr const char* kLoadingScene = "Loading";
    static constexpr double kStartDelay = 0.5;
    static constexpr double kCamDelay = 0.1;
    static constexpr double kConnectionPeriod = 1.0;
    static constexpr double kConnectionGrace = 2.0;
    static constexpr float kCamTolerance = 0.01f;  // units between two physics ticks
    static constexpr double kCamWaitLimit = 5.0;   // real seconds the camera is waited for

    // --- settings ---
    std::vector<engine::Ref<engine::Image>> loadingImages;
    engine::Ref<engine::Image> backGround;
    engine::Ref<engine::Image> title;
    engine::Ref<engine::GameObject> camX;  // the loading scene's own camera
    engine::Ref<engine::GameObject> noInternetPanel;

    // --- state ---
    bool loadingStarted = false;  // StartLoading was called
    bool camOnPos = false;
    bool faded = false;  // the screen has faded out and its scene is being unloaded
    engine::AsyncOperationPtr operation;

    void Awake() override;
    void Start() override;
    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    // Data holder, at the end of its start-up: load the main scene behind the loading screen.
    void StartLoading() override;

    const LoadingRing& ring() const { return ring_; }

    // Waits until the free-look camera rig stands still between two physics ticks, for at most
    // kCamWaitLimit real seconds; sets `atRest` when it ends. Shared with the in-game overlay.
    static engine::Routine WaitForCamera(bool& atRest);
    // Lowers the opacity of `backGround` by the real frame time each frame (and gives `title` its
    // colour with that opacity) until it is gone.
    static engine::Routine FadeOut(engine::Ref<engine::Image> backGround, engine::Ref<engine::Image> title);

private:
    engine::Routine Loading();
    engine::Routine EndLoading();
    engine::Routine Animation();
    engine::Routine CheckConnection();
    bool MainSceneIn() const;

    LoadingRing ring_;
};
