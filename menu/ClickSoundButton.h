// ClickSoundButton: its button plays the click sound on every click.
#pragma once

#include "engine/Component.h"

class ClickSoundButton : public engine::Component {
public:
    void Start() override;
};
