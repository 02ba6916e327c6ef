// CarPointer: the screen pointer to the car. Hidden until an arena match starts (StartPointer);
// it points at the car except while the squad stands by it. Its arrow shows once the squad has a
// canister to bring and again once the car is full and must be escorted.
#pragma once

#include "battle/BasePointer.h"

class CarControll;

class CarPointer : public BasePointer {
public:
    static inline CarPointer* instance = nullptr;

    engine::Ref<CarControll> car;

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;

    void StartPointer();  // the arena match starts
    void ShowArrow(bool value) { showArrow = value; }

protected:
    void CollectTargets() override;
};
