// A wall that blocks part of a world until the player reaches a level. Its
// text and its look build on this class.
#pragma once

#include "engine/Component.h"

class ClosedWall : public engine::Component {
public:
    int levelRequired = 0;

    void Fields(engine::FieldVisitor& v) override;

    // Level gates of the economy: the wall is destroyed once currentLevel >= levelRequired.
    void Check(int currentLevel);
    // When the language changes: redraws the level requirement.
    void UpdateText();
};
