// The hero upgrade list. So far only the video offer the match bookkeeping
// renews at the end of every match.
#pragma once

#include "engine/Component.h"
#include "engine/Signal.h"

class UISurvivorUpgradePanel : public engine::Component {
public:
    static inline UISurvivorUpgradePanel* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Match bookkeeping, at the end of every match: choose the hero offered for a video upgrade.
    void SetRandomVideo();

private:
    engine::Connection matchCounted_;  // ends with the component
};
