/*
 * Runs Animator components inside a World, one frame of kFrame seconds at a time, and checks their
 * state, parameters, set records and log lines. Controllers are read from JSON by
 * AnimatorController::FromJson(), and one is then altered in code. Tests set parameters between
 * frames and World::Step() takes the transitions, while Play() changes the state at once.
 * PlainAnimator restates the transition rule in its simplest form; one test feeds it and a real
 * animator the same pseudo-random writes and compares their states after each frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Swing, at 0.5 s, lasts four frames, and the 0.375 s Hit clip lasts three.
constexpr double kFrame = 0.125;  // exact in binary, so clip ends fall on frames

// An exitTime counts clip lengths, so 1 on the way out of Attack means one full Swing. Attack is
// both a trigger and a state, and the state plays a clip of another name. A condition without a
// mode asks for the parameter to be set.
std::shared_ptr<const AnimatorController> ZombieController() {
    auto json = nlohmann::json::parse(R"({
        "parameters": [
            {"name": "Attack", "type": "Trigger"},
            {"name": "Run", "type": "Bool", "default": true},
            {"name": "Speed", "type": "Float"}
        ],
        "clips": [{"name": "Swing", "length": 0.5}, {"name": "CarStart", "length": 1.25}],
        "states": ["Idle", {"name": "Attack", "clip": "Swing"}, "Running"],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Any", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
            {"from": "Attack", "to": "Idle", "exitTime": 1},
            {"from": "Idle", "to": "Running", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}]}
        ]
    })");
    return AnimatorController::FromJson(json, "Zombie", "test controller");
}

class AnimatorTest : public ::testing::Test {
protected:
    // GameObject::Create() is not told which world to use; the fixture's world already exists when
    // a test body runs.
    Animator& Make(std::shared_ptr<const AnimatorController> controller) {
        auto& animator = GameObject::Create("Zombie").AddComponent<Animator>();
        animator.SetController(std::move(controller));
        return animator;
    }
    World world;
};

TEST_F(AnimatorTest, TransitionsConsumeTriggersAndExitAfterTheirClip) {
    Animator& animator = Make(ZombieController());
    ASSERT_NE(animator.runtimeAnimatorController(), nullptr);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(animator.GetBool("Run"));  // the controller's default
    EXPECT_FLOAT_EQ(animator.runtimeAnimatorController()->FindClip("CarStart")->length, 1.25f);

    // Two swings asked for in one frame start one swing: the transition uses the trigger up.
    animator.SetTrigger("Attack");
    animator.SetTrigger("Attack");
    world.Step(kFrame);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    EXPECT_FALSE(animator.GetBool("Attack"));
    ASSERT_EQ(animator.GetCurrentAnimatorClipInfo(0).size(), 1u);
    EXPECT_EQ(animator.GetCurrentAnimatorClipInfo(0)[0].clip.name, "Swing");
    // No clip is waiting to follow: the change of state is complete within the frame.
    EXPECT_TRUE(animator.GetNextAnimatorClipInfo(0).empty());

    // Three frames bring the swing to 0.375 of 0.5 s, or 0.75 of its length, still short of
    // exitTime 1. The fourth reaches exactly 1, which is enough.
    for (int i = 0; i < 3; ++i) world.Step(kFrame);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    world.Step(kFrame);  // 0.5 s into the swing
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    animator.SetFloat("Speed", 0.7f);
    world.Step(kFrame);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Running"));

    // A disabled animator holds its state and its triggers.
    animator.SetEnabled(false);
    animator.SetTrigger("Attack");
    world.Step(kFrame);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Running"));
    EXPECT_TRUE(animator.GetBool("Attack"));
    animator.SetEnabled(true);
    world.Step(kFrame);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Attack"));

    // No frame is stepped between this call and the check, so Play() has to take effect at once.
    animator.Play("Idle");
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// The rule for taking transitions written out plainly, looking at every transition every frame.
struct PlainAnimator {
    // Held by reference, so the controller must outlive this object.
    const AnimatorController& controller;
    std::string state;
    // Seconds since the state was entered, multiplied by the state's speed.
    float time = 0;
    std::map<std::string, float> values;  // flags as 1 / 0

    // Takes at most one transition per call. The first pass looks at those from Any, stored with
    // an empty `from`, and the second at those from the current state. So one from Any wins
    // wherever it stands in the list, and within a pass the list order decides.
    void Step(float dt) {
        const AnimatorState& s = *controller.FindState(state);
        time += dt * s.speed;
        const float length = controller.StateLength(s);
        // Running has speed 2 and a 0.5 s clip, so one frame of 0.125 s adds 0.25 and gives 0.5. A
        // state without length counts as played through once, so an exitTime up to 1 lets it leave
        // at once and a larger one never does.
        const float normalized = length > 0 ? time / length : 1.0f;
        for (int pass = 0; pass < 2; ++pass)
            for (const AnimatorStateTransition& t : controller.transitions) {
                const bool fromAny = t.from.empty();
                if (fromAny != (pass == 0) || (!fromAny && t.from != state)) continue;
                // Hit may not restart itself, so a Hit trigger set during Hit stays set until
                // another state is reached. Dead allows it, and a new Die starts it from time 0.
                if (fromAny && !t.canTransitionToSelf && t.to == state) continue;
                // The value is not wrapped at the end of a clip, so exitTime 1.5 on the 2 s Dead
                // clip is reached after 3 s, or 24 frames.
                if (t.exitTime && normalized < *t.exitTime) continue;
                // All conditions must hold; a transition without any is held back by its exit time
                // alone.
                bool holds = true;
                for (const AnimatorCondition& c : t.conditions) {
                    // A name not written yet is added as 0. Defaults in the controller are not
                    // read, so this model fits a controller that declares none.
                    const float v = values[c.parameter];
                    switch (c.mode) {
                        case AnimatorConditionMode::If:
                            holds &= v != 0;
                            break;
                        case AnimatorConditionMode::IfNot:
                            holds &= v == 0;
                            break;
                        case AnimatorConditionMode::Greater:
                            holds &= v > c.threshold;
                            break;
                        default:
                            holds = false;
                    }
                }
                if (!holds) continue;
                // Clears the triggers named by the transition taken. Bools and floats keep their
                // values, and so do triggers set for other transitions.
                for (const AnimatorCondition& c : t.conditions)
                    if (controller.FindParameter(c.parameter)->type ==
                        AnimatorControllerParameterType::Trigger)
                        values[c.parameter] = 0;
                state = t.to;
                // Time past the exit point is dropped, so the new state starts at zero and is
                // first advanced on the next frame.
                time = 0;
                return;
            }
    }
};

// The animator skips the search while nothing it depends on has changed; whatever is written and
// whenever, it must take the same transitions on the same frames as the plain rule.
TEST_F(AnimatorTest, TakesTheTransitionsThePlainRuleTakesFrameByFrame) {
    // The transitions mix the cases that can interact: triggers from Any with and without a return
    // to the same state, exit times below, at and above 1, a speed other than 1, and two ways out
    // of Hit whose order matters when both are open.
    auto controller = AnimatorController::FromJson(nlohmann::json::parse(R"({
        "parameters": [{"name": "Hit", "type": "Trigger"}, {"name": "Die", "type": "Trigger"},
                       {"name": "Run", "type": "Bool"}, {"name": "Speed", "type": "Float"}],
        "clips": [{"name": "Idle", "length": 1}, {"name": "Run", "length": 0.5},
                  {"name": "Hit", "length": 0.375}, {"name": "Dead", "length": 2}],
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Running", "clip": "Run", "speed": 2},
                   {"name": "Hit", "clip": "Hit"}, {"name": "Dead", "clip": "Dead"}],
        "transitions": [
            {"from": "Any", "to": "Hit", "conditions": [{"parameter": "Hit"}]},
            {"from": "Any", "to": "Dead", "canTransitionToSelf": true, "conditions": [{"parameter": "Die"}]},
            {"from": "Idle", "to": "Running", "exitTime": 0.5, "conditions": [{"parameter": "Run"}]},
            {"from": "Running", "to": "Idle", "conditions": [{"parameter": "Run", "mode": "IfNot"}]},
            {"from": "Hit", "to": "Idle", "exitTime": 1},
            {"from": "Hit", "to": "Running", "exitTime": 0.25,
             "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}]},
            {"from": "Dead", "to": "Idle", "exitTime": 1.5, "conditions": [{"parameter": "Run"}]}
        ]
    })"),
                                                   "Plain", "test controller");
    ASSERT_NE(controller, nullptr);
    Animator& animator = Make(controller);
    // The plain model is told its first state by name, so this must stay the state the controller
    // starts in.
    PlainAnimator plain{*controller, "Idle"};
    std::uint32_t seed = 12345;
    // Gives a number from 0 to n - 1. The unsigned arithmetic wraps by definition and the seed is
    // fixed, so a failing frame number can be reached again. The low bits of such a generator
    // repeat after short cycles, hence the shift.
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const char* names[] = {"Hit", "Die", "Run", "Speed"};
    for (int frame = 0; frame < 3000; ++frame) {
        // Most frames write nothing; some write one parameter, sometimes the value it has.
        if (next(4) == 0) {
            const std::string name = names[next(4)];
            if (name == "Hit" || name == "Die") {
                animator.SetTrigger(name);
                plain.values[name] = 1;
            } else if (name == "Run") {
                const bool on = next(2) == 0;
                animator.SetBool(name, on);
                plain.values[name] = on ? 1.0f : 0.0f;
            } else {
                // The speed is 0, 0.5 or 1. The middle value equals the threshold, which Greater
                // must not accept.
                const float speed = static_cast<float>(next(3)) * 0.5f;
                animator.SetFloat(name, speed);
                plain.values[name] = speed;
            }
        }
        world.Step(kFrame);
        plain.Step(static_cast<float>(kFrame));
        // Both sides receive the write before either steps, so they decide on the same values. The
        // assertion ends the test at the first difference, as frames after it would differ merely
        // because the states already do.
        ASSERT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName(plain.state)) << "frame " << frame;
    }
}

TEST_F(AnimatorTest, ACopyTransitionsOnItsOwnParameters) {
    Animator& original = Make(ZombieController());
    world.Step(kFrame);  // the original has ticked before it is copied
    auto& copy = *Instantiate(original.gameObject()).GetComponent<Animator>();
    copy.SetTrigger("Attack");
    world.Step(kFrame);
    EXPECT_TRUE(copy.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    EXPECT_FALSE(copy.GetBool("Attack"));
    EXPECT_TRUE(original.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    original.SetFloat("Speed", 1);
    world.Step(kFrame);
    EXPECT_TRUE(original.GetCurrentAnimatorStateInfo(0).IsName("Running"));
    // The copy is one frame into a swing of four, so it would not have left Attack by itself. The
    // original's Speed of 1 must not reach it either.
    EXPECT_TRUE(copy.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
}

TEST_F(AnimatorTest, ParametersOutsideTheControllerWarnOnceAndChangeNothing) {
    Animator& animator = Make(ZombieController());
    LogCapture log;
    EXPECT_TRUE(animator.HasParameter("Run"));
    EXPECT_FALSE(animator.HasParameter("Death_4"));
    animator.SetTrigger("Death_4");
    animator.SetTrigger("Death_4");
    // A refused set must not create the parameter, or the second SetTrigger() would have found it.
    EXPECT_FALSE(animator.HasParameter("Death_4"));
    animator.SetBool("Speed", true);  // a float, not a bool
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.0f);
    animator.Play("Dance");
    // One line each for Death_4, Speed and Dance. The repeated trigger adds none, and neither do
    // HasParameter() and GetFloat().
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Death_4' does not exist"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Speed' is a Float"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Dance' does not exist"));
    EXPECT_TRUE(animator.record().empty());

    // Without a controller any parameter works, and a trigger can be read off once.
    auto& free = GameObject::Create("Menu").AddComponent<Animator>();
    free.SetTrigger("GameOver");
    EXPECT_TRUE(free.HasParameter("GameOver"));
    // Returns whether the trigger was set and clears it, so the second call finds nothing.
    EXPECT_TRUE(free.ConsumeTrigger("GameOver"));
    EXPECT_FALSE(free.ConsumeTrigger("GameOver"));
    EXPECT_FALSE(free.GetBool("Never set"));
    EXPECT_EQ(log.lines().size(), 3u);
}

// A controller put together in code can name a state it lacks; such a transition is reported
// once and never taken, and the others still work.
TEST_F(AnimatorTest, ATransitionToAMissingStateWarnsAndNeverFires) {
    // FromJson() hands out a const controller, so the test changes a copy, before any animator is
    // given it.
    auto controller = std::make_shared<AnimatorController>(*ZombieController());
    // With no condition and no exit time this transition would be open on each frame spent in
    // Idle. Staying in Idle therefore proves that it is passed over.
    controller->transitions.push_back({.from = "Idle", .to = "Nowhere"});
    // Capture starts before Make(), so the single warning is counted whether it comes when the
    // controller is set or during a frame.
    LogCapture log;
    Animator& animator = Make(controller);
    for (int i = 0; i < 4; ++i) world.Step(kFrame);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    animator.SetFloat("Speed", 1.0f);
    world.Step(kFrame);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Running"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Nowhere', which does not exist"));
}

TEST_F(AnimatorTest, RecordKeepsTheNewestSetsWithTheirFrames) {
    auto& animator = GameObject::Create("Panel").AddComponent<Animator>();
    // Five calls are recorded below. With room for three, HideAll and the first Click are pushed
    // out, and the rest stay in order, oldest first.
    animator.recordLimit = 3;
    world.Step(kFrame);
    animator.SetBool("HideAll", true);
    animator.SetTrigger("Click");
    world.Step(kFrame);
    animator.ResetTrigger("Click");
    animator.SetInteger("Tier", 4);
    animator.Play("Two");
    const auto& record = animator.record();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].name, "Click");
    EXPECT_EQ(record[0].kind, AnimatorRecordKind::ResetTrigger);
    EXPECT_EQ(record[0].frame, 2);
    EXPECT_EQ(record[1].kind, AnimatorRecordKind::Int);
    // The integer 4 is kept as a float, as the record has one value field for the different kinds.
    EXPECT_FLOAT_EQ(record[1].value, 4.0f);
    EXPECT_EQ(record[2].kind, AnimatorRecordKind::Play);
    EXPECT_EQ(record[2].name, "Two");
    ASSERT_TRUE(animator.LastRecord("Click").has_value());
    EXPECT_EQ(animator.LastRecord("Click")->kind, AnimatorRecordKind::ResetTrigger);
    EXPECT_FALSE(animator.LastRecord("HideAll").has_value());  // pushed out by newer entries
}

TEST_F(AnimatorTest, ControllerContentThatDoesNotFitIsRefusedByName) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text is valid JSON, so the refusal comes from the controller reader and not from the
    // parser. In the "mode does not fit" row the condition names no mode, and the one assumed for
    // it cannot be applied to a float.
    const Case cases[] = {
        {R"({"parameters": [{"name": "Run", "type": "Boolean"}]})", "type \"Boolean\""},
        {R"({"parameters": [{"name": "Run", "type": "Bool"}, {"name": "Run", "type": "Float"}]})",
         "repeated"},
        {R"({"states": ["Idle"], "transitions": [{"to": "Idle", "conditions": [{"parameter": "Go"}]}]})",
         "parameter 'Go' is not listed"},
        {R"({"parameters": [{"name": "Speed", "type": "Float"}], "states": ["Idle"],
            "transitions": [{"to": "Idle", "conditions": [{"parameter": "Speed"}]}]})",
         "mode does not fit"},
        {R"({"states": [{"name": "Swing", "clip": "Missing"}]})", "clip 'Missing'"},
        {R"({"clips": [{"name": "Swing", "length": -1}]})", "length must not be negative"},
        {R"([1, 2])", "must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        EXPECT_EQ(
            AnimatorController::FromJson(nlohmann::json::parse(c.json), "Broken", "animators/Broken.json"),
            nullptr);
        // The message has to name the source as well as the bad entry, so that whoever edits the
        // content can find it.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "animators/Broken.json"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    }
}

}  // namespace
