/*
 * Combines the settings of the enabled groups on an object and its ancestors, with a logical and
 * for the flags and a product for the alpha.
 */
#include "engine/CanvasGroup.h"

namespace engine {

VEXLINGS_COMPONENT(CanvasGroup);

namespace {
// Starts at the object itself; a disabled group is skipped without ending the walk, so groups
// above it still count.
template <class F>
void ForEachGroup(const GameObject& object, F&& f) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>())
            if (g->enabled()) f(*g);
}
}  // namespace

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool allows = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { allows = allows && g.interactable; });
    return allows;
}

float CanvasGroup::Alpha(const GameObject& object) {
    float alpha = 1.0f;
    // Two nested groups at 0.5 give 0.25; with no enabled group the result stays 1.
    ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha; });
    return alpha;
}

void CanvasGroup::Fields(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
