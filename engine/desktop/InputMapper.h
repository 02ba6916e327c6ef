// InputMapper: turns the window's mouse, touch and key events into the engine's input.
//
//   mouse buttons and motion -> UIInput pointer down / move / up for the mouse pointer (left button)
//   fingers                  -> UIInput pointers 0, 1, ... (so the on-screen joystick works by touch)
//   arrows and WASD          -> the "Horizontal" and "Vertical" axes, and the keys in Input
//   Escape                   -> the back key (KeyCode::Escape)
//
// Screen points turn y up (the engine's screen origin is the lower left). The axes are written only
// when a mapped key goes down or up, so they never fight the on-screen joystick, which writes the
// same axes while it is held.
#pragma once

#include <map>
#include <optional>

#include "engine/Input.h"
#include "engine/UIInput.h"

union SDL_Event;

namespace engine {

class InputMapper {
public:
    explicit InputMapper(UIInput& ui) : ui_(ui) {}

    // One event from the window, whose drawable is `height` pixels high.
    void Handle(const SDL_Event& event, int height);
    // A key went down or up (what a key event becomes; tests and scripts call it directly).
    void Key(KeyCode key, bool down);

    UIInput& ui() { return ui_; }

private:
    void UpdateAxes();
    int FingerPointer(long long fingerId, bool create);

    UIInput& ui_;
    bool held_[kKeyCodeCount] = {};
    bool mouseDown_ = false;
    std::map<long long, int> fingers_;  // SDL finger id -> pointer id
};

// The engine key of an SDL key code, or nullopt for keys the game has no use for.
std::optional<KeyCode> MapKey(int sdlKeycode);

}  // namespace engine
