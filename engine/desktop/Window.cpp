/*
 * Opens an SDL2 window with an OpenGL 3.3 core context, turns its event queue into flags and
 * input, and reads frames back. Open tries the display, the window and the context in turn and
 * reports the first failure as text with a null result. PumpEvents keeps width_, height_ and
 * minimized_ up to date and hands other events to the InputMapper. The Post methods only push
 * events into the same SDL queue, so they are seen at the next PumpEvents. ReadPixels has to run
 * before Present, since it reads the back buffer.
 */
#include "engine/desktop/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/Log.h"
#include "engine/desktop/GL.h"
#include "engine/desktop/InputMapper.h"

namespace engine {

namespace {
SDL_Window* AsWindow(void* w) {
    return static_cast<SDL_Window*>(w);
}

// SDL falls back to drivers that show nothing (it draws off screen when it finds no display);
// those count only when asked for by name in SDL_VIDEODRIVER.
bool ShowsNothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    const std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // SDL's own fallback to "offscreen" counts as no display; with SDL_VIDEODRIVER=offscreen the
    // names match and it is accepted.
    return !asked || name != asked;
}

}  // namespace

bool Window::DisplayAvailable() {
    // SDL counts the starts of a subsystem, so this probe and its quit leave video running when a
    // window is already open.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool any = !ShowsNothing() && SDL_GetNumVideoDisplays() > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return any;
}

Window::Size Window::DefaultSize(int usableHeight) {
    int height = WindowDesc::kDefaultHeight;
    // Nine tenths of the usable height at most: 1000 allows 900. Zero or less means the height is
    // not known and keeps the default.
    if (usableHeight > 0) height = std::min(height, usableHeight * 9 / 10);
    height = std::max(height, WindowDesc::kPhoneHeight * 8);  // a usable window even on a tiny display
    // Multiplying before dividing keeps the integer division from dropping the ratio.
    return {height * WindowDesc::kPhoneWidth / WindowDesc::kPhoneHeight, height};
}

std::unique_ptr<Window> Window::Open(const WindowDesc& desc, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    if (ShowsNothing()) {
        error = "no display (DISPLAY or WAYLAND_DISPLAY is not set)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // SDL reads these attributes when the window and context are created, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Size size{desc.width, desc.height};
    // One missing side drops both, so the default's proportions are kept.
    if (size.width <= 0 || size.height <= 0) {
        SDL_Rect usable{};
        size = DefaultSize(SDL_GetDisplayUsableBounds(0, &usable) == 0 ? usable.h : 0);
    }
    std::unique_ptr<Window> window(new Window());
    window->window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       size.width, size.height, flags);
    if (!window->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Creating the context also makes it current, which the swap interval and glGetString below
    // depend on.
    window->context_ = SDL_GL_CreateContext(AsWindow(window->window_));
    if (!window->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);
    window->UpdateSize();
    Log::Info(std::string("Window ") + std::to_string(window->width_) + "x" +
              std::to_string(window->height_) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return window;
}

Window::~Window() {
    // Either may be null when Open stopped early. The context goes before the window it draws to.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(AsWindow(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(AsWindow(window_));
    // SDL reports a rate of 0 when it does not know it; that and a failed query give 60.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

// Counts drawable pixels, which can outnumber window units on a high-density display. Each side is
// at least 1, so sizes and divisions built on them stay valid.
void Window::UpdateSize() {
    SDL_GL_GetDrawableSize(AsWindow(window_), &width_, &height_);
    if (width_ < 1) width_ = 1;
    if (height_ < 1) height_ = 1;
}

WindowEvents Window::PumpEvents(InputMapper& input) {
    WindowEvents events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            events.closeRequested = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    events.closeRequested = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Reported on the change only: a window that is minimized and then hidden
                    // gives one flag. Within one pump both minimized and restored can be set,
                    // without their order.
                    if (!minimized_) events.minimized = true;
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    if (minimized_) events.restored = true;
                    minimized_ = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    events.resized = true;
                    UpdateSize();  // pointer events later in this pump count from the new height
                    break;
                default:
                    break;
            }
            continue;
        }
        input.Handle(e, height_);
    }
    return events;
}

// In window units; width_ and height_ follow when the size event is pumped.
void Window::RequestSize(int width, int height) {
    SDL_SetWindowSize(AsWindow(window_), std::max(width, 1), std::max(height, 1));
}

void Window::Present() {
    SDL_GL_SwapWindow(AsWindow(window_));
}

RgbaImage Window::ReadPixels() const {
    RgbaImage image;
    image.width = width_;
    image.height = height_;
    // Widened before multiplying, so the product is not computed in int.
    image.pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL rows run bottom first; pictures run top first. Alpha is the frame's, made opaque.
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> line(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = &image.pixels[y * row];
        std::uint8_t* b = &image.pixels[(height_ - 1 - y) * row];
        std::copy(a, a + row, line.data());
        std::copy(b, b + row, a);
        std::copy(line.data(), line.data() + row, b);
    }
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

}  // namespace engine

namespace engine {

namespace {
SDL_Keycode SdlKey(KeyCode key) {
    switch (key) {
        case KeyCode::Escape:
            return SDLK_ESCAPE;
        case KeyCode::Space:
            return SDLK_SPACE;
        case KeyCode::Return:
            return SDLK_RETURN;
        case KeyCode::Backspace:
            return SDLK_BACKSPACE;
        case KeyCode::LeftArrow:
            return SDLK_LEFT;
        case KeyCode::RightArrow:
            return SDLK_RIGHT;
        case KeyCode::UpArrow:
            return SDLK_UP;
        case KeyCode::DownArrow:
            return SDLK_DOWN;
        case KeyCode::A:
            return SDLK_a;
        case KeyCode::D:
            return SDLK_d;
        case KeyCode::S:
            return SDLK_s;
        case KeyCode::W:
            return SDLK_w;
    }
    return SDLK_UNKNOWN;
}
}  // namespace

void Window::PostMouseButton(Vector2 screen, bool down) {
    // Window coordinates run from the top left, in window units rather than drawable pixels.
    int w = 0, h = 0;
    SDL_GetWindowSize(AsWindow(window_), &w, &h);
    // A drawable of 800 x 1600 over a 400 x 800 window gives 0.5 for both, so the bottom row y = 0
    // becomes (1600 - 1 - 0) * 0.5 = 799.5, cut to 799, the last window row.
    const float sx = width_ > 0 ? static_cast<float>(w) / static_cast<float>(width_) : 1.0f;
    const float sy = height_ > 0 ? static_cast<float>(h) / static_cast<float>(height_) : 1.0f;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(AsWindow(window_));
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(screen.x * sx);
    e.button.y = static_cast<int>((static_cast<float>(height_) - 1.0f - screen.y) * sy);
    SDL_PushEvent(&e);
}

// Only the event is sent; the window itself keeps its state. Posting the same state twice is
// reported once, as minimized_ filters the second.
void Window::PostMinimized(bool minimized) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(AsWindow(window_));
    e.window.event = minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
}

void Window::PostClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(AsWindow(window_));
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

void Window::PostKey(KeyCode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(AsWindow(window_));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Only the key symbol is filled in; scan code and modifiers stay zero, and keys SdlKey does
    // not list go out as SDLK_UNKNOWN.
    e.key.keysym.sym = SdlKey(key);
    SDL_PushEvent(&e);
}

}  // namespace engine
