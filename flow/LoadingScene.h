// The loading screen of the loading scene. So far only the call with which the
// data holder lets it go on once the game data has started up.
#pragma once

#include "data/DataStartUpListener.h"
#include "engine/Component.h"

class LoadingScene : public engine::Component, public DataStartUpListener {
public:
    static inline LoadingScene* instance = nullptr;

    bool loadingStarted = false;  // StartLoading was called

    void Awake() override;

    // Data holder, at the end of its start-up: load the main scene behind the loading screen.
    void StartLoading() override;
};
