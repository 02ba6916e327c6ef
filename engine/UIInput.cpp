#include "engine/UIInput.h"

#include <cmath>
#include <functional>
#include <typeinfo>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"

namespace engine {
namespace {

// The pointer's ray (along +z through the screen point) in some object's local space.
struct LocalRay {
    Vector3 origin, direction;

    // The same ray in the local space of `child`, from its parent's.
    LocalRay Into(const Transform& child) const {
        Quaternion inverse = Quaternion::Inverse(child.localRotation());
        Vector3 s = child.localScale();
        auto unscale = [s](Vector3 v) { return Vector3{v.x / s.x, v.y / s.y, v.z / s.z}; };
        return {unscale(inverse * (origin - child.localPosition())), unscale(inverse * direction)};
    }
    // Where it meets the local z = 0 plane; false when it runs along the plane (or a scale is 0).
    bool Meet(Vector2& point) const {
        if (!(std::fabs(direction.z) > 1e-9f)) return false;
        Vector3 p = origin - direction * (origin.z / direction.z);
        point = {p.x, p.y};
        return std::isfinite(p.x) && std::isfinite(p.y);
    }
};

// Raycast targets under the ray in the subtree of `t` (the ray given in t's local space), in drawing
// order: parents before children, earlier siblings first. One pass over each object's components; a
// group that does not block raycasts, a disabled canvas, or a mask the point lies outside, cuts off the
// whole subtree.
// The tree must be laid out.
void CollectHits(Transform& t, const Rect& parentRect, const LocalRay& ray, std::vector<Graphic*>& hits) {
    GameObject& object = t.gameObject();
    if (!object.activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    bool masked = false;
    std::size_t firstGraphic = hits.size();
    for (const auto& c : object.components()) {
        Component* component = c.get();
        if (typeid(*component) == typeid(RectTransform)) {
            rt = static_cast<RectTransform*>(component);
        } else if (typeid(*component) == typeid(CanvasGroup)) {
            if (component->enabled() && !static_cast<CanvasGroup*>(component)->blocksRaycasts) {
                hits.resize(firstGraphic);
                return;
            }
        } else if (typeid(*component) == typeid(Canvas)) {
            // A disabled canvas inside another one hides its part of the tree.
            if (!component->enabled()) {
                hits.resize(firstGraphic);
                return;
            }
        } else if (typeid(*component) == typeid(RectMask2D)) {
            masked = masked || component->enabled();
        } else if (auto* g = dynamic_cast<Graphic*>(component)) {
            if (g->raycastTarget && g->enabled()) hits.push_back(g);
        }
    }
    if (!rt) {
        hits.resize(firstGraphic);
        return;
    }
    Rect rect = t.parent() ? rt->RectInParent(parentRect) : rt->rect();
    Vector2 local;
    bool inside = ray.Meet(local) && rect.Contains(local);
    if (!inside) hits.resize(firstGraphic);
    if (masked && !inside) return;
    for (Transform* child : t.children()) CollectHits(*child, rect, ray.Into(*child), hits);
}

// The nearest object from `from` upwards with an active, enabled component implementing Handler.
template <class Handler>
GameObject* FindHandlerObject(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject().components())
            if (dynamic_cast<Handler*>(c.get()) && c->isActiveAndEnabled()) return &t->gameObject();
    }
    return nullptr;
}

// Calls `call` on each active, enabled Handler of the object. Components are collected as Refs first:
// a handler may add components or destroy or deactivate things.
template <class Handler>
void Execute(GameObject* object, const std::function<void(Handler&)>& call) {
    if (!object) return;
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->components())
        if (dynamic_cast<Handler*>(c.get())) targets.emplace_back(c.get());
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(c));
    }
}

}  // namespace

std::vector<Graphic*> UIInput::RaycastAll(Vector2 screen) const {
    std::vector<Graphic*> hits;
    auto canvases = Canvas::RootCanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        canvas->LayoutChanges();
        std::vector<Graphic*> drawn;
        const Transform& root = canvas->transform();
        Vector3 origin = root.InverseTransformPoint({screen.x, screen.y, 0});
        LocalRay ray{origin, root.InverseTransformPoint({screen.x, screen.y, 1}) - origin};
        CollectHits(canvas->transform(), Rect{}, ray, drawn);
        hits.insert(hits.end(), drawn.rbegin(), drawn.rend());
    }
    return hits;
}

Graphic* UIInput::RaycastTopmost(Vector2 screen) const {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

const PointerEventData* UIInput::pointer(int pointerId) const {
    auto it = pressed_.find(pointerId);
    return it == pressed_.end() ? nullptr : &it->second;
}

void UIInput::PointerDown(Vector2 screen, int pointerId) {
    if (pressed_.contains(pointerId)) PointerUp(screen, pointerId);
    if (feedInput) {
        if (pointerId == kMousePointer) {
            Input::SetMousePosition(screen);
            Input::SetMouseButton(0, true);
        } else {
            Input::BeginTouch(pointerId, screen);
        }
    }
    PointerEventData& data = pressed_[pointerId];
    data = PointerEventData{};
    data.pointerId = pointerId;
    data.position = data.pressPosition = screen;
    data.eligibleForClick = true;
    Graphic* hit = RaycastTopmost(screen);
    GameObject* hitObject = hit ? &hit->gameObject() : nullptr;
    data.pointerCurrentRaycast = hitObject;
    data.rawPointerPress = hitObject;

    GameObject* pressTarget = FindHandlerObject<IPointerDownHandler>(hitObject);
    if (!pressTarget) pressTarget = FindHandlerObject<IPointerClickHandler>(hitObject);
    data.pointerPress = pressTarget;
    data.pointerDrag = FindHandlerObject<IDragHandler>(hitObject);
    data.clickCount = 1;
    Execute<IPointerDownHandler>(pressTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void UIInput::PointerMove(Vector2 screen, int pointerId) {
    if (feedInput) {
        if (pointerId == kMousePointer)
            Input::SetMousePosition(screen);
        else
            Input::MoveTouch(pointerId, screen);
    }
    auto it = pressed_.find(pointerId);
    if (it == pressed_.end()) return;
    PointerEventData& data = it->second;
    data.delta = screen - data.position;
    data.position = screen;
    Graphic* hit = RaycastTopmost(screen);
    data.pointerCurrentRaycast = hit ? &hit->gameObject() : nullptr;

    GameObject* dragTarget = data.pointerDrag.get();
    if (!dragTarget) return;
    if (!data.dragging && Vector2::Distance(screen, data.pressPosition) >= dragThreshold) {
        data.dragging = true;
        Execute<IBeginDragHandler>(dragTarget, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // A drag that belongs to someone else (a list scrolled by pressing on one of its cells) takes the
        // press away: the pressed widget is released and will not be clicked.
        if (GameObject* press = data.pointerPress.get(); press && press != dragTarget) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.pointerPress.Reset();
            data.eligibleForClick = false;
        }
    }
    if (data.dragging && data.delta != Vector2{})
        Execute<IDragHandler>(data.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void UIInput::PointerUp(Vector2 screen, int pointerId) {
    auto it = pressed_.find(pointerId);
    if (it != pressed_.end() && it->second.position != screen) PointerMove(screen, pointerId);
    if (feedInput) {
        if (pointerId == kMousePointer) {
            Input::SetMousePosition(screen);
            Input::SetMouseButton(0, false);
        } else {
            Input::EndTouch(pointerId, screen);
        }
    }
    it = pressed_.find(pointerId);
    if (it == pressed_.end()) return;
    PointerEventData data = it->second;
    pressed_.erase(it);
    data.delta = {};
    Graphic* hit = RaycastTopmost(screen);
    GameObject* hitObject = hit ? &hit->gameObject() : nullptr;
    data.pointerCurrentRaycast = hitObject;

    GameObject* press = data.pointerPress.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickTarget = FindHandlerObject<IPointerClickHandler>(hitObject);
    if (press && data.eligibleForClick && clickTarget == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (data.dragging)
        Execute<IEndDragHandler>(data.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
}

void UIInput::Tap(Vector2 screen, int pointerId) {
    PointerDown(screen, pointerId);
    PointerUp(screen, pointerId);
}

void UIInput::Drag(Vector2 from, Vector2 to, int steps, int pointerId) {
    PointerDown(from, pointerId);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), pointerId);
    PointerUp(to, pointerId);
}

}  // namespace engine
