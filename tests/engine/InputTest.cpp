/*
 * Checks when input set from outside becomes visible to game code. The tests call the setters
 * between frames, step a World once and then read the result. Held keys change at once, while
 * press and release edges and touches wait for the next frame. Input is static state shared by all
 * tests, so the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Samples the edges every frame, as a menu watching the back key would.
class KeyWatcher : public Component {
public:
    std::vector<int> downFrames, upFrames;
    void Update() override {
        // Entries are numbered before the counter goes up, so the first Update is frame 0. Reading
        // the edges inside Update checks what a component sees during the frame, not what is left
        // after it.
        if (Input::GetKeyDown(KeyCode::Escape)) downFrames.push_back(frames);
        if (Input::GetKeyUp(KeyCode::Escape)) upFrames.push_back(frames);
        ++frames;
    }
    int frames = 0;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    void Frame() { world.Step(1.0 / 60); }
    World world;
};

TEST_F(InputTest, VirtualAxesReadWhatWasSet) {
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    Input::SetAxis("Horizontal", -0.75f);
    Input::SetAxis("Vertical", 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.75f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);

    LogCapture log;
    EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0.0f);
    // The same unknown axis is read twice, yet only one warning may appear, so polling it every
    // frame does not flood the log.
    EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Jump'"));
    // Setting an unknown axis creates it.
    Input::SetAxis("Jump", 1);
    EXPECT_TRUE(Input::HasAxis("Jump"));
}

TEST_F(InputTest, PressesShowForExactlyTheNextFrame) {
    auto& watcher = GameObject::Create("Menu").AddComponent<KeyWatcher>();
    Frame();  // frame 0 of the watcher
    Input::SetKey(KeyCode::Escape, true);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));  // not before the frame it belongs to
    // The held state changes at once, unlike the edge above.
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Frame();  // 1
    Frame();  // 2
    Input::SetKey(KeyCode::Escape, false);
    Frame();  // 3
    // Pressed and released between two frames: both edges show, in the same frame.
    Input::SetKey(KeyCode::Escape, true);
    Input::SetKey(KeyCode::Escape, false);
    Frame();  // 4
    // The press before frame 1 and the release before frame 3 each show once, with nothing in
    // frame 2 while the key is held. The quick tap adds 4 to both lists.
    EXPECT_EQ(watcher.downFrames, (std::vector<int>{1, 4}));
    EXPECT_EQ(watcher.upFrames, (std::vector<int>{3, 4}));

    Input::SetMouseButton(0, true);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Frame();
    // The edge lasts one frame, while the button still counts as held.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7));  // no such button
}

TEST_F(InputTest, TouchesGoThroughTheirPhases) {
    Input::BeginTouch(3, {100, 100});
    EXPECT_EQ(Input::touchCount(), 0);  // shows from the next frame
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // GetTouch takes a position in the list, not a finger id: finger 3 is touch 0 here.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::MoveTouch(3, {110, 100});
    Input::MoveTouch(3, {130, 90});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Both moves fall in one frame and are merged: from (100, 100) to (130, 90) is (30, -10), not
    // just the last move's (20, -10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, -10}));
    Input::EndTouch(3, {130, 90});
    Input::MoveTouch(9, {0, 0});  // an unknown finger is ignored
    Frame();
    // A finished touch stays listed for one frame so that its Ended phase can be read, and is gone
    // in the next.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: a default touch
}

}  // namespace
