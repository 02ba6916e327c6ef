// XvfbServer: a private X server (Xvfb) for the window tests and the drawing benchmarks, so they
// draw on a display of a fixed size that nothing else uses, with Mesa's software rasteriser.
//
// Start() launches Xvfb and waits (bounded) for it to say which display it took; the server ends
// with this object, or with the process that started it. Where Xvfb is not installed, the
// desktop's own DISPLAY serves instead, and with neither the reason is kept for the caller to
// report as a skip.
#pragma once

#include <string>

namespace engine {

class XvfbServer {
public:
    static constexpr int kStartTimeoutMs = 15000;

    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server (once) and points DISPLAY at it, with LIBGL_ALWAYS_SOFTWARE=1. True when a
    // display is there to draw on; otherwise skipReason() says why not.
    bool Start();
    const std::string& display() const { return display_; }
    const std::string& skipReason() const { return skip_; }

private:
    bool Launch();

    bool started_ = false;
    int pid_ = -1;
    std::string display_;
    std::string skip_;
};

}  // namespace engine
