#include "battle/UIStreak.h"

VEXLINGS_COMPONENT(UIStreak);

void UIStreak::Awake() {
    ClaimInstance(instance);
}

void UIStreak::ResetStreak() {}
void UIStreak::IncreaseStreak() {}
