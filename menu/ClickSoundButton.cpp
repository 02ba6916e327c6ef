/*
 * Hooks the click sound onto the button beside this component, looking up the sound service at
 * each click.
 */
#include "menu/ClickSoundButton.h"

#include "engine/Button.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(ClickSoundButton);

void ClickSoundButton::Start() {
    if (engine::Button* button = GetComponent<engine::Button>())
        button->onClick.AddListener([] {
            if (SoundManager* sound = SoundManager::Instance) sound->PlayClickSound();
        });
}
