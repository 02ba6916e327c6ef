// LoadingRing: the loading animation of the loading screen and of the in-game loading overlay. The
// images are shown one after another in a ring, each at full size and opacity, and the one shown
// before shrinks away behind it (opacity down by the frame time, width and height by kShrinkSpeed
// per second) until its width reaches 0. It runs on real time, so a game frozen at time scale 0
// does not hold a loading screen.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Image;
}

class LoadingRing {
public:
    static constexpr double kStepSeconds = 0.08;  // real seconds an image is the newest
    static constexpr float kShrinkSpeed = 75.0f;  // reference pixels per second

    std::vector<engine::Ref<engine::Image>> images;
    engine::Vector2 startSize;  // the full size of an image
    int currentImg = 0;         // the next image to show

    // Takes the full size from the first image (when none is known yet) and shrinks every image to
    // nothing.
    void Prepare();
    // One step of the ring: the next image shows, the one before starts shrinking.
    void Step();
    // Starts shrinking the image shown last.
    void ShrinkPrevious();
    // Every frame: the shrinking images shrink by `seconds` more.
    void Shrink(float seconds);

    bool shrinking(int index) const;

private:
    int Previous() const;
    void StartShrinking(int index);
    std::vector<bool> shrinking_;
};
