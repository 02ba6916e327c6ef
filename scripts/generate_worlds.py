#!/usr/bin/env python3
"""Writes the world maps and the wave director's balance.

    scripts/generate_worlds.py      # rewrites content/scenes/World1..5.json, the scenery materials,
                                    # the boss arrival effect, and the wave director and boss
                                    # placement objects of content/scenes/MainScene.json

Every world shares one skeleton and has its own scenery:

- a ground of 150 x 150 on the ground layer (16) with walls round a walkable square of 110 x 110;
- the south part (z < 20) is open from level 1; a fence at z = 20 with a level gate in its middle
  closes the north part until level 3;
- the tutorial area in the south-west corner (world-0 markers: the tutorial start, its cage, its
  wave's entry point, and three entry points for the daily boss fight, which is fought there too);
- start points gated by level, each with its own idle entry points for the background fight; play
  entry points round the edges; cage, money box and coin markers on open ground;
- scenery on the default layer, static, so navigation bakes it and sight rays and leaps meet it.

The tutorial area, and so the daily boss's spot, lies at the same place in every world.

The wave director lives in the main scene; only its object (and the boss placement riding on the
squad centre) is replaced there, the rest of the main scene is left as it is.
"""
import json
import math
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
SCENES = CONTENT / "scenes"

HALF = 55.0           # walkable half-size
GROUND_LAYER = 16
TREE_LAYER = 2        # "Ignore Raycast": trees never block a shot
GATE_Z = 20.0
GATE_LEVEL = 3
MAX_LEVEL = 20        # the experience table's last level
WORLDS = 5

TUTORIAL_START = (-38.0, -38.0)
DAILY_BOSS_SPOT = (-38.0, -24.0)

# --- balance --------------------------------------------------------------------------------------

# Seconds between play groups, by player level (entry 0 unused): 0.2 s less per level up to 8, then
# faster, so a squad strong enough to empty the field between groups still meets a full one.
def spawn_delay(level):
    if level <= 8:
        return round(8.0 - 0.2 * (level - 1), 2)
    return round(6.4 - 0.355 * (level - 9), 2)


# Base power of the first wave, by player level: zombies of 10 power each.
def first_wave_power(level):
    return round(10 * 1.15 ** (level - 1), 1)


# Wave a match starts from: later worlds start further on, a stronger player a little further.
def start_wave(world, level):
    return 6 * (world - 1) + (level - 1) // 2


SCALE1 = 1.035  # budget of wave n: firstWavePower * 1.035^n + 0.5 n, times a draw in [1, 2]
SCALE2 = 0.5

# The zombie table: ranks with weights; each entry is (templates, minWave, readyInIdle, weight).
# Rank 0 must stay the plain zombies: the protester summons from it.
# The last two ranks are the long match's: no early match reaches their waves, and from them on
# jumpers and clowns (three times a plain zombie's health, up to twice its blow) fill most of the
# 40 places, so a squad that outlasts the ordinary waves still falls.
LATE_WAVE = 120
LATER_WAVE = 240
RANKS = [
    (60, [(["ZombieNormal"], 0, True, 70), (["ZombieNormalFat"], 2, True, 30)]),
    (25, [(["ZombieCop"], 3, True, 100)]),
    (15, [(["ZombieProtester"], 6, False, 40), (["ZombieJumper"], 8, True, 35),
          (["ZombieClown"], 10, False, 25)]),
    (150, [(["ZombieJumper"], LATE_WAVE, False, 50), (["ZombieClown"], LATE_WAVE, False, 50)]),
    (600, [(["ZombieJumper"], LATER_WAVE, False, 50), (["ZombieClown"], LATER_WAVE, False, 50)]),
]

# Bosses per world (the English names of the boss keys; templates are "Boss" + the name in camel
# case), their thresholds after the previous boss's death and their bounties.
BOSSES = [
    (["Angry Phil", "Master Antonio", "Sir Thomas", "Mad Customer"], [200, 450, 800, 1200], 500, 6000),
    (["Gunter Schulz", "Anime Vexling", "Little Tony", "Ben Hills"], [900, 1300, 1700, 2200], 1200, 16000),
    (["San Dimas", "Charles the Great", "Ray", "Miss Freeman"], [1600, 2100, 2600, 3200], 2500, 40000),
    (["Bloody Mary", "School Vexling", "Happy Butcher"], [2500, 3200, 4000], 5000, 90000),
    (["Neighbour", "Sister Scarrie"], [3500, 4500], 10000, 200000),
]
DAILY_BOSS_TEMPLATE = "DailyBoss"  # its object is named "Boss1"


def boss_threshold_bonus(level):
    return 25 * (level - 1)


def template_name(boss):
    return "Boss" + "".join(w[:1].upper() + w[1:] for w in boss.split())


# --- helpers --------------------------------------------------------------------------------------

def obj(name, position=None, components=None, children=None, **keys):
    out = {"name": name}
    out.update(keys)
    if position is not None:
        out["position"] = [round(v, 3) for v in position]
    if components:
        out["components"] = components
    if children:
        out["children"] = children
    return out


def marker(name, kind, x, z, world, level=1, **fields):
    comp = {"type": kind, "worldNumber": world, "openAtLevel": level}
    comp.update(fields)
    return {"name": name, "position": [x, 0, z], "components": [comp], "_xz": (x, z)}


class Box:
    def __init__(self, name, x, z, sx, sy, sz, material, tag="Obstacle"):
        self.name, self.x, self.z, self.sx, self.sy, self.sz = name, x, z, sx, sy, sz
        self.material, self.tag = material, tag

    def distance(self, px, pz):
        dx = max(abs(px - self.x) - self.sx / 2, 0)
        dz = max(abs(pz - self.z) - self.sz / 2, 0)
        return math.hypot(dx, dz)

    def overlaps(self, other, gap):
        return (abs(self.x - other.x) < (self.sx + other.sx) / 2 + gap and
                abs(self.z - other.z) < (self.sz + other.sz) / 2 + gap)

    def json(self):
        return obj(self.name, [self.x, self.sy / 2, self.z], tag=self.tag, static=True, components=[
            {"type": "BoxCollider", "size": [self.sx, self.sy, self.sz]},
            {"type": "MeshRenderer", "materials": [self.material]},
        ])


def tree(x, z, name="Tree"):
    return obj(name, [x, 0, z], layer=TREE_LAYER, components=[
        {"type": "SphereCollider", "isTrigger": True, "radius": 1.5, "center": [0, 1, 0]},
        {"type": "TreeFx"},
    ], children=[obj("Leaves", [0, 3, 0], components=[
        {"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 0.6, "startLifetime": 0.8}])])


# --- the skeleton shared by every world -----------------------------------------------------------

def skeleton(world):
    """Markers of world `world` and the fixed pieces (ground, walls, fence, gate)."""
    w = world
    starts = [
        # name, x, z, level, idle entry points
        ("Start Centre", 0, 0, 1, [(-15, 1), (17, 3), (4, -16)]),
        ("Start North", 0, 34, GATE_LEVEL, [(-16, 38), (16, 30), (0, 50)]),
        ("Start East", 34, -18, 5, [(48, -8), (22, -30), (46, -32)]),
        ("Start West", -34, 2, 8, [(-48, 10), (-22, 12), (-47, -10)]),
    ]
    markers, idle_refs = [], {}
    for name, x, z, level, idles in starts:
        ids = []
        for k, (ix, iz) in enumerate(idles):
            m = marker(f"{name} idle {k + 1}", "ZombiesSpawn", ix, iz, w, level, isIdleSpawn=True)
            m["id"] = f"idle-{name.split()[1].lower()}-{k + 1}"
            ids.append(m["id"])
            markers.append(m)
        idle_refs[name] = ids
    for name, x, z, level, _ in starts:
        m = marker(name, "StartPoint", x, z, w, level,
                   idleZombieSpawns=[{"object": i} for i in idle_refs[name]])
        markers.append(m)

    tx, tz = TUTORIAL_START
    markers += [
        # The first world-0 entry point brings the tutorial's wave, in sight of its start.
        marker("Tutorial wave entry", "ZombiesSpawn", tx, tz + 13, 0),
        # The daily boss fight is fought here too: its groups come from beyond 20 units.
        marker("Daily entry south-east", "ZombiesSpawn", tx + 24, tz - 8, 0),
        marker("Daily entry north", "ZombiesSpawn", tx - 6, tz + 25, 0),
        marker("Daily entry east", "ZombiesSpawn", tx + 22, tz + 14, 0),
        marker("Tutorial cage", "SurvivorSpawn", tx + 5, tz + 6, 0),
        marker("Start Tutorial", "StartPoint", tx, tz, 0),
    ]

    play_entries = [
        # south part, open from level 1
        (-50, -20, 1), (-50, 8, 1), (50, 10, 1), (50, -22, 1), (-20, -50, 1), (6, -50, 1),
        (30, -50, 1), (50, -50, 1), (-30, 14, 1), (30, 14, 1), (-4, -30, 1), (24, -4, 1),
        # north part, behind the gate
        (-48, 50, GATE_LEVEL), (-14, 50, GATE_LEVEL), (20, 50, GATE_LEVEL), (50, 44, GATE_LEVEL),
        (-40, 28, GATE_LEVEL), (40, 26, GATE_LEVEL),
    ]
    for k, (x, z, level) in enumerate(play_entries):
        markers.append(marker(f"Entry {k + 1}", "ZombiesSpawn", x, z, w, level))

    cages = [(24, 8, 1), (-22, -8, 1), (12, -32, 1), (-12, -24, 1), (40, -36, 1), (-42, -2, 1),
             (36, 4, 1), (-8, 12, 1), (30, -14, 1), (-30, -22, 1), (6, -44, 1),
             (-30, 40, GATE_LEVEL), (30, 40, GATE_LEVEL), (2, 46, GATE_LEVEL), (-14, 30, GATE_LEVEL)]
    for k, (x, z, level) in enumerate(cages):
        markers.append(marker(f"Cage {k + 1}", "SurvivorSpawn", x, z, w, level))

    coins = [(8, 6), (-6, -8), (14, 14), (-16, -2), (20, -20), (-20, -32), (34, -28), (-34, 8),
             (44, 0), (-44, -30), (0, -20), (10, -12), (-26, 6), (26, -6), (-10, -40), (18, -40),
             (42, -44), (-2, 16), (-40, 40, GATE_LEVEL), (-20, 44, GATE_LEVEL), (10, 28, GATE_LEVEL),
             (26, 48, GATE_LEVEL), (44, 34, GATE_LEVEL), (-6, 40, GATE_LEVEL)]
    for k, c in enumerate(coins):
        x, z = c[0], c[1]
        level = c[2] if len(c) > 2 else 1
        markers.append(marker(f"Coin {k + 1}", "MoneyCoinSpawn", x, z, w, level))

    fixed = [
        Box("Wall South", 0, -HALF - 1, 2 * HALF + 4, 3, 2, "Scenery-Boundary"),
        Box("Wall North", 0, HALF + 1, 2 * HALF + 4, 3, 2, "Scenery-Boundary"),
        Box("Wall West", -HALF - 1, 0, 2, 3, 2 * HALF + 4, "Scenery-Boundary"),
        Box("Wall East", HALF + 1, 0, 2, 3, 2 * HALF + 4, "Scenery-Boundary"),
        Box("Fence West", -(HALF + 7) / 2, GATE_Z, HALF - 7, 2, 1, "Scenery-Fence"),
        Box("Fence East", (HALF + 7) / 2, GATE_Z, HALF - 7, 2, 1, "Scenery-Fence"),
    ]
    return markers, fixed


def gate():
    """The level gate in the fence: static, so it closes the way until the level opens it."""
    return {
        "id": "gate", "name": "North Gate", "static": True, "position": [0, 1.5, GATE_Z],
        "components": [
            {"type": "BoxCollider", "size": [14, 3, 1]},
            {"type": "ClosedWall", "levelRequired": GATE_LEVEL, "rotateTextRuntime": True,
             "levelText": {"object": "gate/Sign/Text"}, "canvasRect": {"object": "gate/Sign"}},
        ],
        "children": [obj("Sign", [0, 2.5, -0.6], children=[obj("Text", components=[
            {"type": "TextMesh", "characterSize": 0.2}, {"type": "MeshRenderer"}])])],
    }


# --- the worlds' own scenery ----------------------------------------------------------------------

# name, material, size ranges (x, y, z), count
THEMES = {
    1: {"ground": "Ground-Grass", "props": [
            ("House", "Scenery-House", (7, 9), (4, 5), (6, 8), 14),
            ("Garage", "Scenery-Concrete", (5, 6), (3, 3), (5, 6), 5),
            ("Car", "Scenery-Car", (4, 4), (1.6, 1.6), (2, 2), 10),
            ("Hedge", "Scenery-Hedge", (6, 8), (1.2, 1.2), (1, 1), 8)],
        "trees": 16,
        "landmarks": [("House", 12, -6, 8, 4, 6, "Scenery-House"), ("Garage", -14, 8, 6, 3, 5, "Scenery-Concrete"),
                      ("Police Car", 18, -44, 5, 1.6, 2.2, "Scenery-Police"),
                      ("Ice Cream Van", -44, 13, 6, 2.6, 2.6, "Scenery-Van"),
                      ("Garden Shed", 36, 46, 4, 2.5, 4, "Scenery-Wood")],
        "boxes": [(18, -40.5, 1, "Search_for_a_hiding_place_near_a_police_car"),
                  (-44, 16.5, 1, "Search_for_a_hiding_place_near_the_van_with_ice_cream"),
                  (-24, -12, 1, "Search_for_a_hiding_place_in_the_suburbs"),
                  (36, 42.5, GATE_LEVEL, "Search_for_a_hiding_place_in_the_suburbs")]},
    2: {"ground": "Ground-Asphalt", "props": [
            ("Office Block", "Scenery-Office", (10, 14), (8, 12), (10, 14), 8),
            ("Bus", "Scenery-Bus", (10, 10), (3, 3), (2.6, 2.6), 4),
            ("Car", "Scenery-Car", (4, 4), (1.6, 1.6), (2, 2), 12),
            ("Kiosk", "Scenery-Kiosk", (3, 3), (2.5, 2.5), (3, 3), 6)],
        "trees": 6,
        "landmarks": [("Burger Stand", 26, -36, 5, 3, 4, "Scenery-Kiosk"),
                      ("Highway Barrier", -30, -44, 12, 1.2, 1, "Scenery-Concrete"),
                      ("Fuel Pumps", 38, 44, 6, 2.5, 3, "Scenery-Police"),
                      ("Ice Cream Van", -40, 4, 6, 2.6, 2.6, "Scenery-Van")],
        "boxes": [(26, -32.5, 1, "Search_for_a_hiding_place_near_the_burger"),
                  (-30, -41.5, 1, "Search_for_a_hiding_place_on_the_highway"),
                  (-40, 7.5, 1, "Search_for_a_hiding_place_near_the_van_with_ice_cream"),
                  (38, 47.5, GATE_LEVEL, "Search_for_a_hiding_place_at_a_gas_station")]},
    3: {"ground": "Ground-Sand", "props": [
            ("Container", "Scenery-Container", (6, 6), (2.6, 5.2), (2.5, 2.5), 16),
            ("Warehouse", "Scenery-Concrete", (14, 16), (6, 6), (9, 10), 4),
            ("Crate Stack", "Scenery-Wood", (2, 3), (2, 3), (2, 3), 8),
            ("Rock", "Scenery-Rock", (2, 4), (1.5, 2.5), (2, 4), 8)],
        "trees": 10,
        "landmarks": [("Boat", 30, -46, 8, 2, 3, "Scenery-Boat"),
                      ("Shore Rocks", -50, -32, 4, 2, 6, "Scenery-Rock"),
                      ("Old Bridge", 30, 36, 12, 1.5, 3, "Scenery-Wood"),
                      ("Beach Hut", -2, -46, 4, 2.5, 4, "Scenery-Wood")],
        "boxes": [(30, -42.5, 1, "Search_for_a_hiding_place_near_the_boat_on_the_shore"),
                  (-46.5, -34, 1, "Search_for_a_hiding_place_in_the_rocky_shore"),
                  (-2, -42.5, 1, "Search_for_a_hiding_place_under_a_palm_tree_on_the_beach"),
                  (30, 39.5, GATE_LEVEL, "Search_for_a_hiding_place_near_the_bridge")]},
    4: {"ground": "Ground-Field", "props": [
            ("Barn", "Scenery-Barn", (10, 12), (6, 6), (8, 9), 5),
            ("Hay Bale", "Scenery-Hay", (2, 2), (2, 2), (2, 2), 14),
            ("Silo", "Scenery-Concrete", (4, 4), (8, 8), (4, 4), 4),
            ("Tractor", "Scenery-Car", (3, 3), (2.5, 2.5), (2, 2), 5),
            ("Farm Fence", "Scenery-Fence", (6, 8), (1.2, 1.2), (0.5, 0.5), 8)],
        "trees": 14,
        "landmarks": [("Crop Duster", 28, -40, 8, 2, 6, "Scenery-Plane"),
                      ("Fuel Tank", -40, 14, 4, 3, 4, "Scenery-Police"),
                      ("Stone Bridge", -30, 44, 12, 1.5, 3, "Scenery-Rock")],
        "boxes": [(28, -35, 1, "Search_for_a_hiding_place_near_the_plane"),
                  (-40, 17.5, 1, "Search_for_a_hiding_place_at_a_gas_station"),
                  (-8, -14, 1, "Search_for_a_hiding_place_near_the_plane"),
                  (-30, 47.5, GATE_LEVEL, "Search_for_a_hiding_place_near_the_bridge")]},
    5: {"ground": "Ground-Concrete", "props": [
            ("Tent", "Scenery-Military", (6, 6), (3, 3), (4, 4), 10),
            ("Sandbags", "Scenery-Sand", (6, 6), (1.2, 1.2), (1, 1), 10),
            ("Truck", "Scenery-Military", (7, 7), (3, 3), (2.6, 2.6), 6),
            ("Watchtower", "Scenery-Wood", (3, 3), (6, 6), (3, 3), 4),
            ("Concrete Block", "Scenery-Concrete", (2, 2), (1.5, 1.5), (2, 2), 10)],
        "trees": 4,
        "landmarks": [("Command Post", 28, -40, 10, 4, 8, "Scenery-Military"),
                      ("Police Barricade", -42, 16, 6, 1.6, 2.2, "Scenery-Police"),
                      ("Highway Wreck", -28, -44, 8, 1.6, 3, "Scenery-Car")],
        "boxes": [(28, -34, 1, "Search_for_a_hiding_place_in_the_military_base"),
                  (-42, 12.5, 1, "Search_for_a_hiding_place_near_a_police_car"),
                  (-28, -41, 1, "Search_for_a_hiding_place_on_the_highway"),
                  (-36, 46, GATE_LEVEL, "Search_for_a_hiding_place_in_the_military_base")]},
}


def place_props(world, theme, markers, fixed):
    """Random scenery that keeps clear of markers, landmarks, the gate and the start squads."""
    rng = random.Random(1000 + world)
    placed = []
    keep_clear = [m["_xz"] for m in markers]
    for name, material, (x0, x1), (y0, y1), (z0, z1), count in theme["props"]:
        made, tries = 0, 0
        while made < count and tries < 4000:
            tries += 1
            sx, sy, sz = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(z0, z1)
            if rng.random() < 0.5 and sx != sz:
                sx, sz = sz, sx
            sx, sy, sz = round(sx, 1), round(sy, 1), round(sz, 1)
            x = round(rng.uniform(-HALF + sx / 2 + 2, HALF - sx / 2 - 2), 1)
            z = round(rng.uniform(-HALF + sz / 2 + 2, HALF - sz / 2 - 2), 1)
            box = Box(f"{name} {made + 1}", x, z, sx, sy, sz, material)
            if any(box.distance(px, pz) < 3.5 for px, pz in keep_clear):
                continue
            if any(box.overlaps(other, 3.0) for other in placed + fixed):
                continue
            if abs(z - GATE_Z) < sz / 2 + 4 and abs(x) < sx / 2 + 10:  # the way through the gate
                continue
            if math.hypot(x - TUTORIAL_START[0], z - TUTORIAL_START[1]) < 14:  # the tutorial walk
                continue
            if math.hypot(x - DAILY_BOSS_SPOT[0], z - DAILY_BOSS_SPOT[1]) < 6:
                continue
            placed.append(box)
            made += 1
    trees = []
    tries = 0
    while len(trees) < theme["trees"] and tries < 4000:
        tries += 1
        x, z = round(rng.uniform(-HALF + 3, HALF - 3), 1), round(rng.uniform(-HALF + 3, HALF - 3), 1)
        if any(b.distance(x, z) < 2.5 for b in placed + fixed):
            continue
        if any(math.hypot(x - px, z - pz) < 3 for px, pz in keep_clear + trees):
            continue
        trees.append((x, z))
    return placed, trees


def world_scene(world):
    theme = THEMES[world]
    markers, fixed = skeleton(world)
    for k, (x, z, level, text) in enumerate(theme["boxes"]):
        markers.append(marker(f"Money box {k + 1}", "MoneyBoxSpawn", x, z, world, level, helpText=text))
    landmarks = [Box(n, x, z, sx, sy, sz, mat) for n, x, z, sx, sy, sz, mat in theme["landmarks"]]
    for b in landmarks:
        assert not any(b.overlaps(f, 1.0) for f in fixed), (world, b.name)
    props, trees = place_props(world, theme, markers, fixed + landmarks)
    obstacles = fixed + landmarks + props

    # Every marker stands on open ground: clear of every obstacle and inside the walls.
    for m in markers:
        x, z = m["_xz"]
        assert abs(x) < HALF - 1 and abs(z) < HALF - 1, (world, m["name"])
        near = min(b.distance(x, z) for b in obstacles)
        assert near >= 1.5, (world, m["name"], near)

    ground = obj("Ground", [0, -0.5, 0], tag="Ground", layer=GROUND_LAYER, static=True, components=[
        {"type": "BoxCollider", "size": [150, 1, 150]},
        {"type": "MeshRenderer", "materials": [theme["ground"]]}])

    def group(name, kind):
        items = [dict((k, v) for k, v in m.items() if k != "_xz") for m in markers
                 if m["components"][0]["type"] == kind]
        return obj(name, children=items)

    scenery = [b.json() for b in obstacles] + [tree(x, z, f"Tree {k + 1}") for k, (x, z) in enumerate(trees)]
    scenery.append(gate())
    # Supplies that show up once the north part opens.
    scenery.append(obj("Supply Crates", [-6, 0.5, 26], static=True, components=[
        {"type": "HidingObject", "showOnLevel": GATE_LEVEL}, {"type": "BoxCollider", "size": [3, 1, 3]}]))

    objects = [
        ground,
        group("StartPoints", "StartPoint"),
        group("ZombieSpawns", "ZombiesSpawn"),
        group("SurvivorSpawns", "SurvivorSpawn"),
        group("MoneyBoxSpawns", "MoneyBoxSpawn"),
        group("MoneyCoinSpawns", "MoneyCoinSpawn"),
        obj("Scenery", children=scenery),
    ]
    return {"objects": objects}


# --- the main scene's wave director ---------------------------------------------------------------

def by_level(f):
    return [f(max(level, 1)) for level in range(MAX_LEVEL + 1)]


def waves_object():
    ranks = []
    for _, entries in RANKS:
        ranks.append({
            "zombies": [{"variants": [{"template": t} for t in templates], "minWave": min_wave,
                         "readyInIdle": idle} for templates, min_wave, idle, _ in entries],
            "chances": [weight for *_, weight in entries],
        })
    bosses = []
    for names, thresholds, reward, all_reward in BOSSES:
        bosses.append({
            "bosses": [{"bossTemplate": {"template": template_name(n)}, "pointsToGo": p,
                        "reward": reward + k * reward // 2} for k, (n, p) in enumerate(zip(names, thresholds))],
            "startPointsToGoByLevel": by_level(boss_threshold_bonus),
            "allBossesReward": all_reward,
        })
    fields = {
        "type": "WavesManager",
        "zombies": ranks,
        "chances": [weight for weight, _ in RANKS],
        "maxCountZombies": 40,
        "spawnDelayByLevel": by_level(spawn_delay),
        "firstWavePowerByLevel": by_level(first_wave_power),
        "startFromWaveNumberByWorld": [{"startFromWaveNumberByLevel": by_level(lambda l, w=w: start_wave(w, l))}
                                       for w in range(1, WORLDS + 1)],
        "firstWavePower": 10,
        "scale1": SCALE1,
        "scale2": SCALE2,
        "cameraTarget": {"object": "cameraTarget"},
        "staticSpawnDelay": 5,
        "bossesByWorld": bosses,
        "bossDelayMultiplier": 2,
        "dailyBosses": {"bosses": [{"bossTemplate": {"template": DAILY_BOSS_TEMPLATE}, "pointsToGo": 0,
                                    "reward": 0}],
                        "startPointsToGoByLevel": [0], "allBossesReward": 0},
        "dailyBossSpawnPoint": {"object": "dailyBossPoint"},
        "spawnSmooth": 0.1,
        "minDistance": 20,
    }
    return [
        {"id": "waves", "name": "WavesManager", "components": [fields]},
        {"id": "dailyBossPoint", "name": "DailyBossPoint", "position": [DAILY_BOSS_SPOT[0], 0, DAILY_BOSS_SPOT[1]]},
    ]


BOSS_PLACEMENT = {
    "name": "BossSpawnManager",
    "components": [{"type": "BossSpawnManager", "cam": {"object": "camera"},
                    "bossSpawnFxTemplate": {"template": "fx/BossSpawnFx"}}],
}


def patch_main_scene():
    path = SCENES / "MainScene.json"
    scene = json.loads(path.read_text())
    objects = [o for o in scene["objects"] if o.get("name") not in ("WavesManager", "DailyBossPoint")]
    # After the controller's containers, before the squad centre.
    at = next((i for i, o in enumerate(objects) if o.get("id") == "cameraTarget"), len(objects))
    objects[at:at] = waves_object()
    centre = next(o for o in objects if o.get("id") == "cameraTarget")
    children = [c for c in centre.get("children", []) if c.get("name") != "BossSpawnManager"]
    centre["children"] = children + [BOSS_PLACEMENT]
    scene["objects"] = objects
    write(path, scene)


MATERIALS = {"materials": [
    {"name": "Ground-Grass", "shader": "Unlit/Texture", "color": [0.42, 0.55, 0.3]},
    {"name": "Ground-Asphalt", "shader": "Unlit/Texture", "color": [0.35, 0.35, 0.37]},
    {"name": "Ground-Sand", "shader": "Unlit/Texture", "color": [0.8, 0.72, 0.52]},
    {"name": "Ground-Field", "shader": "Unlit/Texture", "color": [0.6, 0.55, 0.3]},
    {"name": "Ground-Concrete", "shader": "Unlit/Texture", "color": [0.55, 0.55, 0.52]},
    {"name": "Scenery-Boundary", "shader": "Unlit/Texture", "color": [0.3, 0.3, 0.3]},
    {"name": "Scenery-Fence", "shader": "Unlit/Texture", "color": [0.55, 0.45, 0.3]},
    {"name": "Scenery-House", "shader": "Unlit/Texture", "color": [0.85, 0.75, 0.6]},
    {"name": "Scenery-Concrete", "shader": "Unlit/Texture", "color": [0.65, 0.65, 0.62]},
    {"name": "Scenery-Car", "shader": "Unlit/Texture", "color": [0.7, 0.2, 0.2]},
    {"name": "Scenery-Police", "shader": "Unlit/Texture", "color": [0.2, 0.25, 0.6]},
    {"name": "Scenery-Van", "shader": "Unlit/Texture", "color": [0.95, 0.8, 0.85]},
    {"name": "Scenery-Hedge", "shader": "Unlit/Texture", "color": [0.2, 0.45, 0.2]},
    {"name": "Scenery-Wood", "shader": "Unlit/Texture", "color": [0.5, 0.35, 0.2]},
    {"name": "Scenery-Office", "shader": "Unlit/Texture", "color": [0.5, 0.6, 0.7]},
    {"name": "Scenery-Bus", "shader": "Unlit/Texture", "color": [0.95, 0.75, 0.1]},
    {"name": "Scenery-Kiosk", "shader": "Unlit/Texture", "color": [0.9, 0.5, 0.2]},
    {"name": "Scenery-Container", "shader": "Unlit/Texture", "color": [0.7, 0.3, 0.2]},
    {"name": "Scenery-Rock", "shader": "Unlit/Texture", "color": [0.45, 0.42, 0.4]},
    {"name": "Scenery-Boat", "shader": "Unlit/Texture", "color": [0.9, 0.9, 0.95]},
    {"name": "Scenery-Barn", "shader": "Unlit/Texture", "color": [0.6, 0.15, 0.1]},
    {"name": "Scenery-Hay", "shader": "Unlit/Texture", "color": [0.85, 0.75, 0.35]},
    {"name": "Scenery-Plane", "shader": "Unlit/Texture", "color": [0.85, 0.85, 0.8]},
    {"name": "Scenery-Military", "shader": "Unlit/Texture", "color": [0.35, 0.4, 0.25]},
    {"name": "Scenery-Sand", "shader": "Unlit/Texture", "color": [0.7, 0.62, 0.45]},
]}

BOSS_SPAWN_FX = {
    "name": "BossSpawnFx",
    "position": [0, 0.1, 0],
    "components": [{"type": "ParticleSystem", "duration": 3, "loop": False, "playOnAwake": True,
                    "startLifetime": 1.5}],
}


def write(path, data):
    path.write_text(json.dumps(data, indent=2, ensure_ascii=False) + "\n")


def main():
    for world in range(1, WORLDS + 1):
        write(SCENES / f"World{world}.json", world_scene(world))
    write(CONTENT / "materials" / "worlds.json", MATERIALS)
    write(CONTENT / "templates" / "fx" / "BossSpawnFx.json", BOSS_SPAWN_FX)
    patch_main_scene()


if __name__ == "__main__":
    main()
