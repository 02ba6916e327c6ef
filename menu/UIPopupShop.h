// The booster shop popup. So far only the refresh the economy calls.
#pragma once

#include "engine/Component.h"
#include "engine/Signal.h"

class UIPopupShop : public engine::Component {
public:
    static inline UIPopupShop* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Economy, whenever the booster stock changes: redraws every row's owned count.
    void UpdateBoosters();

private:
    engine::Connection boostersChanged_;  // ends with the component
};
