/*
 * Checks where UI rectangles land on screen and how much layout work a canvas does to get them
 * there. Tests build small trees of RectTransforms under one Canvas, change a size, anchor, scale,
 * parent or resolution, then compare corners, anchored positions or layout counts with worked
 * pixel values. The screen size is global, so the fixture sets it to 1000 x 500 before each test
 * and resets it afterwards, even when a test changes it midway. Reads through the RectTransform
 * need no frame in between, while the layout count test steps the world and reads bare Transform
 * positions.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/RectTransformUtility.h"
#include "engine/Screen.h"
#include "engine/World.h"

using namespace engine;

namespace {

class UILayout : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetResolution(1000, 500); }
    void TearDown() override { Screen::Reset(); }

    // Builds one child rectangle. Where the two anchors coincide on an axis, `size` is the plain
    // size there; where they differ, it is added to the span between them, so a negative value
    // makes margins. `position` runs from the anchors to the pivot, not to a corner.
    RectTransform& Element(Transform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                           Vector2 size, Vector2 position) {
        GameObject& object = GameObject::Create("Element");
        object.transform().SetParent(&parent, false);
        auto& rt = object.AddComponent<RectTransform>();
        rt.SetAnchorMin(anchorMin);
        rt.SetAnchorMax(anchorMax);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }

    Canvas& MakeCanvas() {
        GameObject& object = GameObject::Create("Canvas");
        return object.AddComponent<Canvas>();
    }

    World world;
};

// Takes corner 0 as the lower left and corner 2 as the upper right, which describes the whole
// rectangle only while it is not rotated. The rotated cases further down therefore go through
// RectTransformUtility instead.
Rect ScreenRect(RectTransform& rt) {
    auto c = rt.GetWorldCorners();
    return Rect::MinMax(c[0].x, c[0].y, c[2].x, c[2].y);
}

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.xMin(), expected.xMin(), 1e-3f);
    EXPECT_NEAR(actual.yMin(), expected.yMin(), 1e-3f);
    EXPECT_NEAR(actual.xMax(), expected.xMax(), 1e-3f);
    EXPECT_NEAR(actual.yMax(), expected.yMax(), 1e-3f);
}

TEST_F(UILayout, AnchorsPivotAndSizePlaceTheRectangleOnScreen) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, size, position;
        Rect expected;  // screen pixels
    };
    // Worked on the 1000 x 500 screen. Upper right: the anchor (1000, 500) plus (-10, -20) puts
    // the pivot at (990, 480), and the box extends 100 left and 50 down from it. Stretched with
    // margins: the span 1000 x 500 plus (-20, -40) is 980 x 460 around (500, 250), hence 10..990
    // and 20..480.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         Rect::MinMax(450, 225, 550, 275)},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, Rect::MinMax(10, 20, 110, 70)},
        {"upper-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 50},
         {-10, -20},
         Rect::MinMax(890, 430, 990, 480)},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -40},
         {0, 0},
         Rect::MinMax(10, 20, 990, 480)},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, 0}, Rect::MinMax(0, 420, 1000, 500)},
        {"pivot at lower right",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {1, 0},
         {100, 50},
         {0, 0},
         Rect::MinMax(400, 250, 500, 300)},
        {"stretched, shifted", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {5, 0}, Rect::MinMax(5, 0, 505, 500)},
    };
    Canvas& canvas = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform& rt =
            Element(canvas.transform(), c.anchorMin, c.anchorMax, c.pivot, c.size, c.position);
        ExpectRect(ScreenRect(rt), c.expected);
        // rect() is in the element's own units; it can be compared with pixels here because the
        // canvas scale is 1.
        EXPECT_NEAR(rt.rect().width, c.expected.width, 1e-3f);
        EXPECT_NEAR(rt.rect().height, c.expected.height, 1e-3f);
    }
}

TEST_F(UILayout, ScaleFactorAndNestedScalesMultiply) {
    Canvas& canvas = MakeCanvas();
    canvas.scaleFactor = 2;  // 1000 x 500 pixels are 500 x 250 canvas units
    RectTransform& panel = Element(canvas.transform(), {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 10});
    // Position and size both double: the corner (10, 10) goes to pixel 20 and the 200 x 100 units
    // cover 400 x 200 pixels.
    ExpectRect(ScreenRect(panel), Rect::MinMax(20, 20, 420, 220));
    EXPECT_FLOAT_EQ(canvas.rectTransform().rect().width, 500);

    // Scaling happens about the pivot, here the lower-left corner, so (20, 20) stays put and only
    // the far corner moves in.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    RectTransform& inner = Element(panel.transform(), {1, 1}, {1, 1}, {1, 1}, {40, 20}, {0, 0});
    // The inner box hangs from the panel's upper-right corner (420, 220) at a quarter of its own size.
    ExpectRect(ScreenRect(panel), Rect::MinMax(20, 20, 220, 120));
    // The scales multiply to 2 * 0.5 = 1, so the inner 40 x 20 units cover 40 x 20 pixels, ending
    // at the panel's scaled corner (220, 120).
    ExpectRect(ScreenRect(inner), Rect::MinMax(180, 100, 220, 120));

    canvas.scaleFactor = 1;
    canvas.referenceResolution = {500, 1000};
    // The width alone would give 1000 / 500 = 2, so the expected 0.5 shows that the height
    // decides. The canvas then measures 500 / 0.5 = 1000 units high.
    canvas.matchWidthOrHeight = 1;  // follow the height: 500 / 1000
    EXPECT_FLOAT_EQ(canvas.EffectiveScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(canvas.rectTransform().rect().height, 1000);

    // A square reference on the wide screen: expanding keeps all of it on screen (the height's 0.5,
    // the canvas 2000 wide); shrinking fills the screen with it (the width's 1, the top cut off).
    canvas.referenceResolution = {1000, 1000};
    canvas.screenMatchMode = Canvas::ScreenMatchMode::Expand;
    EXPECT_FLOAT_EQ(canvas.EffectiveScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(canvas.rectTransform().rect().width, 2000);
    EXPECT_FLOAT_EQ(canvas.rectTransform().rect().height, 1000);
    // matchWidthOrHeight is still 1, which by itself would give the height's 0.5; the result 1
    // shows that the mode decides instead.
    canvas.screenMatchMode = Canvas::ScreenMatchMode::Shrink;
    EXPECT_FLOAT_EQ(canvas.EffectiveScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas.rectTransform().rect().height, 500);
}

TEST_F(UILayout, ResizingMovesAnchoredChildrenAndDirectMovesAreKept) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = Element(canvas.transform(), {0, 0}, {0, 0}, {0, 0}, {400, 200}, {0, 0});
    RectTransform& badge = Element(panel.transform(), {1, 1}, {1, 1}, {1, 1}, {20, 20}, {-5, -5});
    // The panel's upper-right corner is (400, 200), so the badge's pivot sits at (395, 195) and
    // its 20 x 20 box reaches back to (375, 175).
    ExpectRect(ScreenRect(badge), Rect::MinMax(375, 175, 395, 195));

    // The panel's pivot is at its left edge, so the extra width all goes to the right: the right
    // edge moves from 400 to 600 and takes the badge along.
    panel.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 600);
    ExpectRect(ScreenRect(badge), Rect::MinMax(575, 175, 595, 195));
    EXPECT_EQ(badge.anchoredPosition(), (Vector2{-5, -5}));

    // Moving the Transform itself becomes the new anchored position.
    badge.transform().SetPosition({500, 100, 0});
    // The badge's anchor is now at (600, 200), so a pivot placed at (500, 100) reads back as
    // (-100, -100).
    EXPECT_NEAR(badge.anchoredPosition().x, -100, 1e-3f);
    EXPECT_NEAR(badge.anchoredPosition().y, -100, 1e-3f);

    // A new screen size re-lays the whole tree from the canvas down.
    RectTransform& corner = Element(canvas.transform(), {1, 1}, {1, 1}, {1, 1}, {10, 10}, {0, 0});
    // No frame is stepped before the next read, so the read itself has to account for the new
    // size.
    Screen::SetResolution(800, 600);
    ExpectRect(ScreenRect(corner), Rect::MinMax(790, 590, 800, 600));

    // Offsets and size delta stay consistent.
    RectTransform& bar = Element(canvas.transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 0});
    // Offsets measure the corners from their anchors: left 0 + 10 and right 800 - 10 on the
    // resized screen. Each setter must leave the opposite corner where it was.
    bar.SetOffsetMin({10, 0});
    bar.SetOffsetMax({-10, 30});
    ExpectRect(ScreenRect(bar), Rect::MinMax(10, 0, 790, 30));
}

// The canvas lays out only what changed; positions read straight from the Transforms (no layout on
// read) show that each change still arrives.
TEST_F(UILayout, ACanvasLaysOutOnlyWhatChanged) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = Element(canvas.transform(), {0, 0}, {0, 0}, {0, 0}, {400, 200}, {0, 0});
    RectTransform& badge = Element(panel.transform(), {1, 1}, {1, 1}, {1, 1}, {20, 20}, {-5, -5});
    RectTransform& other = Element(canvas.transform(), {1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0});
    // Fills `other` and is not read again; it is there to be counted, in the expected 3 and 5
    // below.
    Element(other.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Runs one frame and returns how many rectangles that frame laid out.
    auto frame = [&] {
        world.Step(1.0 / 60);
        return canvas.lastLayoutCount();
    };
    // Reads the Transform alone, so a layout the frame failed to do would show up as an old
    // position.
    auto at = [](RectTransform& rt) {
        Vector3 p = rt.transform().position();
        return Vector2{p.x, p.y};
    };
    EXPECT_GT(frame(), 0u) << "new elements are laid out";
    EXPECT_EQ(frame(), 0u) << "a quiet frame does no layout work";

    struct Case {
        const char* what;
        std::function<void()> change;
        std::size_t laidOut;
        Vector2 badgeAt;  // the badge's pivot on screen afterwards
    };
    // The cases run in order, each starting from what the last one left. Resizing the panel
    // touches it and its badge, hence 2. The new anchors put the badge at the panel's upper left,
    // (0, 200) plus (-5, -5). Under `other`, whose upper left is (900, 500), the same values give
    // (895, 495). The new screen size reaches the canvas and its four elements, hence 5, with that
    // corner now at (700, 600).
    const Case cases[] = {
        {"a resized panel moves its badge",
         [&] { panel.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 600); },
         2,
         {595, 195}},
        {"writing the same size changes nothing",
         [&] {
             panel.SetSizeDelta({600, 200});
         },
         0,
         {595, 195}},
        {"new anchors on the badge alone",
         [&] {
             badge.SetAnchorMin({0, 1});
             badge.SetAnchorMax({0, 1});
         },
         1,
         {-5, 195}},
        {"a new parent", [&] { badge.transform().SetParent(&other.transform(), false); }, 1, {895, 495}},
        {"deactivated and woken again",
         [&] {
             // Both calls fall between two frames, yet the subtree counts as changed: `other`, its
             // filling child and the badge now below it make 3.
             other.gameObject().SetActive(false);
             other.gameObject().SetActive(true);
         },
         3,
         {895, 495}},
        {"a new screen size lays out everything", [&] { Screen::SetResolution(800, 600); }, 5, {695, 595}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The frame has to run before the position is read, since at() triggers no layout.
        EXPECT_EQ(frame(), c.laidOut);
        Vector2 badgeAt = at(badge);
        EXPECT_NEAR(badgeAt.x, c.badgeAt.x, 1e-3f);
        EXPECT_NEAR(badgeAt.y, c.badgeAt.y, 1e-3f);
        // Also gives the next case a clean start, so its count holds only its own change.
        EXPECT_EQ(frame(), 0u) << "and the next frame is quiet";
    }

    // A direct move is kept by a copy made before any layout saw it.
    badge.transform().SetPosition({600, 500, 0});
    // The copy gets the same parent as the badge, so equal anchored positions must also mean equal
    // places on screen. The anchor is at (700, 600), which makes the moved badge's anchored
    // position (-100, -100).
    auto& copy = *RectTransformOf(Instantiate(badge.gameObject(), &other.transform()));
    EXPECT_EQ(copy.anchoredPosition(), badge.anchoredPosition());
    EXPECT_NEAR(copy.position().x, 600, 1e-3f);
}

TEST_F(UILayout, ScreenPointToLocalPointFollowsScaleAndRotation) {
    Canvas& canvas = MakeCanvas();
    canvas.scaleFactor = 2;
    RectTransform& box = Element(canvas.transform(), {0, 0}, {0, 0}, {0, 0}, {200, 100}, {100, 100});
    Vector2 local;
    // The box's pivot is at pixel (200, 200). The point lies (100, 50) pixels from it, and
    // dividing by the scale 2 gives (50, 25).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {300, 250}, local));
    EXPECT_NEAR(local.x, 50, 1e-3f);
    EXPECT_NEAR(local.y, 25, 1e-3f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {300, 250}));
    // Outside the rectangle the conversion still answers; containment does not.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {100, 100}, local));
    EXPECT_NEAR(local.x, -50, 1e-3f);
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {100, 100}));

    // A quarter turn about z: the element's +x points up the screen.
    RectTransform& dial =
        Element(canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 10}, {0, 0});
    dial.transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // The pivot is at the screen centre (500, 250). The point is 40 pixels above it, which is 20
    // units, and the turn makes that the element's x.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(dial, {500, 290}, local));
    EXPECT_NEAR(local.x, 20, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);

    // Edge-on to the screen: no point of its plane lies under the pointer.
    dial.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // A marker value: a failed conversion must leave the output untouched.
    local = {7, 7};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(dial, {500, 250}, local));
    EXPECT_EQ(local, (Vector2{7, 7}));
}

}  // namespace
