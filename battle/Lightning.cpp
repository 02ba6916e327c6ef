/*
 * One coroutine walks a list of bolt segments, and each step damages a target, draws a segment to
 * it for a while and then looks for the next target nearby. DoIt must come first: it collects the
 * segments, seeds both ends and starts Chain. Chain then calls Strike, PlaceSegment and
 * PickNextEnd in that order for each hop. The two end references and their last seen positions are
 * shared by all of these, so the chain can go on after a target has disappeared.
 */
#include "battle/Lightning.h"

#include <algorithm>

#include "battle/ZombieHuman.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Time.h"

VEXLINGS_COMPONENT(Lightning);

namespace {
// Children lacking either end are not part of the chain, so DoIt neither hides nor counts them.
bool IsSegment(const engine::Transform& t) {
    return t.Find(Lightning::kSegmentStart) && t.Find(Lightning::kSegmentEnd);
}
}  // namespace

void Lightning::Fields(engine::FieldVisitor& v) {
    BaseBullet::Fields(v);
    v.Field("transferDistance", transferDistance);
    v.Field("boltLifetime", boltLifetime);
    v.Field("yPosition", yPosition);
}

void Lightning::DoIt(engine::Transform& firstTarget, engine::Transform& bulletSpawn) {
    lightningBolts.clear();
    alreadyDamaged.clear();
    for (engine::Transform* child : transform().children()) {
        if (!IsSegment(*child)) continue;
        // The number of segments caps the chain: a bolt with three of them strikes at most three
        // targets.
        lightningBolts.emplace_back(child->gameObject());
        child->gameObject().SetActive(false);
    }
    currentStartTransform = bulletSpawn;
    currentEndTransform = firstTarget;
    // Both positions are seeded here because Strike runs before the first PlaceSegment, and its
    // damage may already remove the target.
    lastStart_ = bulletSpawn.position();
    lastEnd_ = firstTarget.position();
    StartCoroutine(Chain());
}

engine::Routine Lightning::Chain() {
    for (std::size_t i = 0;; ++i) {
        if (i >= lightningBolts.size()) break;
        Strike(i);
        float timer = boltLifetime;
        // The segment is placed anew each frame so that it follows moving ends. With a lifetime of
        // 0.1 and frames of 0.03 seconds, the timer goes 0.07, 0.04, 0.01, -0.02, which makes four
        // frames.
        while (timer > 0) {
            PlaceSegment(i, i == 0);
            timer -= engine::Time::deltaTime();
            co_await engine::NextFrame{};
        }
        // The hop is over: the next one starts where this one ended.
        engine::GameObject* segment = lightningBolts[i].get();
        engine::Transform* end = currentEndTransform.get();
        // If the target is gone, the segment's own end point stands in for it as the start of the
        // next hop.
        if (!end && segment) end = segment->transform().Find(kSegmentEnd);
        currentStartTransform = end;
        // PickNextEnd searches around this position, so it has to be updated before the search.
        lastStart_ = EndPosition();
        if (segment) engine::Destroy(*segment);
        if (i + 1 >= lightningBolts.size()) break;
        engine::Transform* next = PickNextEnd();
        if (!next || next == currentStartTransform.get()) break;
        currentEndTransform = next;
        lastEnd_ = next->position();
    }
    // This is reached however the chain ends, even for a bolt that has no segments.
    engine::Destroy(gameObject(), boltLifetime);
}

void Lightning::Strike(std::size_t segment) {
    // A target that has gone takes no damage and is not recorded, but the segment is still shown.
    if (engine::Transform* end = currentEndTransform.get()) {
        engine::GameObject& target = end->gameObject();
        if (ZombieHuman* zombie = target.GetComponent<ZombieHuman>())
            zombie->TakeDamage(damage);
        else
            engine::Log::Info(kNoZombie + target.name);
        // The end is recorded even when it has no ZombieHuman, so the chain does not return to it.
        alreadyDamaged.emplace_back(*end);
    }
    if (engine::GameObject* bolt = lightningBolts[segment].get()) bolt->SetActive(true);
}

void Lightning::PlaceSegment(std::size_t segment, bool firstHop) {
    engine::GameObject* bolt = lightningBolts[segment].get();
    if (!bolt) return;
    engine::Vector3 from = StartPosition();
    // The first hop leaves from the real height of the muzzle and the others are drawn level. With
    // the muzzle at 1.6 and yPosition at 1, hop 0 runs from 1.6 down to 1, and later hops stay at
    // 1.
    if (!firstHop) from.y = yPosition;
    engine::Vector3 to = EndPosition();
    to.y = yPosition;
    if (engine::Transform* s = bolt->transform().Find(kSegmentStart)) s->SetPosition(from);
    if (engine::Transform* e = bolt->transform().Find(kSegmentEnd)) e->SetPosition(to);
}

engine::Transform* Lightning::PickNextEnd() const {
    std::vector<engine::Transform*> candidates;
    for (engine::Collider* c :
         engine::Physics::OverlapSphere(lastStart_, transferDistance, ZombieLayerMask())) {
        engine::Transform& t = c->transform();
        if (!WasStruck(t)) candidates.push_back(&t);
    }
    // The draw below needs at least one candidate; with three it picks index 0, 1 or 2.
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

bool Lightning::WasStruck(engine::Transform& t) const {
    const engine::Ref<engine::Transform> ref(t);
    return std::find(alreadyDamaged.begin(), alreadyDamaged.end(), ref) != alreadyDamaged.end();
}

engine::Vector3 Lightning::StartPosition() {
    // Reading also refreshes the stored position while the transform exists; afterwards the last
    // stored one is returned.
    if (const engine::Transform* t = currentStartTransform.get()) lastStart_ = t->position();
    return lastStart_;
}

engine::Vector3 Lightning::EndPosition() {
    if (const engine::Transform* t = currentEndTransform.get()) lastEnd_ = t->position();
    return lastEnd_;
}
