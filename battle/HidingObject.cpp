/*
 * Scenery is switched on or off by comparing the player's level with a stored threshold.
 */
#include "battle/HidingObject.h"

#include "engine/GameObject.h"

VEXLINGS_COMPONENT(HidingObject);

void HidingObject::Fields(engine::FieldVisitor& v) {
    v.Field("showOnLevel", showOnLevel);
}

void HidingObject::UpdateObject(int playerLevel) {
    gameObject().SetActive(playerLevel >= showOnLevel);
}
