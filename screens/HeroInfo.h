// The hero card popup. So far only the lock switch the economy uses when a
// hero is opened for a rewarded video.
#pragma once

#include "engine/Component.h"
#include "engine/Signal.h"

class HeroInfo : public engine::Component {
public:
    static inline HeroInfo* instance = nullptr;

    bool isLocked = true;  // the card shows a hero not yet opened

    void Awake() override;
    void OnDestroy() override;

    // Economy, after the card's hero was opened: switches the card to its unlocked look.
    void SetIsLocked(bool locked);

private:
    engine::Connection heroOpened_;  // ends with the component
};
