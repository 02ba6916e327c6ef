#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"
#include "engine/Screen.h"

namespace engine {

VEXLINGS_COMPONENT(Canvas);

namespace {
// Enabled canvases, so routing a pointer need not search every component of the world. A canvas joins
// in OnEnable and leaves in OnDisable, which the World also calls when it is torn down.
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

float Canvas::EffectiveScaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return scaleFactor > 0 ? scaleFactor : 1.0f;
    const float byWidth = static_cast<float>(Screen::width()) / referenceResolution.x;
    const float byHeight = static_cast<float>(Screen::height()) / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    return std::exp2(
        Mathf::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), Mathf::Clamp01(matchWidthOrHeight)));
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

RectTransform& Canvas::rectTransform() {
    return EnsureRectTransform(gameObject());
}

void Canvas::ApplyScreen() {
    if (!isRootCanvas()) return;
    RectTransform& rt = rectTransform();
    float scale = EffectiveScaleFactor();
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    rt.SetAnchorMin({0.5f, 0.5f});
    rt.SetAnchorMax({0.5f, 0.5f});
    rt.SetPivot({0.5f, 0.5f});
    // A new screen size or scale flags the whole tree.
    rt.SetSizeDelta(screen / scale);
    // The root has no parent rectangle, so its anchored position is its local position: the pivot at
    // the screen's centre.
    Transform& t = transform();
    t.SetLocalPositionAndRotation({screen.x * 0.5f, screen.y * 0.5f, 0.0f}, Quaternion::identity());
    t.SetLocalScale({scale, scale, 1.0f});
    rt.SetAnchoredPositionFromScreen({screen.x * 0.5f, screen.y * 0.5f});
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Enabled())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && c->gameObject().scene()) roots.push_back(c);
    // Equal sort orders draw in creation order (ids grow with it), the later on top.
    std::sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->id() < b->id();
    });
    return roots;
}

void Canvas::Awake() {
    EnsureRectTransform(gameObject());
    ApplyScreen();
}

void Canvas::OnEnable() {
    Enabled().push_back(this);
    rectTransform().MarkLayoutDirty();
}

void Canvas::OnDisable() {
    std::erase(Enabled(), this);
}

std::size_t Canvas::LayoutChanges() {
    if (!isRootCanvas()) return 0;
    ApplyScreen();
    return rectTransform().LayoutChanged();
}

void Canvas::LateUpdate() {
    lastLayoutCount_ = LayoutChanges();
}

void Canvas::Fields(FieldVisitor& v) {
    v.Field("sortOrder", sortOrder);
    v.Field("scaleFactor", scaleFactor);
    v.Field("referenceResolution", referenceResolution);
    v.Field("screenMatchMode", screenMatchMode);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
}

}  // namespace engine
