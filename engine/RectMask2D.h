// RectMask2D: clips its children to its rectangle, for pointer events as for
// drawing: a widget outside the mask's rectangle cannot be hit (the cells of a
// scrolled list that are out of view).
#pragma once

#include "engine/Component.h"

namespace engine {

class RectMask2D final : public Component {
public:
    void Awake() override;
};

}  // namespace engine
