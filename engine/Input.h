// Player input as game code reads it: named virtual axes (the on-screen
// joysticks publish "Horizontal" and "Vertical"), the mouse, touches, a few
// keys and the device orientation.
//
// Nothing here polls a device: a window client, the headless runner, UIInput
// and tests feed the state through the Set/Begin/End calls. A press, release
// or touch phase fed at any moment shows as "this frame" in the next frame the
// World runs (Time::frameCount() + 1 at the time of feeding) and only then, so
// every component of that frame sees the same edge whatever its tick order.
// Process-wide like the device; Reset() clears everything (tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class KeyCode {
    Escape,
    Space,
    Return,
    Backspace,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    D,
    S,
    W
};
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::W) + 1;  // W is the last code

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame's position, in pixels.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

namespace Input {
// --- virtual axes ---
inline constexpr const char* kHorizontal = "Horizontal";
inline constexpr const char* kVertical = "Vertical";

// The value last set (0 until set). An axis never registered logs one warning
// naming it and reads 0; "Horizontal" and "Vertical" always exist.
float GetAxis(std::string_view name);
// Virtual axes are not smoothed, so the raw value is the same.
float GetAxisRaw(std::string_view name);
// Sets (and registers, when new) a virtual axis.
void SetAxis(std::string_view name, float value);
bool HasAxis(std::string_view name);

// --- mouse (button 0 left, 1 right, 2 middle), screen pixels, y up ---
Vector3 mousePosition();
void SetMousePosition(Vector2 position);
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
void SetMouseButton(int button, bool down);

// --- keys ---
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
void SetKey(KeyCode key, bool down);

// --- touches: those that began before this frame ends and did not end before it began ---
int touchCount();
// Touch by index in start order; an index out of range returns a default Touch.
Touch GetTouch(int index);
std::vector<Touch> touches();
// A second Begin for a live finger moves it instead; Move/End of an unknown finger are ignored.
void BeginTouch(int fingerId, Vector2 position);
void MoveTouch(int fingerId, Vector2 position);
void EndTouch(int fingerId, Vector2 position, bool canceled = false);

// --- device ---
DeviceOrientation deviceOrientation();
void SetDeviceOrientation(DeviceOrientation orientation);

void Reset();
}  // namespace Input

}  // namespace engine
