#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/UIInput.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Writes every pointer event it gets into a shared log, tagged with its object's name.
class EventLog : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData& e) override { Add("drag " + std::to_string(static_cast<int>(e.delta.x))); }
    void OnEndDrag(PointerEventData&) override { Add("end"); }

private:
    void Add(const std::string& what) { log->push_back(gameObject().name + " " + what); }
};

class UIRouting : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetResolution(1000, 1000);
        Input::Reset();
    }
    void TearDown() override {
        Screen::Reset();
        Input::Reset();
    }

    Canvas& MakeCanvas(int sortOrder) {
        auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
        canvas.sortOrder = sortOrder;
        return canvas;
    }
    // A box with its lower-left corner at `at` (screen pixels under a canvas of scale 1).
    GameObject& Box(Transform& parent, const std::string& name, Vector2 at, Vector2 size) {
        GameObject& object = GameObject::Create(name);
        object.transform().SetParent(&parent, false);
        auto& rt = object.AddComponent<RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(at);
        return object;
    }
    Image& ImageBox(Transform& parent, const std::string& name, Vector2 at, Vector2 size) {
        return Box(parent, name, at, size).AddComponent<Image>();
    }
    Button& ButtonBox(Transform& parent, const std::string& name, Vector2 at, Vector2 size, int& clicks) {
        Image& image = ImageBox(parent, name, at, size);
        auto& button = image.gameObject().AddComponent<Button>();
        button.onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
    std::string Topmost(Vector2 at) {
        Graphic* g = input.RaycastTopmost(at);
        return g ? g->gameObject().name : "none";
    }

    World world;
    UIInput input;
};

TEST_F(UIRouting, TopmostFollowsDrawingOrder) {
    Canvas& low = MakeCanvas(0);
    Canvas& high = MakeCanvas(5);  // created later, but its sort order matters, not creation
    Canvas& middle = MakeCanvas(1);
    Image& a = ImageBox(low.transform(), "A", {0, 0}, {200, 200});
    ImageBox(a.transform(), "A child", {150, 50}, {100, 100});  // pokes out of A
    ImageBox(low.transform(), "B", {100, 100}, {200, 200});     // later sibling of A
    ImageBox(middle.transform(), "Middle", {800, 800}, {100, 100});
    ImageBox(high.transform(), "High", {850, 850}, {100, 100});

    EXPECT_EQ(Topmost({50, 50}), "A");
    EXPECT_EQ(Topmost({175, 125}), "B");       // a later sibling covers the earlier one's children
    EXPECT_EQ(Topmost({240, 80}), "A child");  // a child covers its parent, outside B
    EXPECT_EQ(Topmost({875, 875}), "High");
    EXPECT_EQ(Topmost({820, 820}), "Middle");
    EXPECT_EQ(Topmost({500, 500}), "none");

    std::vector<std::string> all;
    for (Graphic* g : input.RaycastAll({175, 125})) all.push_back(g->gameObject().name);
    EXPECT_EQ(all, (std::vector<std::string>{"B", "A child", "A"}));

    // Reordering siblings changes what is on top.
    a.transform().SetSiblingIndex(1);
    EXPECT_EQ(Topmost({175, 125}), "A child");
}

TEST_F(UIRouting, WidgetsThatDoNotTakeThePointerLetItThroughOrBlockIt) {
    Canvas& canvas = MakeCanvas(0);
    int lowerClicks = 0, upperClicks = 0;
    ButtonBox(canvas.transform(), "Lower", {0, 0}, {100, 100}, lowerClicks);
    Button& upper = ButtonBox(canvas.transform(), "Upper", {0, 0}, {100, 100}, upperClicks);

    input.Tap({50, 50});
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);

    // A non-interactable button still covers what is below it, and ignores the tap.
    upper.interactable = false;
    input.Tap({50, 50});
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);

    // A graphic that is no raycast target lets the pointer through to the button below.
    upper.GetComponent<Image>()->raycastTarget = false;
    input.Tap({50, 50});
    EXPECT_EQ(lowerClicks, 1);

    // So does a hidden one, and one under a group that does not block raycasts.
    upper.GetComponent<Image>()->raycastTarget = true;
    upper.gameObject().SetActive(false);
    input.Tap({50, 50});
    EXPECT_EQ(lowerClicks, 2);
    upper.gameObject().SetActive(true);
    auto& nested = upper.gameObject().AddComponent<Canvas>();
    nested.SetEnabled(false);  // a disabled canvas inside another hides its part of the tree
    input.Tap({50, 50});
    EXPECT_EQ(lowerClicks, 3);
    Destroy(nested);
    world.Step(1.0 / 60);
    upper.interactable = true;
    auto& group = canvas.gameObject().AddComponent<CanvasGroup>();
    group.interactable = false;
    input.Tap({50, 50});
    EXPECT_EQ(upperClicks, 1);  // the group makes every button below it non-interactable
    group.blocksRaycasts = false;
    EXPECT_EQ(Topmost({50, 50}), "none");

    // Released elsewhere: no click.
    group.interactable = group.blocksRaycasts = true;
    input.PointerDown({50, 50});
    input.PointerUp({500, 500});
    EXPECT_EQ(upperClicks, 1);
}

TEST_F(UIRouting, DragSequenceGoesToThePressedHandler) {
    Canvas& canvas = MakeCanvas(0);
    std::vector<std::string> log;
    GameObject& pad = ImageBox(canvas.transform(), "Pad", {0, 0}, {200, 200}).gameObject();
    pad.AddComponent<EventLog>().log = &log;
    // The child image has no handlers: its events bubble up to the pad.
    ImageBox(pad.transform(), "Knob", {50, 50}, {50, 50});

    input.PointerDown({60, 60});
    EXPECT_TRUE(Input::GetMouseButton(0));
    input.PointerMove({65, 60});  // under the drag threshold
    input.PointerMove({80, 60});
    input.PointerMove({700, 60});  // far outside the pad: the drag stays with it
    input.PointerUp({700, 60});
    EXPECT_EQ(log, (std::vector<std::string>{"Pad down", "Pad begin", "Pad drag 15", "Pad drag 620", "Pad up",
                                             "Pad end"}));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{700, 60, 0}));

    // Released back over the pad after a drag: the press was the pad's own, so it clicks.
    log.clear();
    input.Drag({60, 60}, {120, 60}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"Pad down", "Pad begin", "Pad drag 30", "Pad drag 30", "Pad up",
                                             "Pad click", "Pad end"}));

    // Fingers are separate pointers and show as touches.
    log.clear();
    input.PointerDown({10, 10}, 0);
    input.PointerDown({20, 20}, 1);
    world.Step(1.0 / 60);
    EXPECT_EQ(Input::touchCount(), 2);
    input.PointerUp({20, 20}, 1);
    input.PointerUp({10, 10}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Pad down", "Pad down", "Pad up", "Pad click", "Pad up",
                                             "Pad click"}));
}

TEST_F(UIRouting, DraggingAListScrollsItInsteadOfClickingTheCell) {
    Canvas& canvas = MakeCanvas(0);
    GameObject& view = ImageBox(canvas.transform(), "View", {100, 100}, {300, 100}).gameObject();
    view.AddComponent<RectMask2D>();
    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.vertical = false;
    GameObject& content = Box(view.transform(), "Content", {0, 0}, {900, 100});
    scroll.content = content.GetComponent<RectTransform>();
    int clicks = 0, hiddenClicks = 0;
    ButtonBox(content.transform(), "Cell", {10, 10}, {80, 80}, clicks);
    ButtonBox(content.transform(), "Far cell", {500, 10}, {80, 80}, hiddenClicks);

    input.Tap({150, 150});
    EXPECT_EQ(clicks, 1);
    // Out of the view the far cell cannot be hit, though it lies under the pointer.
    input.Tap({650, 150});
    EXPECT_EQ(hiddenClicks, 0);

    input.Drag({150, 150}, {50, 150}, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->anchoredPosition().x, -100, 1e-3f);
    EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 100.0f / 600.0f, 1e-4f);

    // Clamped: the content never uncovers the view.
    input.Drag({150, 150}, {-2000, 150}, 3);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->anchoredPosition().x, -600, 1e-3f);
    EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 1.0f, 1e-4f);
    input.Tap({150, 150});
    EXPECT_EQ(clicks + hiddenClicks, 1);

    // Half way, the far cell (500..580 in the content) shows at 300..380 on screen and can be tapped.
    scroll.SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->anchoredPosition().x, -300, 1e-3f);
    input.Tap({340, 150});
    EXPECT_EQ(hiddenClicks, 1);
}

TEST_F(UIRouting, AWidgetDestroyedWhilePressedIsForgotten) {
    Canvas& canvas = MakeCanvas(0);
    std::vector<std::string> log;
    GameObject& pad = ImageBox(canvas.transform(), "Pad", {0, 0}, {200, 200}).gameObject();
    pad.AddComponent<EventLog>().log = &log;
    input.PointerDown({50, 50});
    Destroy(pad);
    world.Step(1.0 / 60);
    input.PointerMove({150, 50});
    input.PointerUp({150, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"Pad down"}));
}

}  // namespace
