// ScrollRect: a scroll view. Dragging inside it moves `content` within
// `viewport` along the enabled axes; with Clamped movement the content never
// uncovers the viewport (content smaller than the viewport stays put, aligned
// by its pivot). There is no inertia or elastic spring: the content stops
// where the pointer leaves it.
//
// Normalised position: 0 shows the content's left (bottom) edge, 1 its right
// (top) edge, per axis.
#pragma once

#include "engine/Component.h"
#include "engine/EventSystems.h"
#include "engine/Rect.h"
#include "engine/UIEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Clamped };

    Ref<RectTransform> content;
    // The visible window; when unset, the scroll view's own rectangle.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    // Called with the normalised position whenever the content moved.
    UIEvent<Vector2> onValueChanged;

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);
    bool isDragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void Awake() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    RectTransform* ViewRect();
    // The content's rectangle in the viewport's local space, widened to the viewport's size where it is
    // smaller (around the content's pivot), as clamping and normalised positions see it.
    Rect ContentBounds();
    // Moves the content by `delta` in viewport-local units, along the enabled axes.
    void MoveContent(Vector2 delta);
    // The correction that keeps a Clamped content over the viewport after moving it by `delta`.
    Vector2 ClampOffset(Vector2 delta);

    bool dragging_ = false;
    Vector2 pointerStart_;  // viewport-local point of the drag start
    Vector2 contentStart_;  // content bounds' minimum at the drag start, viewport-local
};

}  // namespace engine
