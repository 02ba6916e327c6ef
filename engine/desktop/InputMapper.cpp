/*
 * Translates SDL events into pointer calls on the UI input and into key and axis state. Handle
 * sorts the events; fingers pass through FingerPointer to get a small stable id, and keys pass
 * through MapKey and then Key, which refreshes the axes. The held keys, the mouse button state and
 * the finger table persist between events, so repeated or unmatched events can be dropped.
 */
#include "engine/desktop/InputMapper.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {

std::optional<KeyCode> MapKey(int sdlKeycode) {
    switch (sdlKeycode) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_a:
            return KeyCode::A;
        case SDLK_d:
            return KeyCode::D;
        case SDLK_s:
            return KeyCode::S;
        case SDLK_w:
            return KeyCode::W;
        default:
            return std::nullopt;
    }
}

void InputMapper::Handle(const SDL_Event& e, int height) {
    // With a height of 600, row 0 becomes 599 and row 599 becomes 0.
    const auto flip = [height](float x, float y) {
        return Vector2{x, static_cast<float>(height) - 1.0f - y};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as fingers too; their copies as mouse events would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            const Vector2 at = flip(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Only a change of the button's state passes, so a release without a press seen before
            // it is dropped.
            if (down == mouseDown_) return;
            mouseDown_ = down;
            if (down)
                ui_.PointerDown(at);
            else
                ui_.PointerUp(at);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            const Vector2 at = flip(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // With the button held, motion is a drag of the pressed pointer; otherwise only the
            // hover position changes.
            if (mouseDown_)
                ui_.PointerMove(at);
            else
                Input::SetMousePosition(at);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            int width = 0, h = 0;
            if (SDL_Window* w = SDL_GetWindowFromID(e.tfinger.windowID))
                SDL_GL_GetDrawableSize(w, &width, &h);
            if (width <= 0 || h <= 0) return;
            const Vector2 at =
                flip(e.tfinger.x * static_cast<float>(width), e.tfinger.y * static_cast<float>(h));
            // Only a touch going down may claim an id. Motion or release of an unknown finger
            // yields -1 and is ignored below.
            const int pointer = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (pointer < 0) return;
            if (e.type == SDL_FINGERDOWN) {
                ui_.PointerDown(at, pointer);
            } else if (e.type == SDL_FINGERMOTION) {
                ui_.PointerMove(at, pointer);
            } else {
                ui_.PointerUp(at, pointer);
                // The id is freed only after the release has been reported under it; from then on
                // a new finger can take it.
                fingers_.erase(e.tfinger.fingerId);
            }
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;
            if (std::optional<KeyCode> key = MapKey(e.key.keysym.sym)) Key(*key, e.type == SDL_KEYDOWN);
            return;
        }
        default:
            return;
    }
}

// With fingers on ids 0 and 1, lifting the first frees 0, and the next touch gets 0 while the
// other finger keeps 1.
int InputMapper::FingerPointer(long long fingerId, bool create) {
    if (auto it = fingers_.find(fingerId); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest pointer id no live finger holds, as a phone numbers its touches.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    fingers_[fingerId] = id;
    return id;
}

// The held table filters out calls that change nothing, so Input and the axes are written only on
// a real press or release. The table must be updated before UpdateAxes, which reads it.
void InputMapper::Key(KeyCode key, bool down) {
    bool& held = held_[static_cast<int>(key)];
    if (held == down) return;
    held = down;
    Input::SetKey(key, down);
    UpdateAxes();
}

// Taking the larger of the two keys keeps an axis within -1 to 1: the right arrow and D together
// give 1, not 2. Opposite keys cancel, so left and right together give 0.
void InputMapper::UpdateAxes() {
    const auto on = [this](KeyCode k) { return held_[static_cast<int>(k)] ? 1.0f : 0.0f; };
    const float right = std::max(on(KeyCode::RightArrow), on(KeyCode::D));
    const float left = std::max(on(KeyCode::LeftArrow), on(KeyCode::A));
    const float up = std::max(on(KeyCode::UpArrow), on(KeyCode::W));
    const float down = std::max(on(KeyCode::DownArrow), on(KeyCode::S));
    Input::SetAxis(Input::kHorizontal, right - left);
    Input::SetAxis(Input::kVertical, up - down);
}

}  // namespace engine
