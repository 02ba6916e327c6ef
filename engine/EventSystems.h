// Pointer events of the UI layer. UIInput raycasts the pointer against the
// widgets, then calls these interfaces on components of the hit object or,
// when it has none, of the nearest parent that has one (all such components
// of that object, in component order, if active and enabled).
//
// Sequence for one pointer: OnPointerDown on press; once it has moved
// dragThreshold pixels, OnBeginDrag then OnDrag per move (the drag target is
// chosen at press: the nearest IDragHandler up from the hit); OnPointerUp on
// release to the press target; OnPointerClick when the release is over the
// same click target and no drag took the press away; OnEndDrag last.
#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int pointerId = -1;  // -1 the mouse, otherwise a finger
    Vector2 position;
    Vector2 delta;  // since the previous event of this pointer
    Vector2 pressPosition;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    // The widget under the pointer now, the one under it at the press, and the event targets.
    Ref<GameObject> pointerCurrentRaycast;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
