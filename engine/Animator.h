// Animator: an animation state machine reduced to what game code can see: a
// store of parameters (bools, triggers, floats, integers), the current state
// with its clip, transitions that fire on parameter conditions (consuming the
// triggers they use), and clip lengths. It draws nothing and blends nothing:
// a transition switches state at once, so there is never a "next" clip.
//
// The controller comes from content by name (content/animators/<name>.json).
// With a controller, only its parameters exist: using another name logs one
// warning per name and does nothing. Without one, the animator accepts any
// parameter, created on first set with the type of the call, which keeps
// small test scenes free of controller files.
//
// For tests of game code, every Set/Reset/Play call is kept in record(): the
// frame, the kind, the name and the value, the newest last, at most
// recordLimit entries (the oldest go first).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;  // empty: no state
    // Loops played so far, the fraction being the position in the current loop.
    float normalizedTime = 0;
    float length = 0;  // seconds per loop
    bool loop = false;
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

struct AnimatorClipInfo {
    AnimationClip clip;
    float weight = 1.0f;
};

enum class AnimatorRecordKind { Bool, Float, Int, Trigger, ResetTrigger, Play };

struct AnimatorRecordEntry {
    int frame = 0;
    AnimatorRecordKind kind = AnimatorRecordKind::Bool;
    std::string name;
    float value = 0;  // bools and triggers as 1 / 0, Play as 0
};

class Animator : public Component {
public:
    // Controller name in content; empty for a free-form animator.
    std::string controller;
    float speed = 1.0f;
    std::size_t recordLimit = 256;

    // --- parameters ---
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // Reads a trigger and clears it: true once per SetTrigger.
    bool ConsumeTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;
    std::vector<AnimatorControllerParameter> parameters() const;

    // --- states (only layer 0 exists) ---
    // Enters a state at once; an unknown state logs a warning (free-form animators enter any name).
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    // Always empty: transitions do not blend.
    std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;
    int GetNextAnimatorClipInfoCount(int /*layer*/) const { return 0; }
    bool IsInTransition(int /*layer*/) const { return false; }

    // --- controller ---
    const AnimatorController* runtimeAnimatorController() const { return controller_.get(); }
    // Replaces the controller: parameters take its defaults, the state its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    // --- record (tests) ---
    const std::deque<AnimatorRecordEntry>& record() const { return record_; }
    void ClearRecord() { record_.clear(); }
    // The newest entry for `name`, if any.
    std::optional<AnimatorRecordEntry> LastRecord(std::string_view name) const;

    void Awake() override;
    // Advances the current state by the frame time and fires at most one transition.
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    struct Parameter {
        AnimatorControllerParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;  // bools and triggers
    };

    struct NamedParameter {
        std::string name;
        Parameter value;
    };

    // The controller's transitions with their parameters and states looked up once, and for each
    // state the ones it may take, in the order they are tried: those from any state, then its own,
    // each in listed order. A copy of the animator starts without them: they point into the
    // parameters of the one that built them.
    struct ResolvedTransition {
        const AnimatorStateTransition* definition = nullptr;
        std::vector<Parameter*> parameters;  // per condition; null where the parameter is missing
        const AnimatorState* to = nullptr;
    };
    struct ResolvedTransitions {
        std::vector<ResolvedTransition> list;
        // The tries of state s (its index in the controller) are order[firstOf[s] .. firstOf[s + 1]).
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> firstOf;
        bool built = false;
        // Set when a look found nothing to take: until a parameter is written or the state changes,
        // nothing can be taken before the normalised time reaches settledUntil (the least exit time
        // of the transitions whose conditions held).
        bool settled = false;
        float settledUntil = 0;
        ResolvedTransitions() = default;
        ResolvedTransitions(const ResolvedTransitions&) {}
        ResolvedTransitions& operator=(const ResolvedTransitions&) = delete;
    };

    Parameter* Find(std::string_view name, AnimatorControllerParameterType type, bool creating);
    // Every write of a parameter goes through here: the transitions are looked at again.
    Parameter* FindToWrite(std::string_view name, AnimatorControllerParameterType type);
    const NamedParameter* Named(std::string_view name) const;
    void Resolve();
    void Record(AnimatorRecordKind kind, std::string_view name, float value);
    void WarnOnce(std::string_view name, std::string_view what);
    static bool Holds(const AnimatorCondition& condition, const Parameter* parameter);
    void Enter(const AnimatorState* state, std::string name, float normalizedTime);

    std::shared_ptr<const AnimatorController> controller_;
    // A handful per controller, so a walk comparing lengths first beats any tree or hash. With a
    // controller the list never grows, so the resolved transitions' pointers into it hold.
    std::vector<NamedParameter> parameters_;
    std::string state_;
    const AnimatorState* stateDef_ = nullptr;  // in controller_, which this animator keeps alive
    float stateTime_ = 0;                      // seconds in the current state
    float stateLength_ = 1.0f;                 // seconds per loop of the current state
    ResolvedTransitions resolved_;
    std::deque<AnimatorRecordEntry> record_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
