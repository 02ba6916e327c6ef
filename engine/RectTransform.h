// RectTransform: the rectangle of a UI element, laid out inside its parent's
// rectangle by anchors, pivot, anchored position and size delta, as the usual
// engine does. It sits beside the object's Transform and keeps the Transform's
// local position in step, so world positions of UI elements are screen pixels
// (y up) under a screen-space canvas, and hit tests go through the ordinary
// Transform maths (scale and rotation included).
//
// Layout rule (parent rectangle P in the parent's local space):
//   rect size       = P.size * (anchorMax - anchorMin) + sizeDelta
//   local rectangle = (-pivot * size, size): the pivot is the local origin
//   pivot position  = P.min + P.size * (anchorMin + (anchorMax - anchorMin) * pivot) + anchoredPosition
// The anchored position is the stored truth. Writing the Transform directly
// (transform().SetPosition, SetLocalPosition) is noticed at the next read and
// turned back into an anchored position; resizing a parent moves anchored
// children at the next read of them, or when their canvas lays out (every
// LateUpdate, and before UIInput routes a pointer).
//
// A canvas lays out only what changed: the setters below, a new or woken
// element, a new parent and a loaded one flag the element, and its parents
// learn that something below them waits. A quiet frame costs no layout work.
#pragma once

#include <array>
#include <cstddef>

#include "engine/Component.h"
#include "engine/Rect.h"

namespace engine {

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    // A copy (Instantiate) keeps the anchored position, unless the copy is placed somewhere else than
    // its original's spot: then, at its first layout, where it was put becomes its anchored position.
    RectTransform(const RectTransform& other);

    // --- layout inputs (reads apply them; a write that changes one flags the element) ---
    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 anchor) { Write(anchorMin_, anchor); }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 anchor) { Write(anchorMax_, anchor); }
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot) { Write(pivot_, pivot); }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 size) { Write(sizeDelta_, size); }

    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 position);
    // The rectangle's lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin();
    Vector2 offsetMax();
    void SetOffsetMin(Vector2 offset);
    void SetOffsetMax(Vector2 offset);
    // Sets the size along one axis, keeping anchors (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // --- results ---
    // The rectangle in its own local space (the pivot is the origin). Depends only on sizes, never on
    // positions, so it is valid without a layout pass.
    Rect rect() const;
    // rect() given the parent's rectangle, for walks that already have it.
    Rect RectInParent(const Rect& parent) const;
    // World corners: lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetWorldCorners();
    std::array<Vector3, 4> GetLocalCorners() const;
    // World position of the pivot (screen pixels under a screen-space canvas) and its setter.
    Vector3 position();
    void SetPosition(Vector3 world);
    // The RectTransform of the parent object, nullptr at a root or under a non-UI parent (which lays
    // the element out in a zero-size rectangle at the parent's origin).
    RectTransform* parentRect() const;

    // Brings this element and its parents up to date: applies anchored positions to the Transforms.
    // Reads do this themselves; call it before reading transform() of a UI element directly.
    void Layout();
    // Layout() for this element and everything below it.
    void LayoutTree();
    // Layout() for this element, then only the elements below it that changed since they were last laid
    // out (and everything below a changed one). Returns how many elements it applied: 0 on a quiet frame.
    std::size_t LayoutChanged();

    void Awake() override;
    void OnEnable() override;
    void Fields(FieldVisitor& v) override;

private:
    friend class Canvas;
    friend class World;
    template <class T>
    void Write(T& field, T value) {
        if (field == value) return;
        field = value;
        MarkLayoutDirty();
    }
    // Flags this element (its rectangle or place may have changed) and tells its parents, up to the top,
    // that something below them waits. Stops at the first parent that already knows.
    void MarkLayoutDirty();
    // The anchored position as the next layout will see it: a direct move of the Transform counts.
    Vector2 CurrentAnchoredPosition() const;
    // A root canvas's placement: anchored position = local position, with no layout round trip.
    void SetAnchoredPositionFromScreen(Vector2 position) {
        anchoredPosition_ = position;
        written_ = position;
        writtenReference_ = {};
        applied_ = true;
    }
    static void LayoutChildren(Transform& t, const Rect* rect, std::size_t& applied);
    static void LayoutChangedChildren(Transform& t, const Rect* rect, std::size_t& applied);
    Vector2 AnchorReference(const Rect* parent) const;
    void Apply();
    // Apply() given the parent's rectangle (nullptr: no parent rectangle).
    void ApplyIn(const Rect* parent);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 anchoredPosition_;
    // Layout flags: this element changed; something below it changed.
    bool dirty_ = true;
    bool childDirty_ = false;
    // What Apply() last wrote into the Transform, to tell a direct move of the Transform from a layout
    // change; `applied_` is false until the first Apply().
    Vector2 written_;
    Vector2 writtenReference_;
    bool applied_ = false;
    // Set by the copy constructor: the original's local position, to tell whether the copy was placed.
    bool cloned_ = false;
    Vector2 clonedLocal_;
};

// The element's RectTransform, added when missing (widgets call it when they wake).
RectTransform& EnsureRectTransform(GameObject& object);
// The object's RectTransform or nullptr; cheaper than GetComponent, as layout walks ask it often.
RectTransform* RectTransformOf(const GameObject& object);

}  // namespace engine
