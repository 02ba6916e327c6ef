// JumpingZombie: a zombie that leaps at its prey from between 3 and jumpDistance units away, when no
// obstacle of maskJumpZombie stands on the ground line between them. The leap is a lob of height 2
// at 15 units per second that overshoots the landing point until the zombie touches down; the
// transform is moved directly while the navigation agent keeps running. It re-arms jumpDelay after
// the leap starts.
#pragma once

#include <string_view>

#include "battle/ZombieHuman.h"
#include "engine/LayerMask.h"

class JumpingZombie : public ZombieHuman {
public:
    static constexpr std::string_view kReadyToThrow = "ReadyToThrow";  // scheduled by name
    static constexpr std::string_view kLeap = "Leap";                  // the leap routine
    static constexpr float kMinLeapDistance = 3.0f;                    // the prey must be farther than this
    static constexpr float kLeapSpeed = 15.0f;                         // units per second along the ground
    static constexpr float kLeapHeight = 2.0f;                         // peak of the lob
    static constexpr float kFlightEnd = 1.5f;  // progress at which a flight ends at the latest

    bool readyToThrow = true;  // a leap may start
    float jumpDelay = 1.0f;    // seconds from a leap's start to the next
    float jumpDistance = 10.0f;
    engine::LayerMask maskJumpZombie;  // what blocks a leap

    // The zombie tick, then a leap when one is due.
    void FixedUpdate() override;
    void Fields(engine::FieldVisitor& v) override;

    // Scheduled by name: a leap may start again.
    void ReadyToThrow() { readyToThrow = true; }

private:
    void TryLeap();
    engine::Routine Leap(engine::Vector3 start, engine::Vector3 landing);
};
