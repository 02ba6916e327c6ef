// How shooters (survivors and the car's turret) find a zombie in sight. A sight ray runs from the
// shooter's eye towards a point, horizontally apart from a fixed rise per unit of the whole ray
// (survivors aim with a rise of 1, the turret with 0), over `length` units against the shooter's mask;
// it sees a zombie when the first thing it hits is tagged "Zombie" or "ZombieBoss".
//
// A shooter without a target searches every frame, and nearly always finds nothing in reach. The
// ZombieCensus lets such a search skip the physics: every zombie is on it from its Awake to its
// OnDestroy (the whole time its colliders can be in the physics world), with how far its colliders
// reach from its place; when none of them can reach into the sphere, the physics would find none.
#pragma once

#include <cstdint>

#include <optional>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/System.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
class ZombieHuman;

struct SightRay {
    engine::Vector3 eye;  // where rays start
    float rise = 0;       // vertical component of the ray's direction
    float length = 10;    // reach of the ray
    int mask = 0;         // what the ray can hit

    // The zombie object the ray towards `target` hits first, or nullptr.
    engine::Transform* ZombieTowards(engine::Vector3 target) const;
    // Looks at every collider on the "Zombie" layer within `radius` of `centre`: each ray's zombie is
    // a candidate, and the target is the candidate strictly nearest to `centre` (the first on ties).
    // Usually one ray settles it (see the .cpp); the answer is always the one of a ray per collider.
    engine::Transform* NearestZombie(engine::Vector3 centre, float radius) const;
    // True when the census shows that NearestZombie would find nothing there, so a search can end
    // without asking the physics (or even placing its eye).
    static bool NoneWithin(engine::Vector3 centre, float radius);
    // True when no point of a ray is farther than `radius` from `centre`.
    bool StaysWithin(engine::Vector3 centre, float radius) const;

private:
    // A zombie collider a ray might see: its place, how far its shape reaches from there (slack
    // included), and its distance to the search's centre.
    struct Bound {
        engine::Vector3 at;
        float reach;
        float distance;
    };
    // The search once the nearest collider's own ray (already cast) has not settled it.
    engine::Transform* EveryRay(engine::Vector3 centre, float radius, std::size_t nearest,
                                engine::Transform* nearestSeen,
                                std::span<engine::Collider* const> zombies) const;
    // The least distance to `centre` at which the ray towards `target` may see a zombie, or none:
    // the nearest bound it passes through, or `beyond` once it leaves the ball of `radius`.
    std::optional<float> NearestSeeable(engine::Vector3 target, engine::Vector3 centre, float radius,
                                        float beyond, std::span<const Bound> seeable) const;
};

// How far the collider's shape reaches from its place; none when it makes no shape.
std::optional<float> ColliderReach(const engine::Collider& collider);

// The zombies of the current World, for the sight search (see above). Zombies join and leave
// themselves; the search asks MayReach.
class ZombieCensus : public engine::System {
public:
    // Added to every collider's own bound: more than the rounding of any distance here.
    static constexpr float kSlack = 0.25f;

    // The census of the current World, made on first use; nullptr without a World.
    static ZombieCensus* Get();

    void Join(ZombieHuman& zombie);
    void Leave(ZombieHuman& zombie);
    // False only when no collider of a zombie on the census comes within `radius` of `centre`.
    // Zombies stand still between two physics syncs as queries see them (nothing moves a zombie
    // in the Update pass), so the places are read once a frame, like the physics' own.
    bool MayReach(engine::Vector3 centre, float radius);
    // The farthest a collider a ray can see (one tagged as a zombie) reaches from its own place,
    // slack included, over the zombies on the census.
    float LargestReach();

    std::size_t size() const { return members_.size(); }

private:
    struct Member {
        ZombieHuman* zombie;  // valid while on the census: it leaves in its OnDestroy
        float reach;          // how far from its place its colliders reach, slack included
        float seenReach;      // how far its zombie-tagged colliders reach from their own places
    };
    struct Seen {
        engine::Vector3 at;
        float reach;
    };
    // How far the colliders of the zombie's object and its children reach from its place.
    static float ReachOf(const ZombieHuman& zombie);
    static float SeenReachOf(const ZombieHuman& zombie);
    void Look();

    std::vector<Member> members_;
    std::uint64_t version_ = 0;  // changes with every join and leave
    // The places as last read: in which frame, at which version.
    std::vector<Seen> seen_;
    float largestReach_ = 0;  // of seenReach
    int seenFrame_ = -1;
    std::uint64_t seenVersion_ = 0;
};
