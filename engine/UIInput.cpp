#include "engine/UIInput.h"

#include <functional>

#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"

namespace engine {
namespace {

// Graphics of a canvas in drawing order (parents before children, earlier siblings first).
void CollectInDrawOrder(Transform& t, std::vector<Graphic*>& out) {
    GameObject& object = t.gameObject();
    if (!object.activeInHierarchy()) return;
    for (Graphic* g : object.GetComponents<Graphic>()) out.push_back(g);
    for (Transform* child : t.children()) CollectInDrawOrder(*child, out);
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
        canvas->rectTransform().LayoutTree();
        std::vector<Graphic*> drawn;
        CollectInDrawOrder(canvas->transform(), drawn);
        for (auto g = drawn.rbegin(); g != drawn.rend(); ++g)
            if ((*g)->IsRaycastHit(screen)) hits.push_back(*g);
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
