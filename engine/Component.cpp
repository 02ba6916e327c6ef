/*
 * Passes a component's requests on to the World that its owner belongs to: enabling, class checks,
 * routines and scheduled calls. Routines and calls are filed under the component's id, which is
 * how they can later be stopped by name or all together. Without an owner there is no World to
 * ask, so these requests do nothing or fall back to a local answer. The singleton helpers at the
 * end serve ClaimInstance and undo its claims.
 */
#include "engine/Component.h"

#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

namespace detail {
std::string Demangle(const char* name);
}

void Component::SetEnabled(bool enabled) {
    // Setting the same value again stops here, so the World hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) owner_->world_->EnableChanged(*this);
}

bool Component::IsOfClass(const void* key, bool (*isA)(const Component&)) const {
    return owner_ ? owner_->world_->ClassIsA(*this, key, isA) : isA(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !owner_->isTemplate();
}

std::string Component::typeName() const {
    if (const auto* entry = ComponentRegistry::Find(type_)) return entry->name;
    return detail::Demangle(type_.name());
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return StartCoroutine({}, std::move(routine));
}

RoutineHandle Component::StartCoroutine(std::string_view name, Routine routine) {
    // The owner is tested first because the later tests, and the World below, are reached through
    // it.
    if (!owner_ || !owner_->activeInHierarchy() || owner_->isTemplate() || owner_->isDestroying()) {
        Log::Warning("Routine not started: object '" + (owner_ ? owner_->name : std::string()) +
                     "' is inactive or being destroyed");
        return {};
    }
    return owner_->world_->routines().Start(id_, std::move(routine), std::string(name));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (owner_) owner_->world_->routines().Stop(handle);
}

void Component::StopCoroutine(std::string_view name) {
    if (owner_) owner_->world_->routines().Stop(id_, name);
}

void Component::StopAllCoroutines() {
    if (owner_) owner_->world_->routines().StopAll(id_);
}

void Component::Schedule(std::string_view name, float delay, float rate, std::function<void()> call) {
    if (!owner_ || owner_->isDestroying()) return;
    World& world = *owner_->world_;
    // The due time is absolute and a negative delay counts as 0: at game time 10, a delay of 2
    // gives 12. A single call arrives with rate 0.
    world.invoker().Invoke(id_, std::string(name), world.gameTime() + std::max(0.0f, delay), rate,
                           std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
    if (owner_) owner_->world_->invoker().Cancel(id_, name);
}

void Component::CancelInvoke() {
    if (owner_) owner_->world_->invoker().CancelAll(id_);
}

bool Component::IsInvoking(std::string_view name) const {
    return owner_ && owner_->world_->invoker().IsInvoking(id_, name);
}

bool Component::IsInvoking() const {
    return owner_ && owner_->world_->invoker().IsInvoking(id_);
}

// --- singletons -----------------------------------------------------------------------------------

void Component::FailClaim(const char* slotType) const {
    Log::Error(typeName() + " claims a singleton slot of " + slotType + ", which it is not");
    // This must not return, since ClaimInstance would go on with the null result of its cast.
    std::abort();
}

void Component::DestroyOwnObject() {
    Destroy(gameObject());
}

void Component::WarnReplaced() const {
    Log::Warning("A second " + typeName() + " replaces the first as its instance");
}

void Component::ReleaseInstances() noexcept {
    // Each release empties its slot only if the slot still points to this component, so an
    // instance that has since taken over stays in place. Clearing the list makes a second run,
    // from the destructor, do nothing.
    for (const Claim& claim : claims_) claim.release(claim.slot, claim.claimant);
    claims_.clear();
}

}  // namespace engine
