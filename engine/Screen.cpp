/*
 * Holds the one process-wide screen size and dpi in a function-local static, which is built with
 * the default resolution on first use and so is ready even for calls made during static
 * initialisation.
 */
#include "engine/Screen.h"

#include <algorithm>

namespace engine {
namespace {

struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = 0.0f;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

namespace Screen {
int width() {
    return State().width;
}
int height() {
    return State().height;
}
float dpi() {
    return State().dpi;
}
void SetResolution(int w, int h) {
    State().width = std::max(w, 1);
    State().height = std::max(h, 1);
}
void SetDpi(float value) {
    State().dpi = std::max(value, 0.0f);
}
void Reset() {
    State() = ScreenState{};
}
}  // namespace Screen

}  // namespace engine
