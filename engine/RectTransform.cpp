/*
 * Keeps the Transforms of UI elements in step with their anchored layout. Setters and waking flag
 * an element and tell its ancestors; Layout() then places the chain from the top element down, and
 * LayoutTree() and LayoutChanged() go on into the subtree, handing each rectangle to the level
 * below. Placement goes through ApplyIn(), which first takes in a direct move of the Transform and
 * only then writes the local position.
 */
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

// The layout flags and the record of the last write keep their defaults, so a copy starts out
// dirty and not yet applied.
RectTransform::RectTransform(const RectTransform& other)
    : Component(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      sizeDelta_(other.sizeDelta_),
      // The original may have been moved directly since it was last laid out.
      anchoredPosition_(other.CurrentAnchoredPosition()),
      cloned_(true),
      clonedLocal_(XY(other.transform().localPosition())) {}

RectTransform* RectTransformOf(const GameObject& object) {
    // The class is final, so comparing the exact type finds it without a cast per component.
    for (const auto& c : object.components()) {
        // Through a reference to a polymorphic class, typeid gives the dynamic type, which is what
        // makes the static_cast valid.
        Component& component = *c;
        if (typeid(component) == typeid(RectTransform)) return static_cast<RectTransform*>(&component);
    }
    return nullptr;
}

RectTransform& EnsureRectTransform(GameObject& object) {
    if (auto* rt = RectTransformOf(object)) return *rt;
    return object.AddComponent<RectTransform>();
}

void RectTransform::MarkLayoutDirty() {
    dirty_ = true;
    // Plain objects between two elements carry no flags; the walk steps over them, and a layout walks
    // through them.
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        RectTransform* above = RectTransformOf(t->gameObject());
        if (!above) continue;
        // A set childDirty_ means the elements above were told when it was set, so the walk can
        // end here.
        if (above->childDirty_) break;
        above->childDirty_ = true;
    }
}

Vector2 RectTransform::CurrentAnchoredPosition() const {
    Vector2 current = XY(transform().localPosition());
    // Subtracts the reference of the last write, as the parent may have been resized since.
    // Written at 60 with reference 50, then moved to 70, the anchored position is 20.
    if (!cloned_ && applied_ && current != written_) return current - writtenReference_;
    return anchoredPosition_;
}

void RectTransform::Awake() {
    MarkLayoutDirty();
}

void RectTransform::OnEnable() {
    MarkLayoutDirty();
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? RectTransformOf(parent->gameObject()) : nullptr;
}

Rect RectTransform::rect() const {
    // Sizes are resolved by recursion up the parents. With no parent rectangle the anchors have
    // nothing to span, so sizeDelta is the whole size.
    if (const RectTransform* parent = parentRect()) return RectInParent(parent->rect());
    // A root canvas is as large as the screen says; refresh so a resolution change shows at once.
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->ApplyScreen();
    return {-pivot_.x * sizeDelta_.x, -pivot_.y * sizeDelta_.y, sizeDelta_.x, sizeDelta_.y};
}

Rect RectTransform::RectInParent(const Rect& parent) const {
    // With a parent 800 wide, anchors 0.25 and 0.75 and a sizeDelta of 20, the width is 420; a
    // pivot of 0.5 then puts the left edge at -210.
    Vector2 size = sizeDelta_ + Mul(parent.size(), anchorMax_ - anchorMin_);
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference(const Rect* parent) const {
    // With a zero reference, the anchored position equals the local position.
    if (!parent) return {};
    return parent->min() + Mul(parent->size(), anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_));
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
        // A copy still at its original's local position keeps the anchored position it was given;
        // only a differing spot replaces it.
        if (current != clonedLocal_) anchoredPosition_ = current - reference;
    } else if (applied_ && current != written_) {
        // Someone moved the Transform itself since the last layout: that move is the new anchored position.
        anchoredPosition_ = current - writtenReference_;
    }
    // A changed reference alone is no direct move: if the reference goes from 0 to 50 with an
    // anchored position of 10, the Transform still holds the written 10, so it is placed at 60.
    Vector2 wanted = reference + anchoredPosition_;
    if (current != wanted) {
        // Layout decides only x and y, so z is carried over.
        t.SetLocalPosition({wanted.x, wanted.y, t.localPosition().z});
    }
    // Position and reference are recorded as a pair, because a later direct move is measured
    // against the reference in force at this write.
    written_ = wanted;
    writtenReference_ = reference;
    applied_ = true;
}

void RectTransform::Layout() {
    std::vector<RectTransform*> chain;
    // The chain ends at the first element whose direct parent has no RectTransform, so a plain
    // object in between starts a new layout root.
    for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    // Top down, each element's rectangle feeding its child's layout.
    RectTransform* top = chain.back();
    // The screen size must be in place before the top rectangle is read, since the sizes below
    // derive from it.
    if (Canvas* canvas = top->GetComponent<Canvas>()) canvas->ApplyScreen();
    top->ApplyIn(nullptr);
    Rect rect = top->rect();
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        (*it)->ApplyIn(&rect);
        // Derived from the rectangle just used, which saves rect() climbing to the top again at
        // each level.
        rect = (*it)->RectInParent(rect);
    }
}

// Applies everything below `t` whatever its flags say, parents before children, and clears the
// flags on the way.
void RectTransform::LayoutChildren(Transform& t, const Rect* rect, std::size_t& applied) {
    for (Transform* child : t.children()) {
        if (RectTransform* rt = RectTransformOf(child->gameObject())) {
            rt->ApplyIn(rect);
            ++applied;
            rt->dirty_ = rt->childDirty_ = false;
            Rect own = rect ? rt->RectInParent(*rect) : rt->rect();
            LayoutChildren(*child, &own, applied);
        } else {
            // A plain object offers no rectangle, so elements directly under it are laid out
            // against none.
            LayoutChildren(*child, nullptr, applied);
        }
    }
}

void RectTransform::LayoutChangedChildren(Transform& t, const Rect* rect, std::size_t& applied) {
    for (Transform* child : t.children()) {
        RectTransform* rt = RectTransformOf(child->gameObject());
        if (!rt) {
            // A plain object has no flags to say whether something below it waits, so it is
            // entered each time.
            LayoutChangedChildren(*child, nullptr, applied);
            continue;
        }
        // Neither flag set means nothing in this subtree waits, so it is skipped whole.
        if (!rt->dirty_ && !rt->childDirty_) continue;
        Rect own = rect ? rt->RectInParent(*rect) : rt->rect();
        if (rt->dirty_) {
            // Its rectangle may have changed, so everything below it moves with it.
            rt->ApplyIn(rect);
            ++applied;
            rt->dirty_ = rt->childDirty_ = false;
            LayoutChildren(*child, &own, applied);
        } else {
            // Only something below changed: this element stays where it is.
            rt->childDirty_ = false;
            LayoutChangedChildren(*child, &own, applied);
        }
    }
}

void RectTransform::LayoutTree() {
    Layout();
    Rect own = rect();
    std::size_t applied = 0;
    // Only this element's flags are cleared here; its ancestors keep theirs, because their other
    // children may still wait.
    dirty_ = childDirty_ = false;
    LayoutChildren(transform(), &own, applied);
}

std::size_t RectTransform::LayoutChanged() {
    if (!dirty_ && !childDirty_) return 0;
    std::size_t applied = 0;
    Rect own = rect();
    if (dirty_) {
        Layout();
        // Counts this element alone, though Layout() has placed its ancestors again as well.
        ++applied;
        LayoutChildren(transform(), &own, applied);
    } else {
        LayoutChangedChildren(transform(), &own, applied);
    }
    dirty_ = childDirty_ = false;
    return applied;
}

Vector2 RectTransform::anchoredPosition() {
    Layout();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    // Takes in a pending direct move first. Otherwise Apply() would find the Transform away from
    // its last written spot and replace the new position with that move.
    Layout();
    anchoredPosition_ = position;
    Apply();
}

Vector2 RectTransform::offsetMin() {
    // An anchored position of 10 with a sizeDelta of 100 and a pivot of 0.5 gives a minimum of -40
    // and a maximum of 60.
    return anchoredPosition() - Mul(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() {
    return anchoredPosition() + Mul(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 offset) {
    // Moves the lower-left corner and holds the upper-right one. From offsets -40 and 60 with
    // pivot 0.5, a new minimum of -20 shifts by 20: sizeDelta drops from 100 to 80, the anchored
    // position rises from 10 to 20, and the maximum stays 60.
    Vector2 shift = offset - offsetMin();
    SetSizeDelta(sizeDelta_ - shift);
    SetAnchoredPosition(anchoredPosition_ + Mul(shift, Vector2::one() - pivot_));
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    Vector2 shift = offset - offsetMax();
    SetSizeDelta(sizeDelta_ + shift);
    // Growth on the upper-right side moves the pivot by its share of the shift, which leaves
    // offsetMin where it was.
    SetAnchoredPosition(anchoredPosition_ + Mul(shift, pivot_));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const RectTransform* parent = parentRect();
    // Without a parent rectangle the anchors add nothing, so the delta becomes the size itself.
    // Stretched from 0 to 1 across 800, a size of 600 needs a delta of -200.
    Vector2 parentSize = parent ? parent->rect().size() : Vector2{};
    Vector2 delta = sizeDelta_;
    if (axis == Axis::Horizontal)
        delta.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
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
    // Brings the parents and the last written spot up to date, so that Apply() sees the new
    // position as the one direct move and turns it into an anchored position.
    Layout();
    transform().SetPosition(world);
    Apply();
}

void RectTransform::Fields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin_);
    v.Field("anchorMax", anchorMax_);
    v.Field("pivot", pivot_);
    v.Field("sizeDelta", sizeDelta_);
    v.Field("anchoredPosition", anchoredPosition_);
    // Loading writes the members without going through Write(), so the flag has to be raised here.
    if (v.loading()) MarkLayoutDirty();
}

}  // namespace engine
