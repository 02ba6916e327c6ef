// LoadingMainScene: the pre-loader. A second after it is created it loads the loading scene (build
// index 2) in the background with its activation held, and lets it in two seconds after the load
// has come as far as it goes without activation.
#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"

class LoadingMainScene : public engine::Component {
public:
    static constexpr std::string_view kLoadScene = "LoadScene";
    static constexpr std::string_view kContinueGame = "ContinueGame";
    static constexpr std::string_view kWaitContinueGame = "WaitContinueGame";
    static constexpr int kLoadingScene = 2;        // build index of the loading scene
    static constexpr double kStartDelay = 1.0;     // seconds before the load starts
    static constexpr float kHeldProgress = 0.89f;  // a held load stops short of 1 at this or above
    static constexpr float kContinueDelay = 1.0f;
    static constexpr double kActivateDelay = 1.0;

    engine::AsyncOperationPtr asyncOperation;
    bool done = false;

    void Awake() override;
    void ContinueGame();

private:
    engine::Routine LoadScene();
    engine::Routine WaitContinueGame();
};
