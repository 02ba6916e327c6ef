/*
 * Drives the on-screen sticks with simulated pointer events and checks the axes they write. A
 * press or move goes through UIInput to a stick, which measures the thumb against its ring, clips
 * the result to length 1 and sets the horizontal and vertical axes; the move point then reads
 * those axes to lead the squad centre. Axes and screen size are global state, so they are reset
 * around the tests. A stick needs one world step after it is built and before the first press.
 */
#include <gtest/gtest.h>

#include "battle/JoystickF.h"
#include "battle/SingleJoystick.h"
#include "battle/Test.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/UIInput.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

float Horizontal() {
    return Input::GetAxis(Input::kHorizontal);
}
float Vertical() {
    return Input::GetAxis(Input::kVertical);
}

class JoystickFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected positions depend on this size: the ring is clamped against the screen's
        // width.
        Screen::SetResolution(1080, 1920);
        Input::Reset();
        canvas = &GameObject::Create("Canvas").AddComponent<Canvas>();
    }
    void TearDown() override {
        Screen::Reset();
        Input::Reset();
    }

    // An image under `parent` whose pivot sits `at` from the anchor (screen pixels at scale 1); by
    // default anchored at the parent's lower-left corner by its own lower-left corner.
    Image& Widget(Transform& parent, const char* name, Vector2 at, Vector2 size, Vector2 anchor = {0, 0},
                  Vector2 pivot = {0, 0}) {
        GameObject& object = GameObject::Create(name);
        object.transform().SetParent(&parent, false);
        auto& rt = object.AddComponent<RectTransform>();
        rt.SetAnchorMin(anchor);
        // With both anchors on one point the size delta is the widget's actual size; with anchors
        // apart it would be added to the span between them.
        rt.SetAnchorMax(anchor);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(at);
        return object.AddComponent<Image>();
    }

    // A floating joystick: a full-screen touch area, a 200 x 200 ring and its knob.
    JoystickF& Floating(bool fixed = false) {
        Image& area = Widget(canvas->transform(), "TouchArea", {}, {});
        // Moving only the upper anchor spreads the area over its parent, and its zero size delta
        // then adds nothing.
        area.rectTransform().SetAnchorMax({1, 1});
        Image& ring = Widget(area.transform(), "Ring", {540, 960}, {200, 200}, {0, 0}, {0.5f, 0.5f});
        Widget(ring.transform(), "Knob", {}, {80, 80}, {0.5f, 0.5f}, {0.5f, 0.5f});
        auto& stick = area.gameObject().AddComponent<JoystickF>();
        stick.joystickStaysInFixedPosition = fixed;
        // Lets the stick find its ring and knob and hide the ring before a test touches it.
        world.Step(kFrame);
        return stick;
    }

    World world;
    Canvas* canvas = nullptr;
    UIInput input;
};

TEST_F(JoystickFixture, FloatingRingAppearsUnderTheThumbAndScalesByItsSize) {
    JoystickF& stick = Floating();
    Image& ring = *stick.bgImage;
    EXPECT_FALSE(ring.enabled()) << "hidden until touched";

    input.PointerDown({300, 400});
    EXPECT_TRUE(ring.enabled());
    EXPECT_NEAR(ring.rectTransform().position().x, 300, 1e-3);
    EXPECT_NEAR(ring.rectTransform().position().y, 400, 1e-3);
    EXPECT_NEAR(Horizontal(), 0, 1e-6);

    // 50 px right and 20 px down of the ring centre: a quarter and a tenth of the ring's size.
    input.PointerMove({330, 400});
    input.PointerMove({350, 380});
    EXPECT_NEAR(Horizontal(), 0.25f, 1e-5);
    EXPECT_NEAR(Vertical(), -0.1f, 1e-5);
    const Vector2 knob = stick.joystickKnobImage->rectTransform().anchoredPosition();
    // At full deflection the knob travels a quarter of the ring's size, so here it sits 12.5 px
    // right and 5 px down of the centre.
    EXPECT_NEAR(knob.x, 0.25f * 200 / 4, 1e-3);
    EXPECT_NEAR(knob.y, -0.1f * 200 / 4, 1e-3);
    EXPECT_NEAR(ring.rectTransform().position().x, 300, 1e-3) << "inside the ring the ring stays";

    input.PointerUp({350, 380});
    EXPECT_FALSE(ring.enabled());
    EXPECT_EQ(Horizontal(), 0);
    EXPECT_EQ(Vertical(), 0);
    EXPECT_EQ(stick.joystickKnobImage->rectTransform().anchoredPosition(), Vector2{});
    EXPECT_EQ(stick.touchCounter, 0);
}

TEST_F(JoystickFixture, ThumbBeyondTheRingClipsTheInputAndDragsTheRing) {
    JoystickF& stick = Floating();
    RectTransform& ring = stick.bgImage->rectTransform();
    input.PointerDown({300, 400});
    input.PointerMove({320, 400});
    input.PointerMove({300 + 600, 400 + 800});  // 3 and 4 ring sizes away: raw length 5

    // The raw offset (600 / 200, 800 / 200) = (3, 4) is kept beside the clipped one. Dividing by
    // its length 5 gives (0.6, 0.8), which preserves the direction.
    EXPECT_NEAR(stick.unNormalizedInput.magnitude(), 5.0f, 1e-4);
    EXPECT_NEAR(Horizontal(), 0.6f, 1e-5);
    EXPECT_NEAR(Vertical(), 0.8f, 1e-5);
    EXPECT_NEAR(stick.inputVector.magnitude(), 1.0f, 1e-5);
    // The ring moved by this move's delta (580, 800), x clamped to the screen's width.
    EXPECT_NEAR(ring.position().x, 880, 1e-3);
    EXPECT_NEAR(ring.position().y, 1200, 1e-3);
}

TEST_F(JoystickFixture, FixedFloatingRingStaysPutAndClampsToTheScreen) {
    JoystickF& fixedStick = Floating(true);
    input.PointerDown({300, 400});
    input.PointerMove({320, 400});
    input.PointerMove({1000, 400});
    EXPECT_NEAR(fixedStick.bgImage->rectTransform().position().x, 300, 1e-3);
    // The thumb is 700 px from the centre, a raw 3.5 that is clipped to 1 while the ring stays.
    EXPECT_NEAR(Horizontal(), 1.0f, 1e-5);
    input.PointerUp({1000, 400});

    // Once free, a ring dragged towards the left edge stops one ring width short of it.
    fixedStick.joystickStaysInFixedPosition = false;
    input.PointerDown({300, 400});
    input.PointerMove({280, 400});
    input.PointerMove({50, 400});
    // The last move's delta of -230 would take the centre from 300 to 70, so the clamp holds it at
    // 200.
    EXPECT_NEAR(fixedStick.bgImage->rectTransform().position().x, 200, 1e-3);
    // The input is measured before the ring follows: (50 - 300) / 200 = -1.25 clips to -1, whereas
    // the moved ring would give only -0.75.
    EXPECT_NEAR(Horizontal(), -1.0f, 1e-5);
}

TEST_F(JoystickFixture, DisablingReleasesTheStick) {
    JoystickF& stick = Floating();
    input.PointerDown({300, 400});
    input.PointerMove({320, 450});
    input.PointerMove({350, 450});
    ASSERT_NE(Horizontal(), 0);
    // No pointer-up is sent, so disabling has to zero the axes itself; otherwise their last values
    // would keep leading the squad.
    stick.SetEnabled(false);
    EXPECT_EQ(Horizontal(), 0);
    EXPECT_EQ(Vertical(), 0);
    EXPECT_FALSE(stick.bgImage->enabled());
    stick.SetEnabled(true);
    EXPECT_EQ(stick.touchCounter, 0);
}

TEST_F(JoystickFixture, MissingImagesAreReportedAndLeaveTheStickInert) {
    LogCapture log;
    GameObject& bare = GameObject::Create("Bare");
    bare.transform().SetParent(&canvas->transform(), false);
    auto& stick = bare.AddComponent<JoystickF>();
    world.Step(kFrame);
    EXPECT_TRUE(log.Contains(LogLevel::Error, JoystickF::kNoRingImage));
    EXPECT_TRUE(log.Contains(LogLevel::Error, JoystickF::kNoKnobImage));
    PointerEventData press;
    press.position = {100, 100};
    // The handler is called directly because this object has no image for a pointer to hit. The
    // press must do nothing, even without a ring to measure against.
    stick.OnPointerDown(press);
    EXPECT_EQ(Horizontal(), 0);
}

TEST_F(JoystickFixture, FixedJoystickMapsItsRingOntoPlusMinusOne) {
    // A 200 x 200 ring whose lower-right corner ends up at (640, 860).
    Image& ring = Widget(canvas->transform(), "Ring", {440, 860}, {200, 200});
    Widget(ring.transform(), "Knob", {}, {60, 60}, {1, 0}, {0.5f, 0.5f});
    auto& stick = ring.gameObject().AddComponent<SingleJoystick>();
    stick.joystickStaysInFixedPosition = true;
    world.Step(kFrame);
    // The stick moves the pivot to the lower-right corner without shifting the ring, so its
    // position reads 640 instead of 440 and its centre stays at (540, 960).
    ASSERT_EQ(ring.rectTransform().pivot(), (Vector2{1, 0}));
    EXPECT_NEAR(ring.rectTransform().position().x, 640, 1e-3);
    EXPECT_NEAR(ring.rectTransform().position().y, 860, 1e-3);

    struct Case {
        Vector2 at;
        float horizontal, vertical;
    };
    const float diagonal = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {{540, 960}, 0, 0},                 // centre
        {{440, 960}, -1, 0},                // left edge
        {{590, 1010}, 0.5f, 0.5f},          // halfway to the upper-right corner
        {{640, 1060}, diagonal, diagonal},  // the corner itself: clipped to length 1
    };
    // Full deflection is half the ring's size, 100 px, so 50 px gives 0.5, twice the floating
    // stick's response. A press alone sets the axes, and the release clears them before the next
    // case.
    for (const Case& c : cases) {
        input.PointerDown(c.at);
        EXPECT_NEAR(Horizontal(), c.horizontal, 1e-5) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(Vertical(), c.vertical, 1e-5) << c.at.x << "," << c.at.y;
        input.PointerUp(c.at);
        EXPECT_EQ(Horizontal(), 0);
        EXPECT_EQ(stick.joystickKnobImage->rectTransform().anchoredPosition(), Vector2{});
    }

    // Dragged well below the ring: clipped to straight down, the pinned ring stays.
    input.PointerDown({540, 960});
    input.PointerMove({540, 900});
    // The thumb is 300 px below the centre, a raw -3 that is clipped to -1.
    input.PointerMove({540, 660});
    EXPECT_NEAR(Horizontal(), 0, 1e-5);
    EXPECT_NEAR(Vertical(), -1, 1e-5);
    EXPECT_NEAR(ring.rectTransform().position().y, 860, 1e-3);
}

TEST(MovePoint, LeadsTheSquadCentreByTenTimesTheStick) {
    World world;
    // This test runs without the fixture, so it clears the shared axes itself, before and after.
    Input::Reset();
    GameObject& centre = GameObject::Create("CameraTarget");
    centre.transform().SetPosition({3, 0, 4});
    auto& point = GameObject::Create("MovePoint").AddComponent<::Test>();
    point.cameraTarget = &centre.transform();

    Input::SetAxis(Input::kHorizontal, 0.5f);
    Input::SetAxis(Input::kVertical, -1.0f);
    world.Step(kFrame);
    // The stick's vertical axis moves the point along z: 3 + 10 * 0.5 = 8 and 4 - 10 * 1 = -6,
    // with the height taken from the centre.
    EXPECT_EQ(point.transform().position(), (Vector3{8, 0, -6}));

    // Released: the point sits on the squad centre and follows it.
    Input::SetAxis(Input::kHorizontal, 0);
    Input::SetAxis(Input::kVertical, 0);
    centre.transform().SetPosition({-2, 1, 7});
    world.Step(kFrame);
    EXPECT_EQ(point.transform().position(), (Vector3{-2, 1, 7}));
    Input::Reset();
}

}  // namespace
