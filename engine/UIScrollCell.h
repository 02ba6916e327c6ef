// UIScrollCell: one cell of a list built by UIBaseScrollPanel from a template cell. The list copies
// the template once per entry and calls SetContent(i) on copy i; cell types extend SetContent to
// show entry i.
#pragma once

#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace engine {

class UIScrollCell : public Component {
public:
    // The cell's rectangle; the object's own when not set.
    Ref<RectTransform> rectTransform;
    int cellIndex = -1;  // the entry shown; -1 before SetContent

    // Stores the entry's index; overrides call this first.
    virtual void SetContent(int index) { cellIndex = index; }

    void Awake() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
