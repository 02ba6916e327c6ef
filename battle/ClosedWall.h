// ClosedWall: scenery that blocks part of a world until the player reaches `levelRequired`. Its 3D
// text reads "Reach level x to unlock" in the player's language. The economy's CheckClosedWalls asks
// every wall to check itself at interface start-up, at match start and at every reset; the wall also
// checks itself before its first tick.
#pragma once

#include "data/LevelGates.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/TextMesh.h"
#include "engine/Transform.h"

class ClosedWall : public LevelWall {
public:
    static constexpr float kTextTilt = 75.0f;  // degrees about x, so the text faces the camera

    // --- settings ---
    engine::Ref<engine::TextMesh> levelText;
    engine::Ref<engine::Transform> canvasRect;  // holder of the text
    int levelRequired = 0;
    bool rotateTextRuntime = false;

    // --- state ---
    engine::Ref<engine::Renderer> meshRenderer;  // draws levelText

    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    // The wall is destroyed once currentLevel >= levelRequired.
    void Check(int currentLevel) override;
    // Language change: the requirement in the current language and its font.
    void UpdateText() override;
};
