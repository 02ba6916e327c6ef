// PlayArea: keeps a fighter where the fight is. Zombies crowd and shove survivors, leaps and throws
// put zombies down by hand; now and then that leaves a fighter inside scenery, behind a wall, on a
// piece of floor nobody can walk to, or sunk through the ground slab: out of reach and out of sight,
// where it would hold its match open (a survivor) or its place under the live-zombie cap (a zombie)
// for good. A fighter asks Check from its physics tick; when it answers with a place, the fighter
// is put there.
//
// A place counts as good when it is on the navigation mesh, no wall lies between it and the last
// good place, and (when an anchor is given: the squad's start marker) the walk from it to the anchor
// arrives. A fighter that stops being in a good place goes back to the last one, or, before it ever
// had one, to the nearest mesh point; one that sinks below the floor or crosses a wall goes back at
// once. Zombies give their flights kOffMeshGrace before they count as off the mesh.
#pragma once

#include <optional>

#include "engine/Math.h"

class PlayArea {
public:
    static constexpr float kSunk = 1.0f;          // this far below the last good place: through the floor
    static constexpr float kOnMesh = 1.0f;        // this near the mesh (across the ground) stands on it
    static constexpr float kOffMeshGrace = 2.0f;  // seconds a fighter may be off the mesh (a leap, a throw)
    static constexpr float kCheckPeriod = 0.5f;   // seconds between two looks at where it stands
    static constexpr float kArrives = 1.5f;       // a walk ending this near its anchor arrives
    static constexpr float kSearch = 250.0f;      // how far the way back onto the mesh is looked for

    // Where the fighter at `position` has to be put now, if anywhere. `anchor`: a point the fighter
    // must be able to walk to, if any; `grace`: seconds it may spend off the mesh first.
    std::optional<engine::Vector3> Check(engine::Vector3 position, float now,
                                         std::optional<engine::Vector3> anchor, float grace);
    // Every physics tick, for fighters that can be shoved (survivors): where to put one that just
    // went through a wall or sank through the floor, if anywhere. Cheaper than Check: one ray.
    std::optional<engine::Vector3> CheckShove(engine::Vector3 position);

    bool hasGood() const { return hasGood_; }
    engine::Vector3 lastGood() const { return lastGood_; }

    // The nearest mesh point to `position` within kSearch, if the mesh has one.
    static std::optional<engine::Vector3> NearestOnMesh(engine::Vector3 position);

private:
    bool IsGood(engine::Vector3 position, std::optional<engine::Vector3> anchor,
                engine::Vector3& onMesh) const;
    std::optional<engine::Vector3> WayBack(engine::Vector3 position) const;

    engine::Vector3 lastGood_;
    bool hasGood_ = false;
    engine::Vector3 previous_;  // where CheckShove last saw the fighter inside
    bool hasPrevious_ = false;
    float nextCheck_ = -1;
    float offSince_ = -1;  // game time it was first found in a bad place; -1 while in a good one
};
