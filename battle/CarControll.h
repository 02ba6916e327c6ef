// CarControll: the car of the ranked car mode. The squad carries fuel canisters into the car's
// trigger; once `fuelCapacity` are in, the car frees its body, plays its start animation and
// drives along its route of stops (CarTargetPoint), its turret firing and its kill zone on, but it
// pulls only while the squad centre is within `distanceToSurvivorsForMove`: it waits for the
// squad. On the final leg it drives at twice the speed with the camera on it; the finish stop
// calls Stop and wins the match.
//
//   waiting for fuel -> full tank (trigger off, arena countdown stopped) -> start sequence
//   -> driving -> final leg -> stopped (coasting, engine off after kStopCoast seconds)
//
// Drive: every physics tick each wheel's motor torque is blended towards maxSpeed x
// speedMultiplier (the car's mass / 1000) by the fraction speedMultiplier x acceleration, which is
// held to at most 1 so that a heavy car's torque settles instead of swinging ever wider; 0 while
// the squad is away. Front wheels steer towards the route point by turnSpeed of the gap per tick.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class AudioSource;
class Collider;
class Image;
class ParticleSystem;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace engine
class CameraTarget;
class CarTargetPoint;
class Turret;
class ZombieDamageZone;

class CarControll : public engine::Component {
public:
    static inline CarControll* instance = nullptr;  // the car of the arena in play
    // Canisters the squad carries; reset when a car is set up.
    static inline int countGasInHands = 0;

    static constexpr std::string_view kSurvivorTag = "Survivor";
    static constexpr std::string_view kCarStart = "CarStart";  // trigger and clip of the fuel circle
    static constexpr std::string_view kStopTheCar = "StopTheCar";
    static constexpr std::string_view kFillCenter = "FillCenter";
    static constexpr std::string_view kPrepareToGo = "PrepareToGo";
    static constexpr float kStartWait = 2.0f;   // seconds between a full tank and the animation
    static constexpr float kStopCoast = 4.0f;   // seconds the car coasts before its engine stops
    static constexpr float kFillRate = 1.5f;    // share of the fuel circle's gap closed per second
    static constexpr float kFillDone = 0.001f;  // a gap this small is closed
    static constexpr float kMassPerSpeedUnit = 1000.0f;
    static constexpr float kFinalLegSpeedFactor = 2.0f;
    // Each canister carried beyond the first slows the squad by this share, down to kMinCarrySpeed.
    static constexpr float kCarrySlowdown = 0.12f;
    static constexpr float kMinCarrySpeed = 0.4f;
    static constexpr engine::Color kFrameWaiting{1.0f, 0.78f, 0.24f, 1.0f};
    static constexpr engine::Color kFrameFilling{1.0f, 0.97f, 0.42f, 1.0f};

    // --- settings (template) ---
    std::vector<engine::Ref<engine::WheelCollider>> fwheels;  // steered and driven
    std::vector<engine::Ref<engine::WheelCollider>> rwheels;  // driven
    engine::Ref<engine::Transform> roundCenter;  // steering pivot, camera anchor on the final leg
    engine::Ref<engine::ParticleSystem> refuelingFx;
    engine::Ref<ZombieDamageZone> zombieDamageZone;
    engine::Ref<Turret> turret;
    int fuelCapacity = 3;
    float maxSpeed = 100;
    float acceleration = 10;
    float maxSteerAngle = 50;
    float turnSpeed = 0.1f;
    float distanceToSurvivorsForMove = 10;
    engine::Ref<engine::Transform> targetPoint;  // the stop being driven to
    engine::Ref<engine::Animator> animatorFillCircle;
    engine::Ref<engine::Image> imageFrame;
    engine::Ref<engine::Image> imageFill;
    engine::Ref<engine::Collider> fuelTrigger;  // the sphere the squad delivers into
    engine::Ref<engine::AudioSource> audioSource;

    // --- state ---
    float rotateAngle = 0;      // steering target, degrees
    float speedMultiplier = 1;  // mass / 1000
    int fuel = 0;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<CameraTarget> cameraTarget;
    bool canDrive = false;
    bool nearSurvivors = false;

    // The squad's walking factor while it carries `carried` canisters.
    static float CarrySpeedFactor(int carried);
    // Sets the squad's walking factor from countGasInHands (a canister picked up or delivered).
    static void RefreshCarrySpeed();

    void Awake() override;
    void Start() override;        // tank empty, body held, gun and kill zone off, fuel circle reset
    void FixedUpdate() override;  // drives while canDrive
    void OnTriggerEnter(engine::Collider& other) override;  // the squad delivers its canisters
    void Fields(engine::FieldVisitor& v) override;

    void AddFuel(int count);
    engine::Routine PrepareToGo();
    void CanDrive();
    void UpdateWheels();
    void Stop();        // the finish: straight wheels, no drive, the camera back on the squad
    void StopTheCar();  // called by name kStopCoast after Stop: engine sound off, no torque
    void NewTarget(CarTargetPoint& nextPoint, bool isLast);
    engine::Routine FillCenter(float amount);
    // The match ended: no more driving at once, gun and kill zone off, no further start.
    void Halt();

    // The fuel circle is still filling towards the last delivery.
    bool IsFilling() const;
    // The blend of one wheel's torque towards its target this tick.
    float NextTorque(float current) const;

private:
    void SetDriving(bool driving);  // kill zone and turret
    void SetFrameColor(engine::Color color) const;
    void ShowCarArrow(bool show) const;
    bool SquadNear() const;
    // The squad-centre marker rides on the car on the final leg; this hands it back to the scene it
    // came from (riding on the car made it part of the arena scene).
    void ReleaseCameraTarget();

    engine::RoutineHandle fillRoutine_;
    bool preparing_ = false;                     // the start sequence runs
    bool halted_ = false;                        // the match ended; the car never starts again
    engine::Ref<engine::Transform> markerHome_;  // an object of the marker's own scene
};
