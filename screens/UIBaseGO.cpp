#include "screens/UIBaseGO.h"

VEXLINGS_COMPONENT(UIBaseGO);

void UIBaseGO::SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time) {
    shownCoins = newcoins;
    shownVexlings = newVexlings;
    shownExperience = exp;
    shownScore = score;
    shownTime = time;
}
