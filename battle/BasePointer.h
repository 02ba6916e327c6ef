// BasePointer: a pointer at the edge of the screen towards the nearest of its targets (world
// positions), with the distance to it in whole units followed by "m". It shows only while that
// target is within `showDistance` of the squad centre and, outside the tutorial, once the booster
// tutorial is done. A target on screen gets the pointer image on it and no arrow; one off screen
// gets the image pushed to the border with the arrow turned towards it. Targets behind the squad
// that project above the centre are mirrored, so the arrow never points the wrong way.
//
// The variants fill `targets` before each physics tick: CarPointer (the car), FuelPointer (the
// canisters left) and NewSurvivorPointer (the cages).
#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

class BasePointer : public engine::Component {
public:
    static constexpr std::string_view kShowDistance = "ShowDistance";
    static constexpr float kShowDistanceDelay = 0.5f;
    // Extra margin at the bottom edge (the booster buttons sit there); the HUD sets it to 0.
    static inline float bottomOffset = 200;

    // --- settings (scene) ---
    engine::Ref<engine::Transform> arrow;
    engine::Ref<engine::RectTransform> CanvasRect;
    engine::Ref<engine::Text> distanceText;
    float showDistance = 20;
    engine::Ref<engine::Animator> showPointerAnim;
    engine::Ref<engine::RectTransform> pointerImage;
    engine::Ref<engine::Transform> cameraTarget;
    float borderSpace = 0;  // half the larger side of the pointer image; from it when 0

    // --- state ---
    std::vector<engine::Vector3> targets;
    bool showArrow = true;

    void Awake() override;
    void FixedUpdate() override;
    void Fields(engine::FieldVisitor& v) override;

    void ShowDistance();  // called by name: the distance text appears

    // Where the pointer image goes for a target at viewport point `viewport`, on a canvas of
    // `canvas` size; `behind`: the target's z is below the squad centre's. Sets `onScreen`.
    static engine::Vector2 PlaceOnCanvas(engine::Vector3 viewport, engine::Vector2 canvas, bool behind,
                                         float borderSpace, float bottomOffset, bool& onScreen);
    // The distance text of a target `distance` away: whole units and "m".
    static std::string DistanceLabel(float distance);

protected:
    // The variant's targets for this tick.
    virtual void CollectTargets() {}
    void SetShown(bool shown);

private:
    void FindCameraTarget();
    bool shown_ = false;
};
