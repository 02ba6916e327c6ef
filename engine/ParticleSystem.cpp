/*
 * Runs a particle effect as a clock and two end times, with no particles stored. Update advances
 * elapsed_ and, once the delay is over, pushes particlesUntil_ ahead for as long as emission
 * lasts. isEmitting, IsAlive and time are worked out from those values on each call. Play, Stop,
 * Clear and Pause only change the state and end times, which the next Update carries on from.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace engine {

VEXLINGS_COMPONENT(ParticleSystem);

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>()) f(*ps);
}

void ParticleSystem::PlaySelf() {
    if (!gameObject().activeInHierarchy()) return;
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    if (state_ == State::Playing) return;
    state_ = State::Playing;
    // Particles left over from an earlier run keep their own end.
    particlesUntil_ = std::max(particlesUntil_ - elapsed_, 0.0f);
    elapsed_ = 0;
    emissionEnd_ = -1;
    ++playCount_;
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
    if (state_ != State::Stopped && emissionEnd_ < 0) {
        emissionEnd_ = elapsed_;
        // A stop during the start delay has emitted nothing, so it adds no particle lifetime.
        if (elapsed_ >= startDelay) particlesUntil_ = std::max(particlesUntil_, elapsed_ + startLifetime);
    }
    state_ = State::Stopped;
    if (behavior == StopBehavior::StopEmittingAndClear) particlesUntil_ = elapsed_;
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) { ps.StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    // If emission is still on past the delay, the next Update while playing sets a new end; if it
    // is over, that Update stops the run.
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particlesUntil_ = ps.elapsed_; });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

bool ParticleSystem::isEmitting() const {
    return state_ == State::Playing && emissionEnd_ < 0 && elapsed_ >= startDelay;
}

bool ParticleSystem::IsAlive() const {
    if (state_ != State::Stopped && emissionEnd_ < 0) return true;
    return elapsed_ < particlesUntil_;
}

float ParticleSystem::time() const {
    float t = std::max(elapsed_ - startDelay, 0.0f);
    if (emissionEnd_ >= 0) t = std::max(emissionEnd_ - startDelay, 0.0f);
    // With duration 5, a t of 7 gives 2 when looping and 5 otherwise. A zero duration skips fmod,
    // which would return NaN.
    if (loop && duration > 0) return std::fmod(t, duration);
    return std::min(t, duration);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    state_ = State::Stopped;
    elapsed_ = 0;
    emissionEnd_ = -1;
    particlesUntil_ = 0;
}

void ParticleSystem::Update() {
    if (state_ == State::Paused) return;
    if (state_ == State::Stopped) {
        // The clock runs only until the leftover particles are gone, then stands still.
        if (elapsed_ < particlesUntil_)
            elapsed_ += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        return;
    }
    elapsed_ += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (emissionEnd_ < 0) {
        if (elapsed_ >= startDelay) particlesUntil_ = elapsed_ + startLifetime;
        if (!loop && elapsed_ >= startDelay + duration) {
            // Uses the planned end, not this frame's time: with no delay, duration 5 and
            // startLifetime 5, a frame landing on 5.1 gives 5 and 10, replacing the 10.1 set
            // above.
            emissionEnd_ = startDelay + duration;
            particlesUntil_ = emissionEnd_ + startLifetime;
        }
    }
    // A finished non-looping run stops by itself when its last particles are gone.
    if (emissionEnd_ >= 0 && elapsed_ >= particlesUntil_) state_ = State::Stopped;
}

void ParticleSystem::Fields(FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("startDelay", startDelay);
    v.Field("startLifetime", startLifetime);
    v.Field("useUnscaledTime", useUnscaledTime);
}

}  // namespace engine
