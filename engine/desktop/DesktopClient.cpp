/*
 * Runs the game inside a window, one frame per call to Frame, which Run repeats until the world is
 * quitting. A frame takes in the window's events, passes on size changes, steps the loop once,
 * draws the scene into the back buffer and then presents it. Draw refills one shared draw list
 * that both the world painter and the label pass read, so labels match the camera the world was
 * drawn with. A pause holds back both stepping and drawing while events are still pumped.
 */
#include "engine/desktop/DesktopClient.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/Application.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace engine {

namespace {
// While minimised the client looks at its events this often.
constexpr int kMinimisedWaitMs = 50;
// Labels (3D texts) are drawn at least this many pixels high.
constexpr float kMinLabelPixels = 10.0f;

// The fixed step is one refresh of the display: 60 Hz gives 1/60 s. The clamp also covers odd
// reports, so 0 becomes 1/30 s instead of a division by zero, and 360 Hz becomes 1/240 s.
HeadlessOptions LoopOptions(const Window& window, bool realTime) {
    return {.frameStep = 1.0 / std::clamp(window.refreshRate(), 30, 240), .realTime = realTime};
}
}  // namespace

std::unique_ptr<DesktopClient> DesktopClient::Open(World& world, const DesktopOptions& options,
                                                   std::string& error) {
    std::unique_ptr<Window> window = Window::Open(options.window, error);
    if (!window) return nullptr;
    return std::unique_ptr<DesktopClient>(new DesktopClient(world, std::move(window), options));
}

DesktopClient::DesktopClient(World& world, std::unique_ptr<Window> window, const DesktopOptions& options)
    : world_(world),
      window_(std::move(window)),
      loop_(world, LoopOptions(*window_, options.realTime)),
      worldPainter_(std::make_unique<WorldPainter>()),
      uiPainter_(std::make_unique<UIPainter>()) {
    Screen::SetResolution(window_->width(), window_->height());
}

DesktopClient::~DesktopClient() {
    // The painters hold GL objects of the window's context: they go first.
    uiPainter_.reset();
    worldPainter_.reset();
}

void DesktopClient::SetPaused(bool paused) {
    // A repeated minimise or restore event stops here, so the notification goes out once per
    // change.
    if (paused == paused_) return;
    paused_ = paused;
    Application::NotifyPause(paused);
    if (!paused) loop_.RestartPacing();
}

bool DesktopClient::Frame() {
    const WindowEvents events = window_->PumpEvents(input_);
    if (events.closeRequested) Application::Quit();
    if (events.resized) Screen::SetResolution(window_->width(), window_->height());
    if (events.minimized) SetPaused(true);
    if (events.restored) SetPaused(false);
    if (world_.quitting()) return false;
    if (paused_) {
        // Sleeping keeps the paused loop from spinning, and returning true keeps Run pumping
        // events, which is how the restore is noticed.
        SDL_Delay(kMinimisedWaitMs);
        return true;
    }
    loop_.RunFrames(1);
    if (world_.quitting()) return false;
    Draw();
    window_->Present();
    return true;
}

void DesktopClient::Run() {
    while (Frame()) {
    }
}

void DesktopClient::Draw() {
    GatherWorld(world_, list_);
    const int width = window_->width(), height = window_->height();
    worldPainter_->Draw(list_, width, height);
    uiPainter_->Begin(width, height);
    DrawLabels();
    uiPainter_->DrawCanvases();
    uiPainter_->End();
}

void DesktopClient::DrawLabels() {
    if (list_.labels.empty() || !list_.camera.valid) return;
    const int width = window_->width(), height = window_->height();
    const ViewProjection view =
        ViewProjection::Of(list_.camera, static_cast<float>(width) / static_cast<float>(height));
    // Distance to the image plane in pixels: at 1080 high and 60 degrees it is 540 / tan(30) =
    // about 935, so a label of size 1 at depth 10 is about 94 pixels high. The clamp keeps the
    // tangent finite and above zero.
    const float focal = 0.5f * static_cast<float>(height) /
                        std::tan(std::clamp(list_.camera.fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    for (const LabelDraw& label : list_.labels) {
        const Vector3 at = view.ToScreen(label.position, width, height);
        if (at.z <= list_.camera.nearClip) continue;
        const float pixels = list_.camera.orthographic ? label.size * static_cast<float>(height) /
                                                             (2.0f * list_.camera.orthographicSize)
                                                       : label.size * focal / at.z;
        uiPainter_->DrawLabel({at.x, at.y}, label.text, label.color, std::max(pixels, kMinLabelPixels));
    }
}

}  // namespace engine
