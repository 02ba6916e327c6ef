/*
 * Keeps typed parameters and one current state, and moves between states as the parameters allow.
 * The setters reach a value through FindToWrite, which also marks the transitions for another
 * look; Update advances the state time, tries the current state's transitions in order and enters
 * the target of the first that may fire. SetController fills the parameters and the starting
 * state, and the next Update builds the transition tables through Resolve. Those tables point into
 * the parameter list and the controller, so all three must change together.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

const Animator::NamedParameter* Animator::Named(std::string_view name) const {
    for (const NamedParameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

// A null result makes the access do nothing: setters skip the write and its record, getters return
// false or 0. Without a controller, a write creates the parameter with the type of that first
// call, and a later call of an incompatible type warns. Creating one may move the list, so the
// pointer must be used at once.
Animator::Parameter* Animator::Find(std::string_view name, Type type, bool creating) {
    NamedParameter* found = const_cast<NamedParameter*>(Named(name));
    if (!found) {
        if (!controller_ && creating)
            return &parameters_.emplace_back(std::string(name), Parameter{type}).value;
        // A free-form animator reads parameters never set as their defaults, silently.
        if (controller_) WarnOnce(name, "does not exist");
        return nullptr;
    }
    Parameter& p = found->value;
    if (!Compatible(p.type, type)) {
        WarnOnce(name, std::string("is a ") + TypeName(p.type) + ", not a " + TypeName(type));
        return nullptr;
    }
    return &p;
}

Animator::Parameter* Animator::FindToWrite(std::string_view name, Type type) {
    // Cleared even before the setter stores its value: a transition that failed its conditions may
    // hold afterwards, and Update would otherwise skip the look.
    resolved_.settled = false;
    return Find(name, type, true);
}

void Animator::Record(AnimatorRecordKind kind, std::string_view name, float value) {
    if (recordLimit == 0) return;
    record_.push_back({Time::frameCount(), kind, std::string(name), value});
    while (record_.size() > recordLimit) record_.pop_front();
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = FindToWrite(name, Type::Bool)) {
        p->b = value;
        Record(AnimatorRecordKind::Bool, name, value ? 1.0f : 0.0f);
    }
}

bool Animator::GetBool(std::string_view name) {
    const Parameter* p = Find(name, Type::Bool, false);
    return p && p->b;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* p = FindToWrite(name, Type::Float)) {
        p->f = value;
        Record(AnimatorRecordKind::Float, name, value);
    }
}

float Animator::GetFloat(std::string_view name) {
    const Parameter* p = Find(name, Type::Float, false);
    return p ? p->f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* p = FindToWrite(name, Type::Int)) {
        p->i = value;
        Record(AnimatorRecordKind::Int, name, static_cast<float>(value));
    }
}

int Animator::GetInteger(std::string_view name) {
    const Parameter* p = Find(name, Type::Int, false);
    return p ? p->i : 0;
}

void Animator::SetTrigger(std::string_view name) {
    if (Parameter* p = FindToWrite(name, Type::Trigger)) {
        // Setting a trigger twice before it is used counts once. It stays set across frames until
        // a transition that tests it fires or a call clears it.
        p->b = true;
        Record(AnimatorRecordKind::Trigger, name, 1.0f);
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = FindToWrite(name, Type::Trigger)) {
        p->b = false;
        Record(AnimatorRecordKind::ResetTrigger, name, 0.0f);
    }
}

// Looks up without creating, so asking a free-form animator adds no parameter. The call is not
// recorded.
bool Animator::ConsumeTrigger(std::string_view name) {
    Parameter* p = Find(name, Type::Trigger, false);
    if (!p || !p->b) return false;
    p->b = false;
    resolved_.settled = false;
    return true;
}

bool Animator::HasParameter(std::string_view name) const {
    return Named(name) != nullptr;
}

std::vector<AnimatorControllerParameter> Animator::parameters() const {
    // With a controller this gives the listed defaults, not the values set since; the free-form
    // branch below gives current values.
    if (controller_) return controller_->parameters;
    // A free-form animator lists its parameters by name.
    std::vector<AnimatorControllerParameter> out;
    for (const auto& [name, p] : parameters_) out.push_back({name, p.type, p.f, p.i, p.b});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

// The start time comes in loops and is kept in seconds: entering a 2 s clip at 0.25 sets
// stateTime_ to 0.5. A null `state` is the free-form case, with a nominal length of 1 s.
void Animator::Enter(const AnimatorState* state, std::string name, float normalizedTime) {
    stateDef_ = state;
    state_ = std::move(name);
    resolved_.settled = false;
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
    // Reached only when a state was entered. Transitions fired by Update are not recorded.
    Record(AnimatorRecordKind::Play, stateName, 0.0f);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || state_.empty()) return info;
    info.name = state_;
    info.length = stateDef_ && controller_ ? controller_->StateLength(*stateDef_) : 1.0f;
    const AnimationClip* clip = stateDef_ && controller_ ? controller_->FindClip(stateDef_->clip) : nullptr;
    info.loop = clip && clip->loop;
    // Not wrapped at 1: 3 s into a 2 s clip gives 1.5, looping or not. In a free-form animator it
    // stays where Play put it, since Update returns early there.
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
    // This may free the old controller, so whatever points into it or into the old parameters has
    // to go too: the resolved transitions and stateDef_. Tables still marked as built would make
    // Update follow stale pointers.
    controller_ = std::move(c);
    resolved_.list.clear();
    resolved_.order.clear();
    resolved_.firstOf.clear();
    resolved_.built = false;
    parameters_.clear();
    warned_.clear();
    stateDef_ = nullptr;
    state_.clear();
    stateTime_ = 0;
    if (!controller_) return;
    // A name listed twice keeps its first entry.
    for (const auto& p : controller_->parameters)
        if (!Named(p.name))
            parameters_.push_back({p.name, Parameter{p.type, p.defaultFloat, p.defaultInt, p.defaultBool}});
    const AnimatorState* start = controller_->FindState(controller_->defaultState);
    // Without a default state the first listed one serves; with no states at all stateDef_ stays
    // null and Update does nothing.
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
    ResolvedTransitions& r = resolved_;
    r.list.clear();
    for (const AnimatorStateTransition& t : controller_->transitions) {
        ResolvedTransition& resolved = r.list.emplace_back();
        resolved.definition = &t;
        for (const AnimatorCondition& c : t.conditions) {
            NamedParameter* p = const_cast<NamedParameter*>(Named(c.parameter));
            // A missing parameter still takes its slot, so that parameters[c] keeps matching
            // conditions[c]; Holds reads the null as false.
            resolved.parameters.push_back(p ? &p->value : nullptr);
        }
        resolved.to = controller_->FindState(t.to);
        if (!resolved.to)
            Log::Warning("Animator on '" + gameObject().name + "': a transition leads to state '" + t.to +
                         "', which does not exist; it never fires");
    }
    // States are told apart by name, and a name finds its first state: the one Play and every
    // transition enter.
    const std::vector<AnimatorState>& states = controller_->states;
    r.order.clear();
    // One start per state plus a closing end. With states A and B, transition 0 from any state to
    // B (not to itself) and transition 1 from A to B, order becomes 0, 1 and firstOf 0, 2, 2: A
    // tries both, B none.
    r.firstOf.assign(1, 0);
    for (const AnimatorState& state : states) {
        const AnimatorState* self = controller_->FindState(state.name);
        for (std::uint32_t i = 0; i < r.list.size(); ++i) {
            const ResolvedTransition& t = r.list[i];
            if (t.to && t.definition->from.empty() && (t.definition->canTransitionToSelf || t.to != self))
                r.order.push_back(i);
        }
        for (std::uint32_t i = 0; i < r.list.size(); ++i) {
            const ResolvedTransition& t = r.list[i];
            if (t.to && !t.definition->from.empty() && controller_->FindState(t.definition->from) == self)
                r.order.push_back(i);
        }
        r.firstOf.push_back(static_cast<std::uint32_t>(r.order.size()));
    }
    r.built = true;
    r.settled = false;
}

// Int values are compared as floats, and Equals and NotEqual are exact, without a tolerance. If
// and IfNot read only the flag and ignore the threshold.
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
    // A controller set before Awake is kept, and the name is then not looked up.
    if (!controller.empty() && !controller_) SetController(AnimatorControllers::Get(controller));
}

void Animator::Update() {
    if (!controller_ || !stateDef_) return;
    if (!resolved_.built) Resolve();
    stateTime_ += Time::deltaTime() * speed * stateDef_->speed;
    // A state of zero length counts as one loop done, so exit times up to 1 pass at once.
    const float normalized = stateLength_ > 0 ? stateTime_ / stateLength_ : 1.0f;
    ResolvedTransitions& r = resolved_;
    // With no write since the last look, the conditions would give the same answers; only time can
    // change the result, and not before settledUntil.
    if (r.settled && normalized < r.settledUntil) return;
    const auto state = static_cast<std::size_t>(stateDef_ - controller_->states.data());
    float until = std::numeric_limits<float>::infinity();
    for (std::uint32_t k = r.firstOf[state]; k < r.firstOf[state + 1]; ++k) {
        const ResolvedTransition& t = r.list[r.order[k]];
        const AnimatorStateTransition& definition = *t.definition;
        bool holds = true;
        for (std::size_t c = 0; holds && c < definition.conditions.size(); ++c)
            holds = Holds(definition.conditions[c], t.parameters[c]);
        if (!holds) continue;
        if (definition.exitTime && normalized < *definition.exitTime) {
            // The conditions hold and only time is short: with an exit time of 0.75 on a 2 s clip,
            // the next look comes at 1.5 s. Its triggers stay set meanwhile, and later transitions
            // still get their try.
            until = std::min(until, *definition.exitTime);
            continue;
        }
        // Only the transition that fires uses up its triggers. This direct write needs no
        // FindToWrite, since Enter clears `settled`.
        for (Parameter* p : t.parameters)
            if (p && p->type == Type::Trigger) p->b = false;
        // The new state starts at 0: time past the exit point is not carried over.
        Enter(t.to, t.to->name, 0.0f);
        return;
    }
    r.settled = true;
    // Infinity when no transition was waiting for time alone; then only a parameter write or a
    // state change brings another look.
    r.settledUntil = until;
}

void Animator::Fields(FieldVisitor& v) {
    v.Field("controller", controller);
    v.Field("speed", speed);
    v.Field("recordLimit", recordLimit);
}

}  // namespace engine
