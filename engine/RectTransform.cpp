#include "engine/RectTransform.h"

#include <typeinfo>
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

RectTransform::RectTransform(const RectTransform& other)
    : Component(other),
      anchorMin(other.anchorMin),
      anchorMax(other.anchorMax),
      pivot(other.pivot),
      sizeDelta(other.sizeDelta),
      anchoredPosition_(other.anchoredPosition_),
      cloned_(true),
      clonedLocal_(XY(other.transform().localPosition())) {}

RectTransform* RectTransformOf(const GameObject& object) {
    // The class is final, so comparing the exact type finds it without a cast per component.
    for (const auto& c : object.components()) {
        Component& component = *c;
        if (typeid(component) == typeid(RectTransform)) return static_cast<RectTransform*>(&component);
    }
    return nullptr;
}

RectTransform& EnsureRectTransform(GameObject& object) {
    if (auto* rt = RectTransformOf(object)) return *rt;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? RectTransformOf(parent->gameObject()) : nullptr;
}

Rect RectTransform::rect() const {
    if (const RectTransform* parent = parentRect()) return RectInParent(parent->rect());
    // A root canvas is as large as the screen says; refresh so a resolution change shows at once.
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->ApplyScreen();
    return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

Rect RectTransform::RectInParent(const Rect& parent) const {
    Vector2 size = sizeDelta + Mul(parent.size(), anchorMax - anchorMin);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference(const Rect* parent) const {
    if (!parent) return {};
    return parent->min() + Mul(parent->size(), anchorMin + Mul(anchorMax - anchorMin, pivot));
}

void RectTransform::Apply() {
    if (const RectTransform* parent = parentRect()) {
        Rect r = parent->rect();
        ApplyIn(&r);
    } else {
        ApplyIn(nullptr);
    }
}

void RectTransform::ApplyIn(const Rect* parent) {
    Transform& t = transform();
    Vector2 current = XY(t.localPosition());
    Vector2 reference = AnchorReference(parent);
    if (cloned_) {
        // A copy put somewhere by Instantiate: that spot, under its new parent, is its anchored position.
        cloned_ = false;
        if (current != clonedLocal_) anchoredPosition_ = current - reference;
    } else if (applied_ && current != written_) {
        // Someone moved the Transform itself since the last layout: that move is the new anchored position.
        anchoredPosition_ = current - writtenReference_;
    }
    Vector2 wanted = reference + anchoredPosition_;
    if (current != wanted) {
        t.SetLocalPosition({wanted.x, wanted.y, t.localPosition().z});
    }
    written_ = wanted;
    writtenReference_ = reference;
    applied_ = true;
}

void RectTransform::Layout() {
    std::vector<RectTransform*> chain;
    for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    // Top down, each element's rectangle feeding its child's layout.
    RectTransform* top = chain.back();
    if (Canvas* canvas = top->GetComponent<Canvas>()) canvas->ApplyScreen();
    top->ApplyIn(nullptr);
    Rect rect = top->rect();
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        (*it)->ApplyIn(&rect);
        rect = (*it)->RectInParent(rect);
    }
}

void RectTransform::LayoutChildren(Transform& t, const Rect* rect) {
    for (Transform* child : t.children()) {
        if (RectTransform* rt = RectTransformOf(child->gameObject())) {
            rt->ApplyIn(rect);
            Rect own = rect ? rt->RectInParent(*rect) : rt->rect();
            LayoutChildren(*child, &own);
        } else {
            LayoutChildren(*child, nullptr);
        }
    }
}

void RectTransform::LayoutTree() {
    Layout();
    Rect own = rect();
    LayoutChildren(transform(), &own);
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
