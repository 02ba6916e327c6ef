// UIArenaMode: the car mode's entry on the ranked-modes panel. Below `requiredLevel` it shows what
// level unlocks it instead of its play button. Its description fits itself to its box except in the
// languages whose glyphs the fitting would shrink too far (Chinese, Japanese, Korean).
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

class UIArenaMode : public engine::Component {
public:
    int requiredLevel = 1;
    engine::Ref<engine::Text> requiredLevelText;
    engine::Ref<engine::GameObject> levelRequired;  // shown while locked
    engine::Ref<engine::Button> buttonPlay;
    engine::Ref<engine::Text> description;

    void Fields(engine::FieldVisitor& v) override;

    void CheckLevel();
    void CheckBestFit();
    void Open();   // the play button, no requirement
    void Close();  // the requirement, no play button
};
