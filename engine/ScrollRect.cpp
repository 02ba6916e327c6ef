/*
 * Scrolls content by shifting its anchored position, with the measuring done in the viewport's
 * local space. The start of a drag records the pointer and the content's minimum corner; each
 * later drag event works out an absolute target from those two, adds the clamping correction and
 * passes the step to MoveContent. That method is the one place where content moves: it drops
 * disabled axes, converts units and notifies listeners. Setting a normalised position goes through
 * it too, but without the clamping.
 */
#include "engine/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"
#include "engine/RectTransformUtility.h"

namespace engine {

VEXLINGS_COMPONENT(ScrollRect);

namespace {
// Differences up to this size count as zero, so rounding errors do not trigger corrections or a
// division by a tiny range.
constexpr float kSlack = 0.001f;
}

RectTransform* ScrollRect::ViewRect() {
    if (RectTransform* v = viewport.get()) return v;
    return &EnsureRectTransform(gameObject());
}

// Takes the extremes of the transformed corners, so rotated or scaled content is measured by its
// upright bounding box. Without content the viewport's own rectangle stands in, which leaves
// nothing to scroll.
Rect ScrollRect::ContentBounds() {
    RectTransform* c = content.get();
    RectTransform* view = ViewRect();
    if (!c) return view->rect();
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (Vector3 corner : c->GetWorldCorners()) {
        view->Layout();
        Vector3 local = view->transform().InverseTransformPoint(corner);
        lo = {std::min(lo.x, local.x), std::min(lo.y, local.y)};
        hi = {std::max(hi.x, local.x), std::max(hi.y, local.y)};
    }
    Rect bounds = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
    Rect viewBounds = view->rect();
    // A content smaller than the window is treated as window-sized around its pivot.
    if (float excess = viewBounds.width - bounds.width; excess > 0) {
        // For a view 100 wide and content 60 wide at x = 10 with pivot 0.5, the excess is 40: x
        // becomes -10 and the width 100, 20 more on each side.
        bounds.x -= excess * c->pivot().x;
        bounds.width = viewBounds.width;
    }
    if (float excess = viewBounds.height - bounds.height; excess > 0) {
        bounds.y -= excess * c->pivot().y;
        bounds.height = viewBounds.height;
    }
    return bounds;
}

// With a view of 0 to 100 and content of 0 to 300, a delta of 20 would open a gap on the left:
// minOffset is -20, which cancels the move. A delta of -250 puts the right edge at 50, so
// maxOffset is 50 and the net move is -200. The bounds are at least as large as the view, so both
// edges cannot need correcting at once.
Vector2 ScrollRect::ClampOffset(Vector2 delta) {
    if (movementType == MovementType::Unrestricted) return {};
    Rect bounds = ContentBounds();
    Rect view = ViewRect()->rect();
    Vector2 offset;
    if (horizontal) {
        float minOffset = view.xMin() - (bounds.xMin() + delta.x);
        float maxOffset = view.xMax() - (bounds.xMax() + delta.x);
        if (minOffset < -kSlack)
            offset.x = minOffset;
        else if (maxOffset > kSlack)
            offset.x = maxOffset;
    }
    if (vertical) {
        float minOffset = view.yMin() - (bounds.yMin() + delta.y);
        float maxOffset = view.yMax() - (bounds.yMax() + delta.y);
        if (minOffset < -kSlack)
            offset.y = minOffset;
        else if (maxOffset > kSlack)
            offset.y = maxOffset;
    }
    return offset;
}

void ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Returning here keeps listeners from being called for a step that moves nothing.
    if (delta == Vector2{}) return;
    // The delta is in viewport-local units; the anchored position is in the content parent's units.
    RectTransform* view = ViewRect();
    Transform* parent = c->transform().parent();
    // A displacement is converted as the difference of two transformed points: the translations
    // cancel and only rotation and scale remain.
    Vector3 w0 = view->transform().TransformPoint(Vector3::zero());
    Vector3 w1 = view->transform().TransformPoint(Vector3{delta.x, delta.y, 0});
    Vector3 d = parent ? parent->InverseTransformPoint(w1) - parent->InverseTransformPoint(w0) : w1 - w0;
    c->SetAnchoredPosition(c->anchoredPosition() + Vector2{d.x, d.y});
    onValueChanged.Invoke(normalizedPosition());
}

// With a view of 0 to 100 and content of -50 to 250, the range is 200 and the result 50 / 200 =
// 0.25.
Vector2 ScrollRect::normalizedPosition() {
    Rect bounds = ContentBounds();
    Rect view = ViewRect()->rect();
    auto axis = [](float viewMin, float contentMin, float contentSize, float viewSize) {
        float range = contentSize - viewSize;
        // With no range to divide by, the answer is one of the two ends: 1 if the content starts
        // before the view's minimum edge, otherwise 0.
        if (std::fabs(range) < kSlack) return viewMin > contentMin + kSlack ? 1.0f : 0.0f;
        return (viewMin - contentMin) / range;
    };
    return {axis(view.xMin(), bounds.xMin(), bounds.width, view.width),
            axis(view.yMin(), bounds.yMin(), bounds.height, view.height)};
}

// The inverse of normalizedPosition: 0.25 over a range of 200 puts the content's minimum 50 before
// the view's. Values outside 0 to 1 are not limited here.
void ScrollRect::SetNormalizedPosition(Vector2 position) {
    Rect bounds = ContentBounds();
    Rect view = ViewRect()->rect();
    Vector2 wantedMin{view.xMin() - position.x * (bounds.width - view.width),
                      view.yMin() - position.y * (bounds.height - view.height)};
    MoveContent(wantedMin - bounds.min());
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition({value, normalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition({normalizedPosition().x, value});
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!content) return;
    // From the press, not from where the drag threshold was crossed, so the content keeps to the finger.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*ViewRect(), eventData.pressPosition,
                                                                  pointerStart_))
        return;
    contentStart_ = ContentBounds().min();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*ViewRect(), eventData.position, local))
        return;
    // Measured from the drag start rather than summed from event to event, so distance lost to
    // clamping is not carried along: once the pointer returns inside the limits, the content is
    // under it again.
    Vector2 wantedMin = contentStart_ + (local - pointerStart_);
    Vector2 delta = wantedMin - ContentBounds().min();
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    MoveContent(delta + ClampOffset(delta));
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::Awake() {
    EnsureRectTransform(gameObject());
}

// A drag does not survive disabling; after that OnDrag does nothing until a new OnBeginDrag
// succeeds.
void ScrollRect::OnDisable() {
    dragging_ = false;
}

void ScrollRect::Fields(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("movementType", movementType);
}

}  // namespace engine
