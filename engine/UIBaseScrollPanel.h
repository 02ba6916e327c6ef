// UIBaseScrollPanel<T>: a scrolling list whose cells are copies of one template cell of type T
// (a UIScrollCell). CreateCells makes GetCellCount() copies under the scroll view's content, lines
// them up along one axis and fills copy i with SetContent(i); the template itself is hidden. Lists
// are built once, by the menu's start-up (ScrollPanel is what it holds them as).
//
// Placement (CreareScrollContent): along the list's axis the first cell sits at the template's
// local rectangle edge plus `startBorder`, and each next one a cell's scaled size plus the spacing
// further on; the other coordinate keeps the template's. The content is sized to hold exactly the
// cells (never negative: an empty list has size 0 along its axis); scaled cells count at their
// scaled size.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/UIScrollCell.h"

namespace engine {

// What the menu's start-up and refreshes see of any list.
class ScrollPanel : public Component {
public:
    static constexpr float kDefaultDistanceBetweenCells = 10.0f;

    Ref<ScrollRect> scrollRect;
    float distanceBetweenCells = kDefaultDistanceBetweenCells;
    float startBorder = 0.0f;
    bool horizontal = false;

    virtual void CreateCells() = 0;
    virtual void UpdateAllContent() = 0;
    virtual int GetCellCount() const = 0;

    void Fields(FieldVisitor& v) override;

    // Copies `cellTemplate` `cellCount` times under the scroll view's content and places them (see
    // above); returns the copies in order. Without a scroll view or content: an error line, none.
    static std::vector<GameObject*> CreareScrollContent(GameObject& cellTemplate, ScrollRect* scrollRect,
                                                        int cellCount, float startBorder,
                                                        float spaceBetweenCells, bool horizontal);
};

template <class T>
class UIBaseScrollPanel : public ScrollPanel {
public:
    Ref<T> cellTemplate;
    std::vector<Ref<T>> dataArray;  // the created cells, in entry order

    void CreateCells() override {
        T* templateCell = cellTemplate.get();
        if (!templateCell) {
            Log::Error(gameObject().name + ": list has no template cell");
            return;
        }
        dataArray.clear();
        const int count = GetCellCount();
        const std::vector<GameObject*> copies =
            CreareScrollContent(templateCell->gameObject(), scrollRect.get(), count, startBorder,
                                distanceBetweenCells, horizontal);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            T* cell = copies[i]->GetComponent<T>();
            if (!cell) continue;
            dataArray.emplace_back(cell);
            cell->SetContent(static_cast<int>(i));
        }
        templateCell->gameObject().SetActive(false);
    }

    // The cell showing entry `index`, or nullptr.
    T* Cell(int index) const {
        if (index < 0 || index >= static_cast<int>(dataArray.size())) return nullptr;
        return dataArray[static_cast<std::size_t>(index)].get();
    }

    void Fields(FieldVisitor& v) override {
        ScrollPanel::Fields(v);
        v.Field("cellTemplate", cellTemplate);
    }
};

}  // namespace engine
