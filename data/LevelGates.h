// The scenery that follows the player level, as the economy's CheckClosedWalls reaches it: closed
// walls and hiding objects implement these. The economy looks them up in the loaded scenes on every
// check, hidden (inactive) objects included, because an object that starts hidden never wakes to
// register itself anywhere.
#pragma once

#include "engine/Component.h"

// A wall blocking part of a world until a level.
class LevelWall : public engine::Component {
public:
    virtual void Check(int currentLevel) = 0;
    // Language change: the requirement in the current language.
    virtual void UpdateText() = 0;
};

// Scenery shown from a level on.
class LevelScenery : public engine::Component {
public:
    virtual void UpdateObject(int playerLevel) = 0;
};
