#include "engine/Animator.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

VEXLINGS_COMPONENT(Animator);

namespace {
using Type = AnimatorControllerParameterType;

const char* TypeName(Type type) {
    switch (type) {
        case Type::Float:
            return "Float";
        case Type::Int:
            return "Int";
        case Type::Bool:
            return "Bool";
        case Type::Trigger:
            return "Trigger";
    }
    return "";
}

// Bools and triggers read each other's value, as the usual engine lets them.
bool Compatible(Type have, Type want) {
    if (have == want) return true;
    auto flag = [](Type t) { return t == Type::Bool || t == Type::Trigger; };
    return flag(have) && flag(want);
}
}  // namespace

void Animator::WarnOnce(std::string_view name, std::string_view what) {
    if (!warned_.emplace(name).second) return;
    Log::Warning("Animator on '" + gameObject().name + "': parameter '" + std::string(name) + "' " +
                 std::string(what));
}

Animator::Parameter* Animator::Find(std::string_view name, Type type, bool creating) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) {
        if (!controller_ && creating)
            return &parameters_.emplace(std::string(name), Parameter{type}).first->second;
        // A free-form animator reads parameters never set as their defaults, silently.
        if (controller_) WarnOnce(name, "does not exist");
        return nullptr;
    }
    if (!Compatible(it->second.type, type)) {
        WarnOnce(name, std::string("is a ") + TypeName(it->second.type) + ", not a " + TypeName(type));
        return nullptr;
    }
    return &it->second;
}

void Animator::Record(AnimatorRecordKind kind, std::string_view name, float value) {
    if (recordLimit == 0) return;
    record_.push_back({Time::frameCount(), kind, std::string(name), value});
    while (record_.size() > recordLimit) record_.pop_front();
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Find(name, Type::Bool, true)) {
        p->b = value;
        Record(AnimatorRecordKind::Bool, name, value ? 1.0f : 0.0f);
    }
}

bool Animator::GetBool(std::string_view name) {
    const Parameter* p = Find(name, Type::Bool, false);
    return p && p->b;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* p = Find(name, Type::Float, true)) {
        p->f = value;
        Record(AnimatorRecordKind::Float, name, value);
    }
}

float Animator::GetFloat(std::string_view name) {
    const Parameter* p = Find(name, Type::Float, false);
    return p ? p->f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* p = Find(name, Type::Int, true)) {
        p->i = value;
        Record(AnimatorRecordKind::Int, name, static_cast<float>(value));
    }
}

int Animator::GetInteger(std::string_view name) {
    const Parameter* p = Find(name, Type::Int, false);
    return p ? p->i : 0;
}

void Animator::SetTrigger(std::string_view name) {
    if (Parameter* p = Find(name, Type::Trigger, true)) {
        p->b = true;
        Record(AnimatorRecordKind::Trigger, name, 1.0f);
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = Find(name, Type::Trigger, true)) {
        p->b = false;
        Record(AnimatorRecordKind::ResetTrigger, name, 0.0f);
    }
}

bool Animator::ConsumeTrigger(std::string_view name) {
    Parameter* p = Find(name, Type::Trigger, false);
    if (!p || !p->b) return false;
    p->b = false;
    return true;
}

bool Animator::HasParameter(std::string_view name) const {
    return parameters_.contains(name);
}

std::vector<AnimatorControllerParameter> Animator::parameters() const {
    if (controller_) return controller_->parameters;
    std::vector<AnimatorControllerParameter> out;
    for (const auto& [name, p] : parameters_) out.push_back({name, p.type, p.f, p.i, p.b});
    return out;
}

void Animator::Enter(const AnimatorState* state, std::string name, float normalizedTime) {
    stateDef_ = state;
    state_ = std::move(name);
    stateLength_ = state && controller_ ? controller_->StateLength(*state) : 1.0f;
    stateTime_ = normalizedTime * stateLength_;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer != 0) {
        Log::Warning("Animator on '" + gameObject().name + "': layer " + std::to_string(layer) +
                     " does not exist");
        return;
    }
    if (controller_) {
        const AnimatorState* state = controller_->FindState(stateName);
        if (!state) {
            Log::Warning("Animator on '" + gameObject().name + "': state '" + std::string(stateName) +
                         "' does not exist");
            return;
        }
        Enter(state, state->name, normalizedTime);
    } else {
        Enter(nullptr, std::string(stateName), normalizedTime);
    }
    Record(AnimatorRecordKind::Play, stateName, 0.0f);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || state_.empty()) return info;
    info.name = state_;
    info.length = stateDef_ && controller_ ? controller_->StateLength(*stateDef_) : 1.0f;
    const AnimationClip* clip = stateDef_ && controller_ ? controller_->FindClip(stateDef_->clip) : nullptr;
    info.loop = clip && clip->loop;
    info.normalizedTime = info.length > 0 ? stateTime_ / info.length : 0.0f;
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer != 0 || !stateDef_ || !controller_) return {};
    const AnimationClip* clip = controller_->FindClip(stateDef_->clip);
    if (!clip) return {};
    return {AnimatorClipInfo{*clip, 1.0f}};
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int) const {
    return {};
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller_ = std::move(c);
    resolved_.list.clear();
    resolved_.built = false;
    parameters_.clear();
    warned_.clear();
    stateDef_ = nullptr;
    state_.clear();
    stateTime_ = 0;
    if (!controller_) return;
    for (const auto& p : controller_->parameters)
        parameters_.emplace(p.name, Parameter{p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    const AnimatorState* start = controller_->FindState(controller_->defaultState);
    if (!start && !controller_->states.empty()) start = &controller_->states.front();
    if (start) Enter(start, start->name, 0.0f);
}

std::optional<AnimatorRecordEntry> Animator::LastRecord(std::string_view name) const {
    for (auto it = record_.rbegin(); it != record_.rend(); ++it)
        if (it->name == name) return *it;
    return std::nullopt;
}

void Animator::Resolve() {
    // With a controller the parameter set is fixed, so these pointers hold until the next one.
    resolved_.list.clear();
    for (const AnimatorStateTransition& t : controller_->transitions) {
        ResolvedTransition& r = resolved_.list.emplace_back();
        for (const AnimatorCondition& c : t.conditions) {
            auto it = parameters_.find(c.parameter);
            r.parameters.push_back(it == parameters_.end() ? nullptr : &it->second);
        }
        r.to = controller_->FindState(t.to);
    }
    resolved_.built = true;
}

bool Animator::Holds(const AnimatorCondition& c, const Parameter* parameter) {
    if (!parameter) return false;
    const Parameter& p = *parameter;
    float value = p.type == Type::Int ? static_cast<float>(p.i) : p.f;
    switch (c.mode) {
        case AnimatorConditionMode::If:
            return p.b;
        case AnimatorConditionMode::IfNot:
            return !p.b;
        case AnimatorConditionMode::Greater:
            return value > c.threshold;
        case AnimatorConditionMode::Less:
            return value < c.threshold;
        case AnimatorConditionMode::Equals:
            return value == c.threshold;
        case AnimatorConditionMode::NotEqual:
            return value != c.threshold;
    }
    return false;
}

void Animator::Awake() {
    if (!controller.empty() && !controller_) SetController(AnimatorControllers::Get(controller));
}

void Animator::Update() {
    if (!controller_ || !stateDef_) return;
    if (!resolved_.built) Resolve();
    stateTime_ += Time::deltaTime() * speed * stateDef_->speed;
    float normalized = stateLength_ > 0 ? stateTime_ / stateLength_ : 1.0f;
    // Transitions from any state go first, then those of the current state, each in listed order.
    const auto& transitions = controller_->transitions;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const AnimatorStateTransition& t = transitions[i];
            const ResolvedTransition& r = resolved_.list[i];
            bool fromAny = t.from.empty();
            if (fromAny != (pass == 0)) continue;
            if (!fromAny && t.from != state_) continue;
            if (fromAny && !t.canTransitionToSelf && t.to == state_) continue;
            if (t.exitTime && normalized < *t.exitTime) continue;
            bool holds = true;
            for (std::size_t k = 0; holds && k < t.conditions.size(); ++k)
                holds = Holds(t.conditions[k], r.parameters[k]);
            if (!holds) continue;
            for (Parameter* p : r.parameters)
                if (p && p->type == Type::Trigger) p->b = false;
            Enter(r.to, r.to->name, 0.0f);
            return;
        }
    }
}

void Animator::Fields(FieldVisitor& v) {
    v.Field("controller", controller);
    v.Field("speed", speed);
    v.Field("recordLimit", recordLimit);
}

}  // namespace engine
