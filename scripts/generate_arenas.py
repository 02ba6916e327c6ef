#!/usr/bin/env python3
"""Writes the arena maps and the car: content/scenes/Arena1.json, Arena2.json and
content/templates/arena/Car.json.

    scripts/generate_arenas.py

Each arena is a walled square with its car at the start of a route of stops (CarTargetPoint), one
or more branches, and a finish. Entry points stand about 25 units off the route, so that the stop
being driven to has one beyond 20 units of the squad; three canister sets of four canisters each
lie out in the field with sleeping guards and one or two entry points nearby for more. The checks
at the end keep every marker on open ground and the route clear of scenery.
"""
import json
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from generate_worlds import Box, obj, tree, GROUND_LAYER  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
HALF = 50.0
CAR_TEMPLATE = "arena/Car"


# --- the car --------------------------------------------------------------------------------------

def wheel(name, x, z, wid):
    return obj(name, [x, 0.6, z], id=wid, components=[
        {"type": "WheelCollider", "radius": 0.45, "suspensionDistance": 0.3, "groundMask": 1 << GROUND_LAYER,
         "forwardFriction": {"stiffness": 1.0}, "sidewaysFriction": {"stiffness": 1.2}},
    ], children=[obj("Visual", components=[{"type": "MeshRenderer", "materials": ["Scenery-Car"]}])])


def muzzle(name, x, mid):
    return obj(name, [x, 0.3, 1.0], id=mid, rotation={"euler": [0, -90, 0]}, components=[
        {"type": "ParticleSystem", "duration": 0.05, "loop": False, "playOnAwake": False, "startLifetime": 0.1}])


CAR = {
    "name": "Car", "tag": "Car",
    "components": [
        # Mass 1500: speedMultiplier 1.5, torque target 150 per wheel (300 on the final leg); the
        # drag holds the car to about walking pace with the squad beside it.
        {"type": "Rigidbody", "mass": 1500, "drag": 0.9, "angularDrag": 4},
        {"type": "BoxCollider", "size": [2.2, 1.4, 4.4], "center": [0, 1.0, 0]},
        {"type": "SphereCollider", "isTrigger": True, "radius": 3.5, "center": [0, 1, 0]},
        {"type": "AudioSource", "clip": "car_engine_loop", "loop": True, "playOnAwake": False},
        {"type": "CarControll",
         "fwheels": [{"object": "wheel-fl"}, {"object": "wheel-fr"}],
         "rwheels": [{"object": "wheel-rl"}, {"object": "wheel-rr"}],
         "roundCenter": {"object": "centre"},
         "refuelingFx": {"object": "refuel"},
         "zombieDamageZone": {"object": "killzone"},
         "turret": {"object": "turret"},
         "fuelCapacity": 3, "maxSpeed": 100, "acceleration": 10, "maxSteerAngle": 50, "turnSpeed": 0.1,
         "distanceToSurvivorsForMove": 10,
         "animatorFillCircle": {"object": "circle"},
         "imageFrame": {"object": "circle/Frame"}, "imageFill": {"object": "circle/Fill"}},
    ],
    "children": [
        wheel("Wheel FL", -1.0, 1.5, "wheel-fl"), wheel("Wheel FR", 1.0, 1.5, "wheel-fr"),
        wheel("Wheel RL", -1.0, -1.5, "wheel-rl"), wheel("Wheel RR", 1.0, -1.5, "wheel-rr"),
        obj("Centre", [0, 0, 0], id="centre"),
        obj("Body", [0, 1.0, 0], components=[{"type": "MeshRenderer", "materials": ["Scenery-Military"]}]),
        obj("RefuelFx", [0, 1.5, 0], id="refuel", components=[
            {"type": "ParticleSystem", "duration": 1, "loop": False, "playOnAwake": False, "startLifetime": 1}]),
        obj("KillZone", [0, 0.9, 2.7], id="killzone", components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.6, 1.6, 1.2]},
            {"type": "ZombieDamageZone"}]),
        obj("Turret", [0, 1.9, -0.4], id="turret", components=[
            {"type": "Turret", "bulletsSpawns": [{"object": "muzzle-l"}, {"object": "muzzle-r"}],
             "bulletTemplate": {"template": "projectiles/Bullet"}, "aimDistance": 12, "spread": 4,
             "maskAimSurvivors": ["Default", "Zombie"], "shootDelay": 0.25, "shotSounds": ["shot_rifle"]},
            {"type": "MeshRenderer", "materials": ["Scenery-Concrete"]}],
            children=[muzzle("Muzzle L", -0.25, "muzzle-l"), muzzle("Muzzle R", 0.25, "muzzle-r")]),
        obj("FuelCircle", [0, 3.5, 0], id="circle", components=[
            {"type": "Animator", "controller": ""}],
            children=[obj("Frame", components=[{"type": "Image"}]),
                      obj("Fill", components=[{"type": "Image", "fillAmount": 0}])]),
    ],
}


# --- the maps -------------------------------------------------------------------------------------

ARENAS = {
    1: {
        "ground": "Ground-Asphalt",
        "start": (7, -40), "car": (0, -38), "car_yaw": 0,
        # stop name: (x, z, next stops)
        "route": {
            "Stop 1": (0, -18, ["Stop 2 West", "Stop 2 East"]),
            "Stop 2 West": (-14, 2, ["Stop 3"]),
            "Stop 2 East": (14, 2, ["Stop 3"]),
            "Stop 3": (0, 22, ["Finish"]),
            "Finish": (0, 36, []),
        },
        "first": "Stop 1",
        "entries": {
            "Stop 1": [(-26, -20), (26, -16), (0, -44)],
            "Stop 2 West": [(-40, 6), (-20, 26), (-36, -14)],
            "Stop 2 East": [(40, 6), (20, 26), (36, -14)],
            "Stop 3": [(-28, 26), (28, 24), (0, 46)],
            "Finish": [(-24, 44), (24, 44), (0, 14)],
        },
        "canister_sets": [
            [(-30, -34), (30, -30), (-22, -6), (22, -8)],
            [(-40, -40), (38, -42), (-32, 14), (34, 12)],
            [(-12, -30), (16, -26), (-40, -22), (42, -20)],
        ],
        "props": [("Wreck 1", 8, -30, 4, 1.6, 2, "Scenery-Car"), ("Wreck 2", 0, 0, 2, 1.6, 4, "Scenery-Car"),
                  ("Barricade West", -30, 0, 1, 1.2, 8, "Scenery-Concrete"),
                  ("Barricade East", 30, 0, 1, 1.2, 8, "Scenery-Concrete"),
                  ("Kiosk", -20, 34, 4, 3, 4, "Scenery-Kiosk"), ("Bus", 22, 36, 3, 3, 9, "Scenery-Bus")],
        "trees": [(-44, 30), (44, 30), (-44, -8), (44, -30), (10, -46), (-10, 46)],
    },
    2: {
        "ground": "Ground-Sand",
        "start": (-34, -44), "car": (-38, -40), "car_yaw": 0,
        "route": {
            "Stop 1": (-38, -18, ["Stop 2"]),
            "Stop 2": (-24, 2, ["Stop 3 North", "Stop 3 South"]),
            "Stop 3 North": (2, 14, ["Stop 4"]),
            "Stop 3 South": (2, -8, ["Stop 4"]),
            "Stop 4": (24, 6, ["Finish"]),
            "Finish": (38, 30, []),
        },
        "first": "Stop 1",
        "entries": {
            "Stop 1": [(-44, 2), (-16, -24), (-30, -46)],
            "Stop 2": [(-44, 20), (-2, 0), (-24, -26)],
            "Stop 3 North": [(2, 40), (-20, 24), (26, 24)],
            "Stop 3 South": [(2, -34), (-18, -12), (26, -14)],
            "Stop 4": [(44, -10), (24, 32), (0, 20)],
            "Finish": [(44, 46), (16, 38), (44, 6)],
        },
        "canister_sets": [
            [(-14, -40), (-44, -28), (-12, -16), (-30, 12)],
            [(0, -44), (-44, -10), (-4, -26), (-40, 26)],
            [(16, -36), (-20, -34), (-44, 40), (12, -22)],
        ],
        "props": [("Container 1", -24, -34, 3, 2.6, 8, "Scenery-Container"),
                  ("Container 2", 24, -46, 8, 2.6, 3, "Scenery-Container"),
                  ("Rock 1", 30, -30, 6, 3, 6, "Scenery-Rock"), ("Rock 2", -6, 32, 5, 3, 5, "Scenery-Rock"),
                  ("Barn", 30, 44, 8, 4, 6, "Scenery-Barn")],
        "trees": [(-46, -46), (46, -46), (46, 20), (-46, 46), (12, 46)],
    },
}


def spawn(name, x, z, sid=None, **fields):
    comp = {"type": "ZombiesSpawn", "worldNumber": 1, "openAtLevel": 1}
    comp.update(fields)
    out = {"name": name, "position": [x, 0, z], "components": [comp]}
    if sid:
        out["id"] = sid
    return out


def slug(name):
    return name.lower().replace(" ", "-")


def nearest(points, x, z, count):
    return sorted(points, key=lambda p: math.hypot(p[1] - x, p[2] - z))[:count]


def arena_scene(number):
    a = ARENAS[number]
    obstacles = [Box("Wall South", 0, -HALF - 1, 2 * HALF + 4, 3, 2, "Scenery-Boundary"),
                 Box("Wall North", 0, HALF + 1, 2 * HALF + 4, 3, 2, "Scenery-Boundary"),
                 Box("Wall West", -HALF - 1, 0, 2, 3, 2 * HALF + 4, "Scenery-Boundary"),
                 Box("Wall East", HALF + 1, 0, 2, 3, 2 * HALF + 4, "Scenery-Boundary")]
    obstacles += [Box(n, x, z, sx, sy, sz, m) for n, x, z, sx, sy, sz, m in a["props"]]

    # Entry points by stop; every entry point is also one the arena spawner may use.
    entries, entry_points = [], []
    for stop, points in a["entries"].items():
        for k, (x, z) in enumerate(points):
            sid = f"entry-{slug(stop)}-{k + 1}"
            entries.append(spawn(f"{stop} entry {k + 1}", x, z, sid))
            entry_points.append((sid, x, z))

    stops = []
    for name, (x, z, nxt) in a["route"].items():
        stops.append(obj(name, [x, 0, z], id=f"stop-{slug(name)}", components=[
            {"type": "SphereCollider", "isTrigger": True, "radius": 5, "center": [0, 1, 0]},
            {"type": "CarTargetPoint", "nextPoints": [{"object": f"stop-{slug(n)}"} for n in nxt],
             "zombiesSpawns": [{"object": f"entry-{slug(name)}-{k + 1}"} for k in range(len(a["entries"][name]))],
             "spawnDelay": 0.5, "minDistance": 20}]))

    sets, canisters = [], []
    for s, points in enumerate(a["canister_sets"]):
        ids = []
        for k, (x, z) in enumerate(points):
            cid = f"canister-{s + 1}-{k + 1}"
            ids.append(cid)
            near = nearest(entry_points, x, z, 2)
            canisters.append({
                "id": cid, "name": f"Canister {s + 1}.{k + 1}", "active": False, "position": [x, 0, z],
                "components": [
                    {"type": "SphereCollider", "isTrigger": True, "radius": 1.2, "center": [0, 0.6, 0]},
                    {"type": "FuelCanister", "worldNumber": 1, "openAtLevel": 1,
                     "zombiesSpawns": [{"object": n[0]} for n in near], "countSpawnsAtStart": 1,
                     "onCanisterPowerMultiplier": 0.6, "otherSpawnsPowerMultiplier": 0.5,
                     "getFuelClip": "canister_pickup", "pickUpFx": {"object": f"{cid}/PickUpFx"}}],
                "children": [obj("Body", [0, 0.4, 0], components=[{"type": "MeshRenderer", "materials": ["Scenery-Police"]}]),
                             obj("PickUpFx", [0, 0.5, 0], components=[
                                 {"type": "ParticleSystem", "duration": 0.5, "loop": False, "playOnAwake": False,
                                  "startLifetime": 0.6}])]})
        sets.append({"fuelCanisters": [{"object": i} for i in ids]})

    # Checks: markers on open ground inside the walls, the route clear of scenery.
    markers = [(e["name"], *e["position"][::2]) for e in entries] + \
              [(c["name"], *c["position"][::2]) for c in canisters] + \
              [("start", *a["start"]), ("car", *a["car"])]
    for name, x, z in markers:
        assert abs(x) < HALF - 1 and abs(z) < HALF - 1, (number, name)
        assert min(b.distance(x, z) for b in obstacles) >= 1.5, (number, name)
    legs = [(a["car"], a["route"][a["first"]][:2])]
    for name, (x, z, nxt) in a["route"].items():
        legs += [((x, z), a["route"][n][:2]) for n in nxt]
    for (x0, z0), (x1, z1) in legs:
        for t in range(0, 21):
            px, pz = x0 + (x1 - x0) * t / 20, z0 + (z1 - z0) * t / 20
            assert min(b.distance(px, pz) for b in obstacles) >= 3.0, (number, (x0, z0), (x1, z1))

    cx, cz = a["car"]
    car = {"template": CAR_TEMPLATE, "position": [cx, 0, cz], "rotation": {"euler": [0, a["car_yaw"], 0]},
           "components": [{"type": "CarControll", "targetPoint": {"object": f"stop-{slug(a['first'])}"}}]}
    ground = obj("Ground", [0, -0.5, 0], tag="Ground", layer=GROUND_LAYER, static=True, components=[
        {"type": "BoxCollider", "size": [130, 1, 130]},
        {"type": "MeshRenderer", "materials": [a["ground"]]}])
    sx, sz = a["start"]
    objects = [
        ground,
        obj("StartPoints", children=[{"name": "Arena start", "position": [sx, 0, sz],
                                      "components": [{"type": "StartPoint", "worldNumber": 1, "openAtLevel": 1}]}]),
        obj("ArenaWavesManager", components=[{"type": "ArenaWavesManager", "minDistance": 20, "spawnDelay": 1,
                                              "spawnsPowerMultiplier": 1, "timeBeforeStart": 60}]),
        car,
        obj("Route", children=stops),
        obj("ZombieSpawns", children=entries),
        obj("Canisters", components=[{"type": "CanistersManager", "canisterSets": sets}], children=canisters),
        obj("Scenery", children=[b.json() for b in obstacles] +
            [tree(x, z, f"Tree {k + 1}") for k, (x, z) in enumerate(a["trees"])]),
    ]
    return {"objects": objects}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=2, ensure_ascii=False) + "\n")


def main():
    write(CONTENT / "templates" / "arena" / "Car.json", CAR)
    for number in ARENAS:
        write(CONTENT / "scenes" / f"Arena{number}.json", arena_scene(number))


if __name__ == "__main__":
    main()
