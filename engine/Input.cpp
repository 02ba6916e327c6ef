/*
 * Keeps the input state in one process-wide InputState and answers queries by comparing frame
 * numbers. Feeding calls stamp edges, touch phases and movement with the coming frame; queries
 * match those stamps against the current one. Edges therefore expire as the frame count advances,
 * with no per-frame clearing step. Axes, mouse position, held buttons and orientation carry no
 * stamp and read as last set. Ended touches stay listed until a touch query in a later frame drops
 * them.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {
namespace {

constexpr int kMouseButtons = 3;

// A fed edge belongs to the next frame the World runs.
std::int64_t FeedFrame() {
    // Fed while frameCount() is 41, an edge is stamped 42 and matches Frame() once the count
    // reaches 42.
    return static_cast<std::int64_t>(Time::frameCount()) + 1;
}
std::int64_t Frame() {
    return static_cast<std::int64_t>(Time::frameCount());
}

struct ButtonState {
    bool down = false;
    std::int64_t downFrame = -1;
    std::int64_t upFrame = -1;

    void Set(bool value) {
        // Repeating the same value, as key auto-repeat does, must not stamp a new edge. A press
        // and release fed before the same frame leave down false but both stamps equal, so that
        // frame reports both edges.
        if (value == down) return;
        down = value;
        (value ? downFrame : upFrame) = FeedFrame();
    }
};

struct TouchState {
    int fingerId = 0;
    Vector2 position;
    Vector2 delta;
    // Frame that delta belongs to; in any other frame Describe reports no movement.
    std::int64_t deltaFrame = -1;
    std::int64_t beganFrame = 0;
    std::int64_t endedFrame = -1;  // -1 while the finger is down
    bool canceled = false;

    bool live() const { return endedFrame < 0; }
};

struct InputState {
    // The transparent comparator std::less<> lets a string_view be looked up without building a
    // string.
    std::map<std::string, float, std::less<>> axes{{Input::kHorizontal, 0.0f}, {Input::kVertical, 0.0f}};
    std::set<std::string, std::less<>> warnedAxes;
    Vector2 mouse;
    std::array<ButtonState, kMouseButtons> buttons;
    std::array<ButtonState, kKeyCodeCount> keys;
    std::vector<TouchState> touches;
    DeviceOrientation orientation = DeviceOrientation::Portrait;
};

InputState& State() {
    static InputState state;
    return state;
}

ButtonState* Button(int button) {
    if (button < 0 || button >= kMouseButtons) return nullptr;
    return &State().buttons[static_cast<std::size_t>(button)];
}

// Indexes the array unchecked, so key must be a KeyCode enumerator.
ButtonState& Key(KeyCode key) {
    return State().keys[static_cast<std::size_t>(key)];
}

// Skips ended entries, so a finger that lifts and lands again before the next frame gets a second
// entry under the same id.
TouchState* LiveTouch(int fingerId) {
    for (TouchState& t : State().touches)
        if (t.fingerId == fingerId && t.live()) return &t;
    return nullptr;
}

// Touches visible in the current frame, dropping those that ended earlier.
std::vector<const TouchState*> VisibleTouches() {
    std::int64_t frame = Frame();
    auto& all = State().touches;
    // A touch stamped as ended in frame 42 is still listed during 42 and goes with the first query
    // in 43.
    std::erase_if(all, [frame](const TouchState& t) { return !t.live() && t.endedFrame < frame; });
    // These pointers aim into State().touches and hold only until that vector is next changed.
    std::vector<const TouchState*> visible;
    for (const TouchState& t : all)
        if (t.beganFrame <= frame) visible.push_back(&t);
    return visible;
}

Touch Describe(const TouchState& t) {
    std::int64_t frame = Frame();
    Touch touch;
    touch.fingerId = t.fingerId;
    touch.position = t.position;
    touch.deltaPosition = t.deltaFrame == frame ? t.delta : Vector2{};
    // The end is tested first: a touch that began and ended before the same frame shows as Ended,
    // without a Began. An end stamped for the next frame doesn't count yet.
    if (!t.live() && t.endedFrame <= frame)
        touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    else if (t.beganFrame == frame)
        touch.phase = TouchPhase::Began;
    else if (touch.deltaPosition.sqrMagnitude() > 0.0f)
        touch.phase = TouchPhase::Moved;
    else
        touch.phase = TouchPhase::Stationary;
    return touch;
}

void AccumulateMove(TouchState& t, Vector2 position) {
    std::int64_t feed = FeedFrame();
    // The first move fed for a frame clears the old delta and later ones add up: from x = 10 to
    // 14, then 20, gives 4 + 6 = 10.
    if (t.deltaFrame != feed) {
        t.delta = {};
        t.deltaFrame = feed;
    }
    t.delta += position - t.position;
    t.position = position;
}

}  // namespace

namespace Input {

float GetAxis(std::string_view name) {
    InputState& s = State();
    auto it = s.axes.find(name);
    if (it != s.axes.end()) return it->second;
    // emplace reports an insertion just the first time, which limits the warning to one per name
    // until Reset.
    if (s.warnedAxes.emplace(name).second)
        Log::Warning("Input axis '" + std::string(name) + "' is not set up.");
    return 0.0f;
}

float GetAxisRaw(std::string_view name) {
    return GetAxis(name);
}

void SetAxis(std::string_view name, float value) {
    InputState& s = State();
    auto it = s.axes.find(name);
    if (it == s.axes.end())
        s.axes.emplace(std::string(name), value);
    else
        it->second = value;
}

bool HasAxis(std::string_view name) {
    return State().axes.contains(name);
}

Vector3 mousePosition() {
    return {State().mouse.x, State().mouse.y, 0.0f};
}
void SetMousePosition(Vector2 position) {
    State().mouse = position;
}

// Held state changes as soon as it is fed, while the two edge queries below wait for their stamped
// frame.
bool GetMouseButton(int button) {
    const ButtonState* b = Button(button);
    return b && b->down;
}
bool GetMouseButtonDown(int button) {
    const ButtonState* b = Button(button);
    return b && b->downFrame == Frame();
}
bool GetMouseButtonUp(int button) {
    const ButtonState* b = Button(button);
    return b && b->upFrame == Frame();
}
void SetMouseButton(int button, bool down) {
    if (ButtonState* b = Button(button)) b->Set(down);
}

bool GetKey(KeyCode key) {
    return Key(key).down;
}
bool GetKeyDown(KeyCode key) {
    return Key(key).downFrame == Frame();
}
bool GetKeyUp(KeyCode key) {
    return Key(key).upFrame == Frame();
}
void SetKey(KeyCode key, bool down) {
    Key(key).Set(down);
}

int touchCount() {
    return static_cast<int>(VisibleTouches().size());
}

// Apart from a Reset, an index keeps its touch throughout a frame, since whatever is fed meanwhile
// is stamped for the next.
Touch GetTouch(int index) {
    auto visible = VisibleTouches();
    if (index < 0 || index >= static_cast<int>(visible.size())) return {};
    return Describe(*visible[static_cast<std::size_t>(index)]);
}

std::vector<Touch> touches() {
    std::vector<Touch> result;
    for (const TouchState* t : VisibleTouches()) result.push_back(Describe(*t));
    return result;
}

void BeginTouch(int fingerId, Vector2 position) {
    if (TouchState* t = LiveTouch(fingerId)) {
        AccumulateMove(*t, position);
        return;
    }
    TouchState t;
    t.fingerId = fingerId;
    t.position = position;
    t.beganFrame = FeedFrame();
    State().touches.push_back(t);
}

void MoveTouch(int fingerId, Vector2 position) {
    if (TouchState* t = LiveTouch(fingerId)) AccumulateMove(*t, position);
}

void EndTouch(int fingerId, Vector2 position, bool canceled) {
    TouchState* t = LiveTouch(fingerId);
    if (!t) return;
    // Folds in the last movement, so the ended touch reports its final position and delta.
    AccumulateMove(*t, position);
    t->endedFrame = FeedFrame();
    t->canceled = canceled;
}

DeviceOrientation deviceOrientation() {
    return State().orientation;
}
void SetDeviceOrientation(DeviceOrientation orientation) {
    State().orientation = orientation;
}

void Reset() {
    // A fresh state also brings back the two standard axes at 0 and forgets which axes were warned
    // about.
    State() = InputState{};
}

}  // namespace Input
}  // namespace engine
