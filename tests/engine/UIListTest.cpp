// The list framework lays out copies of a template cell; the screen driver reads its steps.
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Transform.h"
#include "engine/UIBaseScrollPanel.h"
#include "engine/UIDriver.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Builds canvas, view, content and template cell as a chain of parents. `world` is a member, so it
// exists before the constructor body creates the first object.
struct ListFixture {
    World world;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    GameObject* cell = nullptr;

    explicit ListFixture(Vector3 cellScale) {
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& view = GameObject::Create("List");
        view.transform().SetParent(&canvas.transform(), false);
        EnsureRectTransform(view);
        scroll = &view.AddComponent<ScrollRect>();
        GameObject& contentObject = GameObject::Create("Content");
        contentObject.transform().SetParent(&view.transform(), false);
        content = &EnsureRectTransform(contentObject);
        // Starts the content at zero, so any room it has later was given by the list code.
        content->SetSizeDelta({0, 0});
        scroll->content = content;
        cell = &GameObject::Create("Cell");
        cell->transform().SetParent(&contentObject.transform(), false);
        EnsureRectTransform(*cell).SetSizeDelta({100, 50});
        // Only the template is scaled; the list has to take this scale into account when it spaces
        // the copies.
        cell->transform().SetLocalScale(cellScale);
    }
};

TEST(UIList, CellsAreLaidOutAtTheirScaledSizeAndTheContentHoldsThemExactly) {
    struct Case {
        const char* what;
        int count;
        Vector3 scale;
        bool horizontal;
        float contentSize;  // along the list's axis
        float secondCell;   // position of cell 1 along the axis
    };
    // The content holds n cells and n - 1 gaps; for no cells that formula would give -10, where 0
    // is expected. Cell 1 lies one step, scaled cell plus gap, past cell 0: 100 + 10 = 110, or 50
    // + 10 = 60 at half scale. The leading 50 and 25 are half the unscaled cell and do not shrink
    // with it, giving 65, 15 and, downwards, -90.
    const Case cases[] = {
        {"no cells: an empty content, never a negative size", 0, {1, 1, 1}, true, 0, 0},
        {"three cells side by side", 3, {1, 1, 1}, true, 3 * 100 + 2 * 10, -50 + 5 + 110},
        {"cells at half scale take half the room", 3, {0.5f, 0.5f, 1}, true, 3 * 50 + 2 * 10, -50 + 5 + 60},
        {"a vertical list moves down", 2, {1, 1, 1}, false, 2 * 50 + 10, -25 - 5 - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture list(c.scale);
        // 5 is the offset before the first cell and 10 the gap between cells. The content is
        // reached through the ScrollRect.
        const auto cells =
            ScrollPanel::CreareScrollContent(*list.cell, list.scroll, c.count, 5, 10, c.horizontal);
        // Fatal on purpose: the code below indexes cells[1].
        ASSERT_EQ(static_cast<int>(cells.size()), c.count);
        const Vector2 size = list.content->rect().size();
        EXPECT_FLOAT_EQ(c.horizontal ? size.x : size.y, c.contentSize);
        // The fixture leaves this flag alone, so the call itself has to set the scrolling
        // direction.
        EXPECT_EQ(list.scroll->horizontal, c.horizontal);
        if (c.count > 1) {
            const Vector2 at = RectTransformOf(*cells[1])->anchoredPosition();
            EXPECT_FLOAT_EQ(c.horizontal ? at.x : at.y, c.secondCell);
            EXPECT_EQ(cells[1]->name, "Cell1");  // numbered, so a path names each cell
        }
    }
}

TEST(UIDriver, StepsParseFromWordsAndBadOnesNameTheWord) {
    std::string error;
    // Each kind of step takes its own number of words after the name: one for press and wait, none
    // for back, two for expect. The eight words therefore make four steps.
    auto steps =
        ParseUISteps({"press", "MainMenu/ButtonPlay", "wait", "2.5", "back", "expect", "A/B", "Play"}, error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 4u);
    EXPECT_EQ((*steps)[0], (UIStep{UIStep::Kind::Press, "MainMenu/ButtonPlay", "", 0}));
    EXPECT_EQ((*steps)[1].seconds, 2.5);
    EXPECT_EQ((*steps)[3], (UIStep{UIStep::Kind::Expect, "A/B", "Play", 0}));

    // Each row fails for one reason. "-1" is a readable number but is refused with the same
    // message as a word, and "expect" with a path still lacks its text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"jump"}, "unknown step: jump"},
        {{"press"}, "'press' needs a widget path"},
        {{"wait", "soon"}, "not a number of seconds"},
        {{"wait", "-1"}, "not a number of seconds"},
        {{"expect", "A/B"}, "'expect' needs a text"},
    };
    for (const auto& [words, message] : bad) {
        EXPECT_FALSE(ParseUISteps(words, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(UIDriver, AMissingOrHiddenWidgetFailsWithItsPath) {
    World world;
    GameObject& canvas = GameObject::Create("Menu");
    canvas.AddComponent<Canvas>();
    GameObject& hidden = GameObject::Create("Hidden");
    hidden.transform().SetParent(&canvas.transform(), false);
    EnsureRectTransform(hidden);
    // The object exists under this path, so the second press shows that an inactive widget is
    // reported just like an absent one.
    hidden.SetActive(false);
    UIDriver driver([](double) {});
    EXPECT_FALSE(driver.Press("Menu/Nothing"));
    EXPECT_EQ(driver.error(), "not found: Menu/Nothing");
    EXPECT_FALSE(driver.Press("Menu/Hidden"));
    EXPECT_EQ(driver.error(), "not found: Menu/Hidden");
    // The one entry is the canvas; its inactive child is left out.
    EXPECT_EQ(UIDriver::Dump().size(), 1u);  // only what is shown
}

}  // namespace
