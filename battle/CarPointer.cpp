/*
 * Awake leaves the pointer hidden and disabled until StartPointer enables it and binds it to the
 * current car. CollectTargets then offers at most one position.
 */
#include "battle/CarPointer.h"

#include "battle/CarControll.h"
#include "engine/Object.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(CarPointer);

void CarPointer::Awake() {
    BasePointer::Awake();
    ClaimInstance(instance);
    SetShown(false);
    SetEnabled(false);
}

void CarPointer::Fields(engine::FieldVisitor& v) {
    BasePointer::Fields(v);
    v.Field("car", car);
}

void CarPointer::StartPointer() {
    SetEnabled(true);
    car = CarControll::instance;
    showArrow = false;
}

void CarPointer::CollectTargets() {
    targets.clear();
    const CarControll* found = car.get();
    // A missing car and a squad close by both leave the list empty.
    if (found && !found->nearSurvivors) targets.push_back(found->transform().position());
}
