// UIInput: routes pointers to the UI, as an event system does. A window client,
// the headless runner or a test feeds it presses, moves and releases in screen
// pixels (origin lower-left, y up); it raycasts the widgets, sends the pointer
// events of EventSystems.h, and mirrors the pointer into Input (the mouse for
// pointer -1, touches for fingers 0 and up).
//
// Hit order: root canvases from the highest sort order down; inside a canvas
// the graphic drawn last wins: later siblings over earlier ones, children over
// their parents. Only raycast targets count (see Graphic).
//
// Events are sent at once, from the feeding call; feed between frames (never
// from inside a component's tick). Pointer state holds Refs, so widgets
// destroyed meanwhile simply stop receiving events.
#pragma once

#include <map>
#include <vector>

#include "engine/EventSystems.h"

namespace engine {

class Graphic;

class UIInput {
public:
    static constexpr int kMousePointer = -1;

    // A press travels this many pixels before it counts as a drag.
    float dragThreshold = 10.0f;
    // Mirror the pointers into Input's mouse and touches.
    bool feedInput = true;

    void PointerDown(Vector2 screen, int pointerId = kMousePointer);
    void PointerMove(Vector2 screen, int pointerId = kMousePointer);
    void PointerUp(Vector2 screen, int pointerId = kMousePointer);
    // Press and release at one point.
    void Tap(Vector2 screen, int pointerId = kMousePointer);
    // Press at `from`, move to `to` in `steps` equal moves, release there.
    void Drag(Vector2 from, Vector2 to, int steps = 4, int pointerId = kMousePointer);

    // The topmost raycast target under the point, or nullptr.
    Graphic* RaycastTopmost(Vector2 screen) const;
    // Every raycast target under the point, topmost first.
    std::vector<Graphic*> RaycastAll(Vector2 screen) const;
    // True when a raycast target is under the point (a game uses it to let UI presses not move the world).
    bool IsPointerOverUI(Vector2 screen) const { return RaycastTopmost(screen) != nullptr; }

    // Whether the pointer is down, and its event data (nullptr when up).
    const PointerEventData* pointer(int pointerId = kMousePointer) const;

private:
    std::map<int, PointerEventData> pressed_;
};

}  // namespace engine
