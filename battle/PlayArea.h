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
//
// CheckShove runs every physics tick, so it casts its ray only near walls: a fighter whose step
// lies in a ball of kClearRadius that no wall of the static scenery reaches (by the walls' bounds,
// taken again whenever the scenery changes) cannot have crossed one. Solids that are not static
// scenery (the arena's car) are left to Check, whose look from the last good place sees a wall
// crossed within kCheckPeriod.
#pragma once

#include <cstdint>

#include <optional>
#include <vector>

#include "engine/Math.h"

class PlayArea {
public:
    static constexpr float kSunk = 1.0f;          // this far below the last good place: through the floor
    static constexpr float kOnMesh = 1.0f;        // this near the mesh (across the ground) stands on it
    static constexpr float kOffMeshGrace = 2.0f;  // seconds a fighter may be off the mesh (a leap, a throw)
    static constexpr float kCheckPeriod = 0.5f;   // seconds between two looks at where it stands
    static constexpr float kArrives = 1.5f;       // a walk ending this near its anchor arrives
    static constexpr float kSearch = 250.0f;      // how far the way back onto the mesh is looked for
    static constexpr float kClearRadius = 2.0f;   // the ball looked round for walls, at knee height

    // Where the fighter at `position` has to be put now, if anywhere. `anchor`: a point the fighter
    // must be able to walk to, if any; `grace`: seconds it may spend off the mesh first.
    std::optional<engine::Vector3> Check(engine::Vector3 position, float now,
                                         std::optional<engine::Vector3> anchor, float grace);
    // Every physics tick, for fighters that can be shoved (survivors): where to put one that just
    // went through a wall or sank through the floor, if anywhere. Cheaper than Check: one ray, and
    // none at all away from scenery.
    std::optional<engine::Vector3> CheckShove(engine::Vector3 position, float now);

    bool hasGood() const { return hasGood_; }
    engine::Vector3 lastGood() const { return lastGood_; }

    // The nearest mesh point to `position` within kSearch, if the mesh has one.
    static std::optional<engine::Vector3> NearestOnMesh(engine::Vector3 position);

private:
    bool IsGood(engine::Vector3 position, std::optional<engine::Vector3> anchor,
                engine::Vector3& onMesh) const;
    std::optional<engine::Vector3> WayBack(engine::Vector3 position) const;
    // True when no wall can lie between the two places: both are in a ball found clear of walls.
    // Looks round `to` again when the last look has run out, the scenery changed or it cannot tell.
    bool ClearBetween(engine::Vector3 from, engine::Vector3 to, float now);
    // Whether any wall of the static scenery comes within `radius` of `centre`, by its bounds.
    bool WallWithin(engine::Vector3 centre, float radius);
    void TakeWalls(std::uint64_t scenery);

    engine::Vector3 lastGood_;
    bool hasGood_ = false;
    engine::Vector3 previous_;  // where CheckShove last saw the fighter inside
    bool hasPrevious_ = false;
    float nextCheck_ = -1;
    float offSince_ = -1;  // game time it was first found in a bad place; -1 while in a good one
    // The last look round for walls: its centre (knee height), whether it found none, the scenery
    // version it saw and when it runs out.
    engine::Vector3 lookedAt_;
    bool lookedClear_ = false;
    bool looked_ = false;
    std::uint64_t lookedScenery_ = 0;
    float lookUntil_ = -1;
    // Bounds of the static scenery's walls, as they stood at scenery version wallsScenery_.
    struct Bounds {
        engine::Vector3 min, max;
    };
    std::vector<Bounds> walls_;
    std::uint64_t wallsScenery_ = 0;
    bool hasWalls_ = false;
};
