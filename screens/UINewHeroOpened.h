// UINewHeroOpened: on the new-hero popup; when the popup closes (however it closes), the hero list
// presents the hero that was announced.
#pragma once

#include "engine/Component.h"

class UINewHeroOpened : public engine::Component {
public:
    void OnDisable() override;
};
