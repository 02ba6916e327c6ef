// CanvasGroup: settings for a whole UI subtree. Groups multiply: a widget is
// interactable only when every group above it is, and takes the pointer only
// when every group above it blocks raycasts.
#pragma once

#include "engine/Component.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Walks the object and its parents through their enabled groups.
    static bool BlocksRaycasts(const GameObject& object);
    static bool AllowsInteraction(const GameObject& object);
    // The product of the alphas above (and on) the object.
    static float Alpha(const GameObject& object);

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
