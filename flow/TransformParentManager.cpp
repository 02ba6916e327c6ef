/*
 * Registers the component, claims the shared instance that the header's static getters read, and
 * ties each container reference to its field name.
 */
#include "flow/TransformParentManager.h"

VEXLINGS_COMPONENT(TransformParentManager);

void TransformParentManager::Awake() {
    ClaimInstance(Instance);
}

void TransformParentManager::Fields(engine::FieldVisitor& v) {
    v.Field("upgradePanelCams", upgradePanelCams);
    v.Field("heroes", heroes);
    v.Field("moneyBox", moneyBox);
    v.Field("zombies", zombies);
    v.Field("bullets", bullets);
    v.Field("fx", fx);
    v.Field("bossList", bossList);
}
