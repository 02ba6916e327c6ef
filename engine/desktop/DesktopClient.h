// DesktopClient: the game in a window. One frame is: the window's events (pointers and keys into
// the engine's input), one fixed step of the same loop the headless runner uses, then the world
// and the UI drawn from the scene, then the frame shown.
//
// Minimising the window pauses the game as a phone's home button does: the application's pause
// notification goes out, no frame runs while it is down, and the resume notification follows its
// return (the loop's pacing starts afresh, so it does not race to catch up). Closing the window
// asks the application to quit; the frame in progress ends and every component hears of it.
#pragma once

#include <memory>
#include <string>

#include "engine/HeadlessLoop.h"
#include "engine/UIInput.h"
#include "engine/desktop/InputMapper.h"
#include "engine/desktop/UIPainter.h"
#include "engine/desktop/Window.h"
#include "engine/desktop/WorldDrawList.h"
#include "engine/desktop/WorldPainter.h"

namespace engine {

struct DesktopOptions {
    WindowDesc window;
    // Frames keep pace with the wall clock (a person plays); off, they run as fast as they draw.
    bool realTime = true;
};

class DesktopClient {
public:
    // nullptr, with the reason in `error`, when no window could be opened.
    static std::unique_ptr<DesktopClient> Open(World& world, const DesktopOptions& options,
                                               std::string& error);
    ~DesktopClient();

    // One frame; false once the game is closing (the window was closed or the game quit).
    bool Frame();
    // Frames until the game closes.
    void Run();
    // Draws the current state without stepping the game (what a screenshot shows).
    void Draw();

    Window& window() { return *window_; }
    InputMapper& input() { return input_; }
    UIInput& ui() { return ui_; }
    HeadlessLoop& loop() { return loop_; }
    UIPainter& uiPainter() { return *uiPainter_; }
    const WorldDrawList& drawList() const { return list_; }

private:
    DesktopClient(World& world, std::unique_ptr<Window> window, const DesktopOptions& options);
    void DrawLabels();
    void SetPaused(bool paused);

    World& world_;
    std::unique_ptr<Window> window_;
    HeadlessLoop loop_;
    UIInput ui_;
    InputMapper input_{ui_};
    std::unique_ptr<WorldPainter> worldPainter_;
    std::unique_ptr<UIPainter> uiPainter_;
    WorldDrawList list_;
    bool paused_ = false;
};

}  // namespace engine
