// ParticleSystem: a particle effect's timeline without the particles' looks.
// Playing, it emits for `duration` seconds after `startDelay` (over and over
// when `loop`); the last particles live `startLifetime` seconds longer. A
// non-looping effect stops by itself once they are gone. Times are game
// seconds, or real seconds with useUnscaledTime (effects shown while the game
// is paused).
//
// isPlaying: started and not stopped, paused or finished (particles of a
// stopped effect fade out meanwhile: IsAlive() stays true until they are gone).
// Play, Stop, Clear and Pause reach the child effects too unless told not to.
#pragma once

#include "engine/Component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    bool useUnscaledTime = false;

    // Starts (or resumes a paused) effect; a playing one goes on undisturbed.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    // Removes the live particles; emission, if on, goes on.
    void Clear(bool withChildren = true);
    void Pause(bool withChildren = true);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Neither playing nor paused, and no particle left.
    bool isStopped() const { return state_ == State::Stopped && !IsAlive(); }
    bool isEmitting() const;
    // Particles are left, or more will come.
    bool IsAlive() const;
    // Seconds into the current loop of the emission.
    float time() const;
    // How many times Play started the effect from stopped (tests).
    int playCount() const { return playCount_; }

    void OnEnable() override;
    // Deactivating the object ends the effect and its particles, as the usual engine does.
    void OnDisable() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    void PlaySelf();
    void StopSelf(StopBehavior behavior);

    State state_ = State::Stopped;
    float elapsed_ = 0;       // seconds since Play
    float emissionEnd_ = -1;  // elapsed_ when emission ended (stop or end of a non-looping run); -1 emitting
    float particlesUntil_ = 0;  // elapsed_ after which no particle is alive
    int playCount_ = 0;
};

}  // namespace engine
