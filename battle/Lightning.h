// Lightning: the chain bolt of the medic and of the lightning turret. It neither flies nor hits by
// contact: DoIt strikes the first target at once, then the bolt hops to a random zombie within
// `transferDistance` of the last one struck that it has not struck yet, one hop per bolt segment,
// each dealing the full `damage`. The chain ends early when no such zombie is left.
//
// Bolt segments are the bolt's direct children that have a "Start" and an "End" child: the two ends
// of the drawn segment. Segment i is shown for `boltLifetime` seconds while hop i lasts, then
// removed; the bolt object goes `boltLifetime` after its last hop.
#pragma once

#include <string_view>
#include <vector>

#include "battle/BaseBullet.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

class Lightning : public BaseBullet {
public:
    static constexpr const char* kNoZombie = "Can't get ZombieHuman from object named - ";
    static constexpr std::string_view kSegmentStart = "Start";
    static constexpr std::string_view kSegmentEnd = "End";

    // --- settings (template) ---
    float transferDistance = 2.5f;  // reach of a hop from the last zombie struck
    float boltLifetime = 0.1f;      // seconds each segment is shown
    float yPosition = 1;            // height of the drawn hops after the first

    // --- chain state ---
    std::vector<engine::Ref<engine::GameObject>> lightningBolts;  // segments, one per hop
    engine::Ref<engine::Transform> currentStartTransform;
    engine::Ref<engine::Transform> currentEndTransform;
    std::vector<engine::Ref<engine::Transform>> alreadyDamaged;  // every end struck so far

    void Fields(engine::FieldVisitor& v) override;
    void SetUp() override {}                                     // a bolt does not fly
    void OnCollisionEnter(const engine::Collision&) override {}  // nor hit by contact

    // Starts the chain from `bulletSpawn` (the muzzle) at `firstTarget`; the first strike is immediate.
    void DoIt(engine::Transform& firstTarget, engine::Transform& bulletSpawn);

private:
    engine::Routine Chain();
    void Strike(std::size_t segment);
    void PlaceSegment(std::size_t segment, bool firstHop);
    engine::Transform* PickNextEnd() const;
    bool WasStruck(engine::Transform& t) const;
    engine::Vector3 StartPosition();
    engine::Vector3 EndPosition();

    // Last seen positions of the ends: a struck zombie dies and goes while its hop is still drawn.
    engine::Vector3 lastStart_;
    engine::Vector3 lastEnd_;
};
