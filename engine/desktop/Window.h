// Window: the desktop's window with an OpenGL 3.3 core context, made with SDL2. One at a time.
//
// Who calls it: the desktop client (DesktopClient.h) opens it, pumps its events once per frame
// (pointers and keys go to the engine's input through InputMapper) and presents each drawn frame.
// Mesa serves the context where there is no GPU (LIBGL_ALWAYS_SOFTWARE=1 forces its rasteriser).
#pragma once

#include <memory>
#include <string>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/desktop/PngFile.h"

namespace engine {

class InputMapper;

struct WindowDesc {
    // Pixels; ignored when fullscreen. 0 by 0 opens the default: an upright window of a phone's shape
    // (9:16), up to kDefaultHeight tall and no taller than nine tenths of the display's usable height.
    int width = 0;
    int height = 0;
    static constexpr int kDefaultHeight = 960;
    static constexpr int kPhoneWidth = 9;
    static constexpr int kPhoneHeight = 16;
    bool fullscreen = false;
    bool vsync = true;  // present at the display's rate
    std::string title = "Zombie Vexlings";
};

// What the event pump saw happen to the window itself.
struct WindowEvents {
    bool closeRequested = false;
    bool minimized = false;  // went to the task bar (or was hidden) this pump
    bool restored = false;   // came back this pump
    bool resized = false;
};

class Window {
public:
    // nullptr, with the reason in `error`, when there is no display or no OpenGL 3.3 core context.
    static std::unique_ptr<Window> Open(const WindowDesc& desc, std::string& error);
    // True when a window could be opened here (a display is reachable); cheap enough to ask once.
    static bool DisplayAvailable();
    // The default window size for a display whose usable area is `usableHeight` pixels tall (0 when
    // unknown): see WindowDesc.
    struct Size {
        int width = 0;
        int height = 0;
    };
    static Size DefaultSize(int usableHeight);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels (what the engine's Screen is set to).
    int width() const { return width_; }
    int height() const { return height_; }
    bool minimized() const { return minimized_; }
    // Frames per second the display refreshes at (60 when it does not say).
    int refreshRate() const;

    // Drains the pending events: input goes to `input`, window changes come back.
    WindowEvents PumpEvents(InputMapper& input);
    // Shows the frame drawn since the last call.
    void Present();
    // The frame drawn so far (before Present), rows top first.
    RgbaImage ReadPixels() const;

    // Queue events as if from the devices (scripts and tests), for the next PumpEvents: the left
    // mouse button at a screen point (pixels from the lower left), and a key.
    void PostMouseButton(Vector2 screen, bool down);
    void PostKey(KeyCode key, bool down);
    // The window going to the task bar (true) or coming back from it, as the desktop reports it;
    // and its close button.
    void PostMinimized(bool minimized);
    void PostClose();
    // Asks the desktop for a new size, as a person dragging the window's edge does; the change
    // arrives with a later PumpEvents (`resized`).
    void RequestSize(int width, int height);

private:
    Window() = default;
    void UpdateSize();

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    int width_ = 0;
    int height_ = 0;
    bool minimized_ = false;
};

}  // namespace engine
