#include "engine/RectTransform.h"

#include <vector>

#include "engine/Canvas.h"

namespace engine {

VEXLINGS_COMPONENT(RectTransform);

namespace {
Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vector2 XY(Vector3 v) {
    return {v.x, v.y};
}
}  // namespace

RectTransform& EnsureRectTransform(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 size = sizeDelta;
    if (const RectTransform* parent = parentRect()) {
        size += Mul(parent->rect().size(), anchorMax - anchorMin);
    } else if (Canvas* canvas = GetComponent<Canvas>()) {
        // A root canvas is as large as the screen says; refresh so a resolution change shows at once.
        canvas->ApplyScreen();
        size = sizeDelta;
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (!parent) return {};
    Rect p = parent->rect();
    return p.min() + Mul(p.size(), anchorMin + Mul(anchorMax - anchorMin, pivot));
}

void RectTransform::Apply() {
    Transform& t = transform();
    Vector2 current = XY(t.localPosition);
    // Someone moved the Transform itself since the last layout: that move is the new anchored position.
    if (applied_ && current != written_) anchoredPosition_ = current - writtenReference_;
    Vector2 reference = AnchorReference();
    Vector2 wanted = reference + anchoredPosition_;
    if (current != wanted) {
        t.localPosition.x = wanted.x;
        t.localPosition.y = wanted.y;
    }
    written_ = wanted;
    writtenReference_ = reference;
    applied_ = true;
}

void RectTransform::Layout() {
    std::vector<RectTransform*> chain;
    for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (Canvas* canvas = (*it)->GetComponent<Canvas>(); canvas && !(*it)->parentRect())
            canvas->ApplyScreen();
        (*it)->Apply();
    }
}

void RectTransform::LayoutTree() {
    Layout();
    std::vector<Transform*> stack(transform().children().rbegin(), transform().children().rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (auto* rt = t->gameObject().GetComponent<RectTransform>()) rt->Apply();
        stack.insert(stack.end(), t->children().rbegin(), t->children().rend());
    }
}

Vector2 RectTransform::anchoredPosition() {
    Layout();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Layout();
    anchoredPosition_ = position;
    Apply();
}

Vector2 RectTransform::offsetMin() {
    return anchoredPosition() - Mul(sizeDelta, pivot);
}

Vector2 RectTransform::offsetMax() {
    return anchoredPosition() + Mul(sizeDelta, Vector2::one() - pivot);
}

void RectTransform::SetOffsetMin(Vector2 offset) {
    Vector2 shift = offset - offsetMin();
    sizeDelta -= shift;
    SetAnchoredPosition(anchoredPosition_ + Mul(shift, Vector2::one() - pivot));
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    Vector2 shift = offset - offsetMax();
    sizeDelta += shift;
    SetAnchoredPosition(anchoredPosition_ + Mul(shift, pivot));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const RectTransform* parent = parentRect();
    Vector2 parentSize = parent ? parent->rect().size() : Vector2{};
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    Layout();
    auto corners = GetLocalCorners();
    for (Vector3& c : corners) c = transform().TransformPoint(c);
    return corners;
}

Vector3 RectTransform::position() {
    Layout();
    return transform().position();
}

void RectTransform::SetPosition(Vector3 world) {
    Layout();
    transform().SetPosition(world);
    Apply();
}

void RectTransform::Fields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("sizeDelta", sizeDelta);
    v.Field("anchoredPosition", anchoredPosition_);
}

}  // namespace engine
