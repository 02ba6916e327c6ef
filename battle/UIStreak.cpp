#include "battle/UIStreak.h"

VEXLINGS_COMPONENT(UIStreak);

void UIStreak::Awake() {
    instance = this;
}

void UIStreak::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UIStreak::ResetStreak() {}
void UIStreak::IncreaseStreak() {}
