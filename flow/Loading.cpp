/*
 * Runs the overlay from StartLoading to its fade-out. One routine steps the image ring at a fixed
 * interval while Update shrinks the images between steps; a second, started by EndLoading, waits
 * for the camera, fades the overlay and switches it off.
 */
#include "flow/Loading.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"

VEXLINGS_COMPONENT(Loading);

void Loading::Fields(engine::FieldVisitor& v) {
    v.Field("loadingImages", loadingImages);
    v.Field("backGround", backGround);
    v.Field("title", title);
}

void Loading::Update() {
    // Unscaled time keeps the images shrinking while the time scale is 0.
    ring_.Shrink(engine::Time::unscaledDeltaTime());
}

bool Loading::shown() const {
    return gameObject().activeSelf();
}

void Loading::StartLoading() {
    for (engine::Image* image : {backGround.get(), title.get()})
        if (image) image->color.a += kRaise;
    ring_.images = loadingImages;
    ring_.Prepare();
    gameObject().SetActive(true);
    // Drops a fade-out left from an earlier EndLoading, which would otherwise switch the overlay
    // off during the new load.
    StopAllCoroutines();
    StartCoroutine(kAnimation, Animation());
}

void Loading::EndLoading() {
    if (!shown()) return;
    StopCoroutine(kCamSpeed);
    StartCoroutine(kCamSpeed, CamSpeed());
}

engine::Routine Loading::Animation() {
    while (true) {
        ring_.Step();
        co_await engine::WaitForSecondsRealtime{LoadingRing::kStepSeconds};
    }
}

engine::Routine Loading::CamSpeed() {
    co_await engine::WaitForSecondsRealtime{kCamDelay};
    camOnPos_ = false;
    co_await LoadingScene::WaitForCamera(camOnPos_);
    // Stepping has to end first, or the next step would bring another image to full size during
    // the fade.
    StopCoroutine(kAnimation);
    ring_.ShrinkPrevious();
    co_await LoadingScene::FadeOut(backGround, title);
    gameObject().SetActive(false);  // ends this routine and every other one of the overlay
    if (GameManager* game = GameManager::instance; game && game->currentGameMode == GameModes::Arena)
        game->ArenaReadyToStart();
}
