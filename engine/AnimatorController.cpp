/*
 * Turns controller descriptions in JSON into AnimatorController objects and keeps them by name for
 * the animators. FromJson reads parameters, then clips and states, then transitions, because
 * transitions are checked against the names read before them. The parsing helpers throw Misfit at
 * the first thing that does not fit; FromJson catches it, logs it and returns null, so a
 * controller is taken whole or not at all. Loaded controllers go into one registry, which the
 * AnimatorControllers functions share.
 */
#include "engine/AnimatorController.h"

#include <set>

#include "engine/AssetFiles.h"
#include "engine/AssetJson.h"
#include "engine/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Thrown inside FromJson only, caught there: the first misfit names the controller.
struct Misfit {
    // Holds the place as well as the reason, such as "transition 2 condition 0: ..."; FromJson
    // puts `where` in front.
    std::string what;
};

// Null means the key is missing. A key written with a JSON null comes back as a value and then
// fails the caller's type check.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// `required` covers presence only: a written "" passes, and callers that need a real name test for
// it. A missing optional text and an empty one look the same to the caller.
std::string Text(const Json& object, const char* key, bool required, const std::string& at) {
    const Json* value = Member(object, key);
    if (!value) {
        if (required) throw Misfit{at + ": \"" + key + "\" is missing"};
        return {};
    }
    if (!value->is_string()) throw Misfit{at + ": \"" + key + "\" must be text"};
    return value->get<std::string>();
}

float Number(const Json& object, const char* key, float fallback, const std::string& at) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    auto f = assetjson::ReadFloat(*value);
    if (!f) throw Misfit{at + ": \"" + key + "\" must be a number"};
    return *f;
}

const Json& List(const Json& object, const char* key, const std::string& at) {
    // Static because a reference is returned: the empty list has to outlive the call.
    static const Json empty = Json::array();
    const Json* value = Member(object, key);
    if (!value) return empty;
    if (!value->is_array()) throw Misfit{at + ": \"" + key + "\" must be a list"};
    return *value;
}

AnimatorControllerParameterType ParameterType(const std::string& text, const std::string& at) {
    if (text == "Float") return AnimatorControllerParameterType::Float;
    if (text == "Int") return AnimatorControllerParameterType::Int;
    if (text == "Bool") return AnimatorControllerParameterType::Bool;
    if (text == "Trigger") return AnimatorControllerParameterType::Trigger;
    throw Misfit{at + ": type \"" + text + "\" is not Float, Int, Bool or Trigger"};
}

AnimatorConditionMode ConditionMode(const std::string& text, const std::string& at) {
    if (text == "If") return AnimatorConditionMode::If;
    if (text == "IfNot") return AnimatorConditionMode::IfNot;
    if (text == "Greater") return AnimatorConditionMode::Greater;
    if (text == "Less") return AnimatorConditionMode::Less;
    if (text == "Equals") return AnimatorConditionMode::Equals;
    if (text == "NotEqual") return AnimatorConditionMode::NotEqual;
    throw Misfit{at + ": mode \"" + text + "\" is not If, IfNot, Greater, Less, Equals or NotEqual"};
}

void ParseParameters(const Json& json, AnimatorController& c) {
    std::set<std::string, std::less<>> seen;
    const Json& list = List(json, "parameters", "parameters");
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = "parameter " + std::to_string(i);
        if (!list[i].is_object()) throw Misfit{at + " must be an object"};
        AnimatorControllerParameter p;
        p.name = Text(list[i], "name", true, at);
        if (p.name.empty() || !seen.insert(p.name).second) throw Misfit{at + ": name empty or repeated"};
        p.type = ParameterType(Text(list[i], "type", true, at), at);
        if (const Json* d = Member(list[i], "default")) {
            using T = AnimatorControllerParameterType;
            // The default must match the declared type: an Int takes 2 but not 2.0, which JSON
            // parsing keeps as a floating number. A Trigger with default true is already set when
            // the animator starts.
            if ((p.type == T::Bool || p.type == T::Trigger) && d->is_boolean())
                p.defaultBool = d->get<bool>();
            else if (p.type == T::Int && d->is_number_integer())
                p.defaultInt = d->get<int>();
            else if (p.type == T::Float && assetjson::ReadFloat(*d))
                p.defaultFloat = *assetjson::ReadFloat(*d);
            else
                throw Misfit{at + " ('" + p.name + "'): default does not fit its type"};
        }
        c.parameters.push_back(std::move(p));
    }
}

void ParseClipsAndStates(const Json& json, AnimatorController& c) {
    const Json& clips = List(json, "clips", "clips");
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::string at = "clip " + std::to_string(i);
        if (!clips[i].is_object()) throw Misfit{at + " must be an object"};
        AnimationClip clip;
        clip.name = Text(clips[i], "name", true, at);
        clip.length = Number(clips[i], "length", 1.0f, at);
        if (clip.length < 0) throw Misfit{at + " ('" + clip.name + "'): length must not be negative"};
        if (const Json* loop = Member(clips[i], "loop")) {
            if (!loop->is_boolean()) throw Misfit{at + ": \"loop\" must be true or false"};
            clip.loop = loop->get<bool>();
        }
        c.animationClips.push_back(std::move(clip));
    }
    const Json& states = List(json, "states", "states");
    for (std::size_t i = 0; i < states.size(); ++i) {
        std::string at = "state " + std::to_string(i);
        AnimatorState state;
        // A plain string is short for a state with that name, no clip and the default speed.
        if (states[i].is_string()) {
            state.name = states[i].get<std::string>();
        } else if (states[i].is_object()) {
            state.name = Text(states[i], "name", true, at);
            state.clip = Text(states[i], "clip", false, at);
            state.speed = Number(states[i], "speed", 1.0f, at);
        } else {
            throw Misfit{at + " must be a name or an object"};
        }
        // A state is added only after its checks, so FindState sees just the earlier ones here and
        // a hit means a repeat.
        if (state.name.empty() || c.FindState(state.name)) throw Misfit{at + ": name empty or repeated"};
        if (!state.clip.empty() && !c.FindClip(state.clip))
            throw Misfit{at + " ('" + state.name + "'): clip '" + state.clip + "' is not listed"};
        c.states.push_back(std::move(state));
    }
    c.defaultState = Text(json, "defaultState", false, "defaultState");
    if (!c.defaultState.empty() && !c.FindState(c.defaultState))
        throw Misfit{"defaultState '" + c.defaultState + "' is not a state"};
}

void ParseTransitions(const Json& json, AnimatorController& c) {
    const Json& list = List(json, "transitions", "transitions");
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = "transition " + std::to_string(i);
        if (!list[i].is_object()) throw Misfit{at + " must be an object"};
        AnimatorStateTransition t;
        t.from = Text(list[i], "from", false, at);
        // An empty `from` stands for any state, so leaving the key out and writing "Any" mean the
        // same.
        if (t.from == "Any") t.from.clear();
        t.to = Text(list[i], "to", true, at);
        if (!c.FindState(t.to)) throw Misfit{at + ": state '" + t.to + "' is not listed"};
        if (!t.from.empty() && !c.FindState(t.from))
            throw Misfit{at + ": state '" + t.from + "' is not listed"};
        // Counted in loops, not seconds, and not limited to 1: at speed 1, 1.5 on a 2 s clip falls
        // 3 s after entering. Left out, the transition waits for its conditions alone.
        if (const Json* e = Member(list[i], "exitTime")) {
            auto f = assetjson::ReadFloat(*e);
            if (!f || *f < 0) throw Misfit{at + ": exitTime must be a number from 0"};
            t.exitTime = *f;
        }
        if (const Json* self = Member(list[i], "canTransitionToSelf")) {
            if (!self->is_boolean()) throw Misfit{at + ": canTransitionToSelf must be true or false"};
            t.canTransitionToSelf = self->get<bool>();
        }
        const Json& conditions = List(list[i], "conditions", at);
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            std::string cat = at + " condition " + std::to_string(k);
            if (!conditions[k].is_object()) throw Misfit{cat + " must be an object"};
            AnimatorCondition cond;
            cond.parameter = Text(conditions[k], "parameter", true, cat);
            const AnimatorControllerParameter* p = c.FindParameter(cond.parameter);
            if (!p) throw Misfit{cat + ": parameter '" + cond.parameter + "' is not listed"};
            bool flag = p->type == AnimatorControllerParameterType::Bool ||
                        p->type == AnimatorControllerParameterType::Trigger;
            std::string mode = Text(conditions[k], "mode", false, cat);
            cond.mode = mode.empty() ? AnimatorConditionMode::If : ConditionMode(mode, cat);
            bool flagMode =
                cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
            // Flags take If and IfNot, numbers take the comparing modes. Since a missing mode
            // means If, a condition on a Float or Int has to name its mode.
            if (flag != flagMode)
                throw Misfit{cat + ": mode does not fit the type of '" + cond.parameter + "'"};
            cond.threshold = Number(conditions[k], "threshold", 0.0f, cat);
            t.conditions.push_back(std::move(cond));
        }
        // An empty condition list counts as holding in Animator::Update, so such a transition
        // would fire as soon as it was tried. An exitTime of 0 counts as given and is let through.
        if (t.conditions.empty() && !t.exitTime)
            throw Misfit{at + " has neither conditions nor an exit time"};
        c.transitions.push_back(std::move(t));
    }
}

// Returns how many controllers the registry took. A file that does not parse into a controller is
// skipped, and the others still load.
std::size_t LoadControllers(NamedAssets<std::shared_ptr<const AnimatorController>>& assets,
                            const std::filesystem::path& dir) {
    std::size_t added = 0;
    ForEachAssetJson(dir, [&](const Json& file, const std::filesystem::path& path) {
        std::string where = "Animator controller " + path.string();
        auto controller = AnimatorController::FromJson(file, path.stem().string(), where);
        if (!controller) return;
        // Copied out first, because the controller pointer is moved in the same call that takes
        // the name.
        std::string name = controller->name;
        if (assets.AddLoaded(std::move(name), std::move(controller), where, "controller")) ++added;
    });
    return added;
}

// Created on first use, so callers do not depend on the order in which static objects are set up.
NamedAssets<std::shared_ptr<const AnimatorController>>& Registry() {
    static NamedAssets<std::shared_ptr<const AnimatorController>> registry(
        [](auto& self) { LoadControllers(self, AssetContentRoot() / "animators"); });
    return registry;
}

}  // namespace

// The Find functions return the first match as a pointer into the vector. It holds only while that
// vector does not change, so the parser uses it at once and animators keep it only for finished
// controllers.
const AnimatorControllerParameter* AnimatorController::FindParameter(std::string_view n) const {
    for (const auto& p : parameters)
        if (p.name == n) return &p;
    return nullptr;
}

const AnimationClip* AnimatorController::FindClip(std::string_view n) const {
    for (const auto& c : animationClips)
        if (c.name == n) return &c;
    return nullptr;
}

const AnimatorState* AnimatorController::FindState(std::string_view n) const {
    for (const auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

// Leaves out the state's speed: a 3 s clip at speed 2 still gives 3, and Animator::Update runs the
// state time twice as fast instead. Without a clip, or with one that is not listed, the length is
// 1 s.
float AnimatorController::StateLength(const AnimatorState& state) const {
    const AnimationClip* clip = state.clip.empty() ? nullptr : FindClip(state.clip);
    return clip ? clip->length : 1.0f;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& json, std::string name,
                                                                 const std::string& where) {
    if (!json.is_object()) {
        Log::Error(where + " must be an object");
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    try {
        std::string own = Text(json, "name", false, "name");
        // A name in the JSON wins over the one passed in, which for files is the file name without
        // its extension.
        controller->name = own.empty() ? std::move(name) : own;
        ParseParameters(json, *controller);
        ParseClipsAndStates(json, *controller);
        ParseTransitions(json, *controller);
    } catch (const Misfit& misfit) {
        Log::Error(where + ": " + misfit.what);
        return nullptr;
    }
    return controller;
}

namespace AnimatorControllers {

// The caller shares ownership, so an animator's controller lives on even when the registry lets go
// of it.
std::shared_ptr<const AnimatorController> Get(std::string_view name) {
    return Registry().GetOrWarn(name, "Animator controller", "content");
}

bool Has(std::string_view name) {
    return Registry().Find(name) != nullptr;
}

// A controller built in code skips the checks of FromJson, so for it Animator's own handling of
// repeated parameter names and missing target states matters. A null pointer is ignored.
void Register(std::shared_ptr<const AnimatorController> controller) {
    if (!controller) return;
    std::string name = controller->name;
    Registry().Put(std::move(name), std::move(controller));
}

// Returns the number taken from `dir` alone, without what the registry held before.
std::size_t LoadDirectory(const std::filesystem::path& dir) {
    Registry().size();
    return LoadControllers(Registry(), dir);
}

void Clear() {
    Registry().Clear();
}
void Reset() {
    Registry().Reset();
}

}  // namespace AnimatorControllers
}  // namespace engine
