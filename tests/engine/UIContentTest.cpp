/*
 * Checks UI built from content files: a scrolling list template copied twice into a canvas, and a
 * scene whose images carry different image types. The template test follows the copies from
 * creation through taps and drags, and shows that references, listeners and scrolling belong to
 * one copy each. The scene test loads by name and reads the images back. Screen size and sprite
 * list are global, so the fixture sets them before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/Sprite.h"
#include "engine/UIInput.h"
#include "engine/World.h"

using namespace engine;

namespace {

class UIContent : public ::testing::Test {
protected:
    void SetUp() override {
        // Taps and drags below are given as screen points, so the size has to be fixed.
        Screen::SetResolution(1000, 1000);
        Sprites::Reset();  // read the sprite list of this World's content
    }
    void TearDown() override {
        Screen::Reset();
        Sprites::Reset();
    }
    World world{WorldOptions{.seed = 1, .contentPath = VEXLINGS_TEST_DATA "/ui/content"}};
};

TEST_F(UIContent, AListTemplateCopiesIntoACanvasWithItsReferencesAndLayout) {
    GameObject* list = Templates::Get("ShopList");
    ASSERT_NE(list, nullptr);
    auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();

    // Without a position the copy keeps the template's own layout, here an anchored position of
    // {100, 100}.
    GameObject& first = Instantiate(*list, &canvas.transform());
    auto* scroll = first.GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->content);
    EXPECT_EQ(&scroll->content->gameObject().transform(),
              first.transform().Find("Content"));  // into the copy
    EXPECT_EQ(first.GetComponent<Image>()->sprite.size, (Vector2{300, 100}));
    EXPECT_EQ(first.GetComponent<RectTransform>()->anchoredPosition(), (Vector2{100, 100}));

    // A second copy placed at a screen point takes that point as its anchored position.
    GameObject& second =
        Instantiate(*list, Vector3{500, 600, 0}, Quaternion::identity(), &canvas.transform());
    EXPECT_EQ(second.GetComponent<RectTransform>()->anchoredPosition(), (Vector2{500, 600}));

    int clicks = 0;
    // Added to the second copy's button only, so a click count of 1 also shows that the copies do
    // not share listeners.
    second.transform().Find("Content/Cell")->gameObject().GetComponent<Button>()->onClick.AddListener([&] {
        ++clicks;
    });
    UIInput input;
    input.Tap({150, 150});  // the first copy's cell: no listener there
    // The same spot within the second copy: both taps lie {50, 50} from their copy's anchored
    // position.
    input.Tap({550, 650});
    EXPECT_EQ(clicks, 1);

    // Scrolling one copy leaves the other alone.
    input.Drag({700, 650}, {600, 650});
    EXPECT_NEAR(
        second.transform().Find("Content")->gameObject().GetComponent<RectTransform>()->anchoredPosition().x,
        -100, 1e-3f);
    EXPECT_NEAR(
        first.transform().Find("Content")->gameObject().GetComponent<RectTransform>()->anchoredPosition().x,
        0, 1e-3f);
}

TEST_F(UIContent, SceneImagesTakeTheirImageTypeWithoutComplaint) {
    // The entry's "type" key names the component, so the image type must not be read from it.
    LogCapture log;
    ASSERT_NE(SceneManager::LoadScene("Hud"), nullptr);
    // Info lines are allowed; a warning or an error from loading the scene fails the test.
    for (const LogLine& line : log.lines())
        if (line.level != LogLevel::Info) ADD_FAILURE() << line.text;

    // Gives null for a missing object as well as a missing Image, so the assertions below stop the
    // test before anything is dereferenced.
    auto image = [](const char* name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<Image>() : nullptr;
    };
    ASSERT_NE(image("Frame"), nullptr);
    ASSERT_NE(image("Cooldown"), nullptr);
    ASSERT_NE(image("Plain"), nullptr);
    EXPECT_EQ(image("Frame")->type, Image::Type::Sliced);
    EXPECT_EQ(image("Cooldown")->type, Image::Type::Filled);
    EXPECT_EQ(image("Cooldown")->fillMethod, Image::FillMethod::Vertical);
    EXPECT_FLOAT_EQ(image("Cooldown")->fillAmount(), 0.25f);
    // An image type other than the two above, so the loader cannot simply be giving every image
    // the same one.
    EXPECT_EQ(image("Plain")->type, Image::Type::Simple);
}

}  // namespace
