/*
 * Turns deliveries into fuel and a full tank into a drive. OnTriggerEnter passes the shared carry
 * count to AddFuel, which launches PrepareToGo once the tank is full; that coroutine ends in
 * CanDrive, and from then on FixedUpdate steers and powers the wheels. The route stops move the
 * car on through NewTarget and end the trip through Stop, while Halt breaks it off at whatever
 * stage it has reached. The flags canDrive, preparing_ and halted_ guard the start against a
 * second run.
 */
#include "battle/CarControll.h"

#include <algorithm>

#include "battle/CameraTarget.h"
#include "battle/CarPointer.h"
#include "battle/CarTargetPoint.h"
#include "battle/SurvivorHuman.h"
#include "battle/Turret.h"
#include "battle/ZombieDamageZone.h"
#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioSource.h"
#include "engine/Collider.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/WheelCollider.h"
#include "engine/World.h"
#include "flow/ArenaWaves.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(CarControll);

namespace {

// Held still while waiting for fuel; once started it moves on the ground and turns about the
// vertical only.
constexpr int kWaitingConstraints = engine::RigidbodyConstraints::FreezeAll;
constexpr int kDrivingConstraints = engine::RigidbodyConstraints::FreezePositionY |
                                    engine::RigidbodyConstraints::FreezeRotationX |
                                    engine::RigidbodyConstraints::FreezeRotationZ;

GameGui* Gui() {
    return DataLoader::gui.get();
}

}  // namespace

float CarControll::CarrySpeedFactor(int carried) {
    // The first canister costs nothing: 1 carried gives 1.0, 2 give 0.88, 4 give 0.64, and from 6
    // on the floor of 0.4 holds. The inner max keeps empty hands at 1.0 instead of 1.12.
    return std::max(kMinCarrySpeed, 1.0f - kCarrySlowdown * static_cast<float>(std::max(carried - 1, 0)));
}

void CarControll::RefreshCarrySpeed() {
    SurvivorHuman::moveForceArenaMultiplier = CarrySpeedFactor(countGasInHands);
}

// --- lifecycle ------------------------------------------------------------------------------------

void CarControll::Fields(engine::FieldVisitor& v) {
    v.Field("fwheels", fwheels);
    v.Field("rwheels", rwheels);
    v.Field("roundCenter", roundCenter);
    v.Field("refuelingFx", refuelingFx);
    v.Field("zombieDamageZone", zombieDamageZone);
    v.Field("turret", turret);
    v.Field("fuelCapacity", fuelCapacity);
    v.Field("maxSpeed", maxSpeed);
    v.Field("acceleration", acceleration);
    v.Field("maxSteerAngle", maxSteerAngle);
    v.Field("turnSpeed", turnSpeed);
    v.Field("distanceToSurvivorsForMove", distanceToSurvivorsForMove);
    v.Field("targetPoint", targetPoint);
    v.Field("animatorFillCircle", animatorFillCircle);
    v.Field("imageFrame", imageFrame);
    v.Field("imageFill", imageFill);
    v.Field("fuelTrigger", fuelTrigger);
    v.Field("audioSource", audioSource);
}

void CarControll::Awake() {
    ClaimInstance(instance);
    if (!rigid) rigid = GetComponent<engine::Rigidbody>();
    // FixedUpdate dereferences the pivot unchecked, so the car's own transform stands in when none
    // is set.
    if (!roundCenter) roundCenter = &transform();
    if (!fuelTrigger)
        for (engine::Collider* collider : GetComponents<engine::Collider>())
            if (collider->isTrigger()) {
                fuelTrigger = collider;
                break;
            }
}

void CarControll::Start() {
    // The count is static and outlives a car. Clearing it before the refresh also removes a
    // slowdown left over from an earlier match.
    countGasInHands = 0;
    RefreshCarrySpeed();
    if (engine::Rigidbody* body = rigid.get()) {
        // A mass of 1500 gives 1.5; without a rigidbody the multiplier keeps its default of 1.
        speedMultiplier = body->mass() / kMassPerSpeedUnit;
        body->SetConstraints(kWaitingConstraints);
    }
    if (!cameraTarget) cameraTarget = engine::FindObjectOfType<CameraTarget>(true);
    SetDriving(false);
    if (GameGui* gui = Gui()) {
        gui->InitCanistersUI(fuelCapacity);
        gui->RefreshFuelTankFill(static_cast<float>(fuelCapacity), static_cast<float>(fuel));
    }
    if (engine::Image* fill = imageFill.get()) fill->SetFillAmount(0);
    SetFrameColor(kFrameWaiting);
    // A tank that holds nothing cannot be filled; it counts as full from the start.
    if (fuelCapacity <= 0) {
        engine::Log::Warning("CarControll " + gameObject().name + ": fuel capacity " +
                             std::to_string(fuelCapacity) + "; the tank counts as full");
        fuelCapacity = 0;
        // Adding nothing to a tank of capacity 0 meets the full-tank test, so the car starts by
        // the usual path.
        AddFuel(0);
    }
}

bool CarControll::IsFilling() const {
    engine::World* world = engine::World::current();
    return world && world->routines().IsRunning(fillRoutine_);
}

// --- fuel -----------------------------------------------------------------------------------------

void CarControll::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(kSurvivorTag)) return;
    // With empty hands or a full tank nothing is handed over, and the squad keeps its count and
    // its slowdown.
    if (countGasInHands <= 0 || fuel >= fuelCapacity) return;
    AddFuel(countGasInHands);
    // Cleared only after AddFuel has taken the count, and before the refresh that gives the squad
    // its full speed back.
    countGasInHands = 0;
    RefreshCarrySpeed();
    SetFrameColor(kFrameFilling);
    // One fill at a time: a new delivery takes the circle on from where it stands.
    StopCoroutine(kFillCenter);
    // The cast makes this a fraction: 2 of 3 canisters give 0.67, where whole-number division
    // would give 0.
    fillRoutine_ = StartCoroutine(
        kFillCenter, FillCenter(fuelCapacity > 0 ? static_cast<float>(fuel) / fuelCapacity : 1.0f));
    if (GameGui* gui = Gui()) {
        gui->RefreshCarCaravanProgress(countGasInHands);
        gui->RefreshFuelTankFill(static_cast<float>(fuelCapacity), static_cast<float>(fuel));
    }
}

void CarControll::AddFuel(int count) {
    fuel += count;
    // A surplus stays in fuel: 2 in the tank plus 2 delivered makes 4 of 3, which still counts as
    // full. The flags refuse another start while the car prepares, drives or has been halted.
    if (fuel >= fuelCapacity && !canDrive && !preparing_ && !halted_) {
        if (GameManager* game = GameManager::instance) game->DeleteAllInactiveZombies();
        StartCoroutine(kPrepareToGo, PrepareToGo());
        if (engine::Collider* trigger = fuelTrigger.get()) trigger->SetEnabled(false);
        if (ArenaWaves* spawner = ArenaWaves::current) spawner->StopArenaTimer(true);
        ShowCarArrow(true);
    } else if (fuel < fuelCapacity) {
        // The delivery emptied the squad's hands and the tank is still short, so there is no
        // reason to point at the car yet.
        ShowCarArrow(false);
    }
    if (engine::ParticleSystem* fx = refuelingFx.get()) fx->Play();
}

engine::Routine CarControll::FillCenter(float amount) {
    engine::Image* fill = imageFill.get();
    if (!fill) co_return;
    // The circle shows a full tank at most; more fuel than that fills it and no further.
    const float target = std::clamp(amount, 0.0f, 1.0f);
    // The image is fetched again after every wait, because it may be destroyed between frames.
    while ((fill = imageFill.get()) && target - fill->fillAmount() > kFillDone) {
        const float gap = target - fill->fillAmount();
        // At 1/60 s a step closes 2.5% of the gap. A frame longer than two thirds of a second
        // would pass the target, hence the cap at 1.
        fill->SetFillAmount(fill->fillAmount() + gap * std::min(1.0f, engine::Time::deltaTime() * kFillRate));
        co_await engine::NextFrame{};
    }
    // Closes the last sliver left by kFillDone; the max keeps a circle that already stands higher
    // from dropping back.
    if (fill) fill->SetFillAmount(std::max(fill->fillAmount(), target));
}

// --- the start ------------------------------------------------------------------------------------

engine::Routine CarControll::PrepareToGo() {
    preparing_ = true;
    // The body is freed before the waits, but the wheels get no torque until CanDrive sets the
    // flag.
    if (engine::Rigidbody* body = rigid.get()) body->SetConstraints(kDrivingConstraints);
    co_await engine::WaitForSeconds{kStartWait};
    // Stands in when there is no animator, controller or clip to measure; the car then leaves
    // after 2 + 1 = 3 seconds.
    float clipLength = 1.0f;
    if (engine::Animator* animator = animatorFillCircle.get()) {
        animator->SetTrigger(kCarStart);
        if (const engine::AnimatorController* controller = animator->runtimeAnimatorController())
            if (const engine::AnimationClip* clip = controller->FindClip(kCarStart))
                clipLength = clip->length;
    }
    co_await engine::WaitForSeconds{clipLength};
    preparing_ = false;
    if (!halted_) CanDrive();
}

void CarControll::CanDrive() {
    canDrive = true;
    SetDriving(true);
    // The first stop gets its spawning started here; later ones get it from NewTarget.
    if (CarTargetPoint* point =
            targetPoint ? targetPoint->gameObject().GetComponent<CarTargetPoint>() : nullptr)
        point->SpawnZombies();
}

// --- driving --------------------------------------------------------------------------------------

void CarControll::FixedUpdate() {
    if (!canDrive) return;
    engine::AudioSource* sound = audioSource.get();
    if (sound && !sound->isPlaying()) sound->Play();

    const engine::Transform& pivot = *roundCenter;
    if (const engine::Transform* target = targetPoint.get()) {
        // Only the heading matters, so height is dropped. Angle carries no sign: a target more
        // than 90 degrees from the right-hand axis lies to the left and turns negative. One 70
        // degrees to the left is 160 from that axis, becomes -70 and is held to -50 by the default
        // limit.
        engine::Vector3 d = target->position() - pivot.position();
        d.y = 0;
        float angle = engine::Vector3::Angle(d, pivot.forward());
        if (engine::Vector3::Angle(d, pivot.right()) > 90.0f) angle = -angle;
        rotateAngle = std::clamp(angle, -maxSteerAngle, maxSteerAngle);
    }
    nearSurvivors = SquadNear();
    if (!nearSurvivors && sound && sound->isPlaying()) sound->Stop();
    UpdateWheels();
}

float CarControll::NextTorque(float current) const {
    if (!nearSurvivors) return 0.0f;
    // With the default settings a mass of 1000 gives 1 x 10, held to 1, so the torque reaches 100
    // in one tick. A mass of 50 gives 0.5, and the torque goes 0, 2.5, 3.75 towards 5.
    const float blend = std::clamp(speedMultiplier * acceleration, 0.0f, 1.0f);
    return current + (maxSpeed * speedMultiplier - current) * blend;
}

void CarControll::UpdateWheels() {
    for (const auto& ref : fwheels) {
        engine::WheelCollider* wheel = ref.get();
        if (!wheel) continue;
        wheel->motorTorque = NextTorque(wheel->motorTorque);
        // With turnSpeed 0.1 and a target of 50 the angle goes 0, 5, 9.5, and so on.
        wheel->steerAngle += (rotateAngle - wheel->steerAngle) * turnSpeed;
        if (engine::Transform* visual =
                wheel->transform().childCount() > 0 ? wheel->transform().GetChild(0) : nullptr)
            visual->SetLocalEulerAngles({0, wheel->steerAngle, 0});
    }
    for (const auto& ref : rwheels)
        if (engine::WheelCollider* wheel = ref.get()) wheel->motorTorque = NextTorque(wheel->motorTorque);
}

bool CarControll::SquadNear() const {
    const CameraTarget* centre = cameraTarget.get();
    // Without a marker or pivot the squad counts as away, which keeps the torque at 0.
    if (!centre || !roundCenter) return false;
    // On the final leg the marker rides on the car itself: the squad is then always with it.
    return engine::Vector3::Distance(centre->transform().position(), roundCenter->position()) <
           distanceToSurvivorsForMove;
}

void CarControll::NewTarget(CarTargetPoint& nextPoint, bool isLast) {
    targetPoint = &nextPoint.transform();
    if (!isLast) {
        nextPoint.SpawnZombies();
        return;
    }
    // This changes the setting itself, 100 to 200, so it may run only once per car.
    maxSpeed *= kFinalLegSpeedFactor;
    if (CameraTarget* centre = cameraTarget.get()) {
        // The marker places itself at the squad's average every frame; left enabled, it would pull
        // itself off the car again.
        centre->SetEnabled(false);
        if (GameManager* game = GameManager::instance) markerHome_ = &game->transform();
        centre->transform().SetParent(roundCenter.get(), false);
        // Zero local position puts the marker right on the pivot, so the distance in SquadNear
        // becomes 0.
        centre->transform().SetLocalPosition({});
    }
    if (GameManager* game = GameManager::instance) game->GoToFinishLine = true;
}

// --- stopping -------------------------------------------------------------------------------------

void CarControll::Stop() {
    rotateAngle = 0;
    UpdateWheels();
    canDrive = false;
    ReleaseCameraTarget();
    // With canDrive off, FixedUpdate no longer touches the wheels, so their torque is cleared by
    // this delayed call.
    Invoke(kStopTheCar, &CarControll::StopTheCar, kStopCoast);
}

// Expects canDrive to be off already, as both callers see to; otherwise the next tick would bring
// sound and torque back.
void CarControll::StopTheCar() {
    if (engine::AudioSource* sound = audioSource.get()) sound->Stop();
    for (const auto* wheels : {&fwheels, &rwheels})
        for (const auto& ref : *wheels)
            if (engine::WheelCollider* wheel = ref.get()) wheel->motorTorque = 0;
}

void CarControll::Halt() {
    // Never cleared again, so neither AddFuel nor the end of PrepareToGo can start the car from
    // here on.
    halted_ = true;
    StopCoroutine(kPrepareToGo);
    // The stopped coroutine can no longer reset this itself.
    preparing_ = false;
    canDrive = false;
    SetDriving(false);
    ReleaseCameraTarget();
    // After the finish it coasts out as usual; otherwise it stands at once.
    if (!IsInvoking(kStopTheCar)) StopTheCar();
}

// --- helpers --------------------------------------------------------------------------------------

void CarControll::ReleaseCameraTarget() {
    CameraTarget* centre = cameraTarget.get();
    // Acts only while the marker rides on the car, so a Halt after Stop does not release it twice.
    if (!centre || centre->transform().parent() != roundCenter.get()) return;
    // Parenting moves an object into its parent's scene: passing through an object of the main
    // scene takes the marker home before it stands alone again.
    if (engine::Transform* home = markerHome_.get()) centre->transform().SetParent(home, true);
    centre->transform().SetParent(nullptr, true);
}

void CarControll::SetDriving(bool driving) {
    // The kill zone's whole object is switched, but only the turret's component, so the gun's
    // object stays active while the car waits.
    if (ZombieDamageZone* zone = zombieDamageZone.get()) zone->gameObject().SetActive(driving);
    if (Turret* gun = turret.get()) gun->SetEnabled(driving);
}

void CarControll::SetFrameColor(engine::Color color) const {
    if (engine::Image* frame = imageFrame.get()) frame->color = color;
}

void CarControll::ShowCarArrow(bool show) const {
    if (CarPointer* pointer = CarPointer::instance) pointer->ShowArrow(show);
}
