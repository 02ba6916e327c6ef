// Loading: the in-game loading overlay, held by the main menu, which shows it around every swap of
// the world or arena scene (GUI.Loading(true / false) from the game mode controller). It fades out
// once the camera has settled (as the loading screen does, bounded in time) and then, in arena
// mode, tells the controller that the arena is ready.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "flow/LoadingRing.h"

namespace engine {
class Image;
}

class Loading : public engine::Component {
public:
    static constexpr std::string_view kAnimation = "LoadingAnimation";
    static constexpr std::string_view kCamSpeed = "CamSpeed";
    static constexpr float kRaise = 1.1f;  // opacity added to the background and title when shown
    static constexpr double kCamDelay = 0.1;

    std::vector<engine::Ref<engine::Image>> loadingImages;
    engine::Ref<engine::Image> backGround;
    engine::Ref<engine::Image> title;

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    void StartLoading();
    void EndLoading();

    bool shown() const;
    const LoadingRing& ring() const { return ring_; }

private:
    engine::Routine Animation();
    engine::Routine CamSpeed();

    LoadingRing ring_;
    bool camOnPos_ = false;
};
