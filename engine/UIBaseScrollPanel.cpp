/*
 * Builds the cells of a scrolling list by cloning one template under the scroll view's content.
 * Each clone is measured after it is made, so a running position and a running extent grow
 * together in one loop, and the content is resized from the extent only once that loop ends. The
 * scroll direction is also set here, so layout and scrolling use the same axis.
 */
#include "engine/UIBaseScrollPanel.h"

#include <algorithm>

#include "engine/Transform.h"

namespace engine {

void ScrollPanel::Fields(FieldVisitor& v) {
    v.Field("scrollRect", scrollRect);
    v.Field("distanceBetweenCells", distanceBetweenCells);
    v.Field("startBorder", startBorder);
    v.Field("horizontal", horizontal);
}

std::vector<GameObject*> ScrollPanel::CreareScrollContent(GameObject& cellTemplate, ScrollRect* scrollRect,
                                                          int cellCount, float startBorder,
                                                          float spaceBetweenCells, bool horizontal) {
    std::vector<GameObject*> cells;
    RectTransform* content = scrollRect ? scrollRect->content.get() : nullptr;
    RectTransform* templateRect = RectTransformOf(cellTemplate);
    if (!content || !templateRect) {
        Log::Error(cellTemplate.name + ": list needs a scroll view with content and a UI template cell");
        return cells;
    }
    scrollRect->horizontal = horizontal;
    scrollRect->vertical = !horizontal;

    const Rect local = templateRect->rect();
    // Horizontal lists run towards +x and vertical ones towards -y. With a left edge of -50,
    // startBorder 10, cells 100 wide and spacing 10, the cells go to x = -40, 70 and 180, and the
    // extent is 100 + 110 + 110 = 320; startBorder is not part of it.
    float position = horizontal ? local.x + startBorder : local.y - startBorder;
    float extent = 0;  // the cells' scaled sizes and the gaps between them
    const int count = std::max(cellCount, 0);
    cells.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject& copy = Instantiate(cellTemplate, &content->transform());
        copy.name = cellTemplate.name + std::to_string(i);  // unique along a widget path
        // CreateCells deactivates the template after building, so a copy may start from an
        // inactive one.
        copy.SetActive(true);
        RectTransform& rect = EnsureRectTransform(copy);
        const Vector2 own = rect.anchoredPosition();
        const Vector3 scale = copy.transform().localScale();
        const float step = horizontal ? rect.rect().width * scale.x : rect.rect().height * scale.y;
        rect.SetAnchoredPosition(horizontal ? Vector2{position, own.y} : Vector2{own.x, position});
        position += horizontal ? step + spaceBetweenCells : -(step + spaceBetweenCells);
        extent += step + (i > 0 ? spaceBetweenCells : 0.0f);
        cells.push_back(&copy);
    }
    if (horizontal)
        content->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, extent);
    else
        content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, extent);
    return cells;
}

}  // namespace engine
