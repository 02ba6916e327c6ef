// UIController: the UI root of the main scene. It holds the menu's lists and builds their cells
// before its first tick, and plays the pop-in of dialogs being shown.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/UIBaseScrollPanel.h"
#include "menu/ScrollContentControllers.h"

namespace engine {
class Transform;
}

class UIController : public engine::Component {
public:
    static inline UIController* instance = nullptr;

    ScrollContentControllers scrollControllers;

    void Awake() override;
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    // Dialogs, when shown: the pop-in scaling, in real time.
    void Scale(engine::Transform& transform);

    // The list framework's placement of copies of a template cell (see UIBaseScrollPanel.h).
    template <class T>
    static std::vector<T*> CreareScrollContent(T& cellTemplate, engine::ScrollRect* scrollRect, int cellCount,
                                               float startBorder, float spaceBetweenCells, bool horizontal) {
        std::vector<T*> cells;
        for (engine::GameObject* copy :
             engine::ScrollPanel::CreareScrollContent(cellTemplate.gameObject(), scrollRect, cellCount,
                                                      startBorder, spaceBetweenCells, horizontal))
            if (T* cell = copy->GetComponent<T>()) cells.push_back(cell);
        return cells;
    }
};
