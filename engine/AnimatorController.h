// Animation state machines as data, from content/animators/ (one controller
// per file, see content/ASSETS.md): the parameters an Animator offers, the
// clips with their lengths, states, and transitions on parameter conditions.
// There is no pose or blending: a transition switches state at once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorStateTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    // Normalised time of the source state after which the transition may fire (1 = end of its clip).
    std::optional<float> exitTime;
    // Only for transitions from any state: whether it may re-enter the state it leads to.
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::string clip;  // may be empty: the state then lasts 1 s per loop
    float speed = 1.0f;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimationClip> animationClips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> transitions;
    std::string defaultState;  // empty: the first state

    const AnimatorControllerParameter* FindParameter(std::string_view name) const;
    const AnimationClip* FindClip(std::string_view name) const;
    const AnimatorState* FindState(std::string_view name) const;
    // Seconds one loop of the state takes at speed 1.
    float StateLength(const AnimatorState& state) const;

    // Parses a controller; logs errors naming `where` and returns nullptr when it does not fit.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, std::string name,
                                                        const std::string& where);
};

namespace AnimatorControllers {
// The controller registered under `name`, or nullptr with a warning naming it.
std::shared_ptr<const AnimatorController> Get(std::string_view name);
bool Has(std::string_view name);
void Register(std::shared_ptr<const AnimatorController> controller);
std::size_t LoadDirectory(const std::filesystem::path& dir);
void Clear();
void Reset();
}  // namespace AnimatorControllers

}  // namespace engine
