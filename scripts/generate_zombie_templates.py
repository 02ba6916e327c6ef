#!/usr/bin/env python3
"""Writes the zombie templates, the zombie effect templates and the zombie animator controller.

Every zombie kind shares one build: a kinematic capsule on the "Zombie" layer walking on a
navigation agent, a body with the model (animator, mesh) and a health bar over the head. What
differs per kind is in the tables below. Health, blow damage and power of the templates listed in
the zombie table (tables/zombieTemplateData.json) are written onto them at start-up; the values
here are what a template carries without the table (bosses of later worlds).

Run from the repository root: scripts/generate_zombie_templates.py
"""
import json
import os

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ZombieType and ZombieSize numbers.
NORMAL, COP, FLAG, BARBELL, CLOWN, BOSS, DAILYBOSS = range(7)
SMALL, MIDDLE, BIG = range(3)

ROARS = ["zombie_roar_1", "zombie_roar_2", "zombie_roar_3"]

# name, class, kind, size, scale, agent speed, material, extra component fields
ORDINARY = [
    ("ZombieNormal", "ZombieHuman", NORMAL, MIDDLE, 1.0, 2.2, "Zombie-Skin", {}),
    ("ZombieNormalFat", "ZombieHuman", NORMAL, BIG, 1.35, 1.6, "Zombie-Skin", {"damageDelay": 0.8}),
    ("ZombieCop", "ZombieHuman", COP, MIDDLE, 1.05, 2.6, "Zombie-Cop", {}),
    ("ZombieProtester", "ProtestingZombie", FLAG, MIDDLE, 1.0, 2.0, "Zombie-Rare",
     # Three summons every six seconds: the default 1.5 s would flood the field.
     {"spawnDistance": 5, "spawnDelay": 6, "waitTime": 1, "spawnCount": 3}),
    ("ZombieJumper", "JumpingZombie", BARBELL, SMALL, 0.9, 2.8, "Zombie-Skin",
     {"jumpDelay": 3, "jumpDistance": 10, "maskJumpZombie": ["Default"]}),
    ("ZombieClown", "ClownZombie", CLOWN, MIDDLE, 1.0, 2.3, "Zombie-Rare",
     {"throwDelay": 3, "throwDistance": 10, "maskThrowZombie": ["Default"]}),
]

# Bosses by world, with the English text of their name (the language files' boss keys). Bosses of
# later worlds are tougher; the table only lists those of world 1 and the daily boss.
BOSS_WORLDS = [
    ["Angry Phil", "Master Antonio", "Sir Thomas", "Mad Customer"],
    ["Gunter Schulz", "Anime Vexling", "Little Tony", "Ben Hills"],
    ["San Dimas", "Charles the Great", "Ray", "Miss Freeman"],
    ["Bloody Mary", "School Vexling", "Happy Butcher"],
    ["Neighbour", "Sister Scarrie"],
]
BOSS_HEALTH, BOSS_DAMAGE = 26500, 60
# The daily boss: the wave director takes the boss whose template object is named "Boss1".
DAILY = ("DailyBoss", "Boss1", "Carl", 53000, 80)


def template_name(boss_name):
    return "Boss" + "".join(w[:1].upper() + w[1:] for w in boss_name.split())


def zombie(name, cls, kind, size, scale, speed, material, extra, object_name=None, tag="Zombie",
           health=None, damage=None, death_sounds=()):
    fields = {
        "type": cls,
        "zombieType": kind,
        "size": size,
        "damageDelay": 0.5,
        "refindTargetTime": 1.5,
        "body": {"object": "body"},
        "animator": {"object": "model"},
        "healthBar": {"object": "bar"},
        "attackSound": "zombie_hit",
        "roarSounds": ROARS,
        "deathSounds": list(death_sounds),
    }
    if health is not None:
        fields.update({"countHealth": health, "damage": damage, "power": round(health / 53.0, 3)})
    fields.update(extra)
    components = [
        {"type": "Rigidbody", "isKinematic": True},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "NavMeshAgent", "speed": speed, "acceleration": 12, "angularSpeed": 360,
         "radius": round(0.45 * scale, 3), "height": round(1.8 * scale, 3), "stoppingDistance": 1},
        fields,
    ]
    children = [
        {"id": "body", "name": "Body", "children": [
            {"id": "model", "name": "Model",
             "components": [{"type": "Animator", "controller": "Zombie"}],
             "children": [{"name": "Mesh", "components": [
                 {"type": "SkinnedMeshRenderer", "materials": [material]}]}]},
        ]},
        {"id": "bar", "name": "HealthBar", "position": [0, 2.2, 0],
         "components": [{"type": "NoRotatable"}]},
    ]
    if cls == "ClownZombie":
        # The throw reach: a trigger riding on the clown's body, out of the way of sight rays.
        children.append({"name": "ThrowReach", "layer": "Ignore Raycast", "components": [
            {"type": "SphereCollider", "isTrigger": True, "radius": 2.2, "center": [0, 0.9, 0]}]})
    out = {"name": object_name or name, "tag": tag, "layer": "Zombie"}
    if scale != 1.0:
        out["scale"] = [scale, scale, scale]
    out["components"] = components
    out["children"] = children
    return out


def effect(name, duration, loop=False, play_on_awake=False, lifetime=0.5, position=None, rotation=None,
           extra=None):
    out = {"name": name}
    if position:
        out["position"] = position
    if rotation:
        out["rotation"] = {"euler": rotation}
    out["components"] = [{"type": "ParticleSystem", "duration": duration, "loop": loop,
                          "playOnAwake": play_on_awake, "startLifetime": lifetime}] + (extra or [])
    return out


EFFECTS = {
    # The controller's zombie effects (GameManager fields in brackets).
    "ZombieHitFx": effect("ZombieHitFx", 0.2, lifetime=0.3, position=[0, 1.2, 0]),  # zombieHitFxTemplate
    "RareGlow": effect("RareGlow", 2, loop=True, play_on_awake=True, lifetime=1),  # rareGlowTemplate
    "ZombieBlood": {"name": "ZombieBlood", "position": [0, 0.02, 0], "rotation": {"euler": [90, 0, 0]},
                    "components": [{"type": "MeshRenderer", "materials": ["Zombie-Blood"]}]},  # zombieBloodTemplate
    "ZombieTrail": {"name": "ZombieTrail", "components": [  # zombieTrailTemplate
        {"type": "TrailRenderer", "materials": ["Trail"], "time": 0.4, "emitting": True}]},
    "LandingFx": effect("LandingFx", 0.4, lifetime=0.6, position=[0, 0.05, 0]),  # landingFxTemplate
    "ProtestFx": effect("ProtestFx", 1, lifetime=0.5, position=[0, 2.4, 0]),  # protestFxTemplate
    "ZombieSpawnFx": effect("ZombieSpawnFx", 0.6, lifetime=0.6),  # zombieSpawnFxTemplate
    "BossDeathFx": effect("BossDeathFx", 1.5, lifetime=1.5, position=[0, 0.1, 0]),  # bossDeathFxTemplate
}

MATERIALS = {
    "materials": [
        {"name": "Zombie-Skin", "shader": "Legacy Shaders/VertexLit"},
        {"name": "Zombie-Cop", "shader": "Legacy Shaders/VertexLit", "color": [0.7, 0.75, 1]},
        {"name": "Zombie-Rare", "shader": "Legacy Shaders/VertexLit", "color": [1, 0.85, 0.5]},
        {"name": "Zombie-Boss", "shader": "Legacy Shaders/VertexLit", "color": [0.9, 0.6, 0.6]},
        {"name": "Zombie-Blood", "shader": "Unlit/Transparent", "color": [0.5, 0, 0, 0.8]},
    ]
}

ANIMATOR = {
    "parameters": [
        {"name": "Attack", "type": "Trigger"},
        {"name": "Run", "type": "Bool", "default": False},
        {"name": "Death_1", "type": "Trigger"},
        {"name": "Death_2", "type": "Trigger"},
        {"name": "Death_3", "type": "Trigger"},
    ],
    "clips": [
        {"name": "Idle", "length": 2.0, "loop": True},
        {"name": "Run", "length": 0.8, "loop": True},
        {"name": "Attack", "length": 0.9, "loop": False},
        {"name": "Death_1", "length": 1.6, "loop": False},
        {"name": "Death_2", "length": 1.8, "loop": False},
        {"name": "Death_3", "length": 2.0, "loop": False},
    ],
    "states": [{"name": n, "clip": n} for n in ["Idle", "Run", "Attack", "Death_1", "Death_2", "Death_3"]],
    "defaultState": "Idle",
    "transitions": [
        {"from": "Any", "to": "Death_1", "conditions": [{"parameter": "Death_1"}]},
        {"from": "Any", "to": "Death_2", "conditions": [{"parameter": "Death_2"}]},
        {"from": "Any", "to": "Death_3", "conditions": [{"parameter": "Death_3"}]},
        {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
        {"from": "Run", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
        {"from": "Attack", "to": "Run", "exitTime": 1, "conditions": [{"parameter": "Run"}]},
        {"from": "Attack", "to": "Idle", "exitTime": 1, "conditions": [{"parameter": "Run", "mode": "IfNot"}]},
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run"}]},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "mode": "IfNot"}]},
    ],
}


def write(path, data):
    full = os.path.join(CONTENT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")


def main():
    for name, cls, kind, size, scale, speed, material, extra in ORDINARY:
        write(f"templates/{name}.json", zombie(name, cls, kind, size, scale, speed, material, extra))
    for world, names in enumerate(BOSS_WORLDS, start=1):
        factor = 1 + 0.5 * (world - 1)
        for boss in names:
            name = template_name(boss)
            write(f"templates/{name}.json",
                  zombie(name, "BossZombie", BOSS, BIG, 2.0, 1.9, "Zombie-Boss", {"myNameIs": boss},
                         tag="ZombieBoss", health=int(BOSS_HEALTH * factor),
                         damage=int(BOSS_DAMAGE * factor), death_sounds=["zombie_roar_3"]))
    name, object_name, boss, health, damage = DAILY
    write(f"templates/{name}.json",
          zombie(name, "BossZombie", DAILYBOSS, BIG, 2.4, 1.7, "Zombie-Boss", {"myNameIs": boss},
                 object_name=object_name, tag="ZombieBoss", health=health, damage=damage,
                 death_sounds=["zombie_roar_3"]))
    for name, data in EFFECTS.items():
        write(f"templates/fx/{name}.json", data)
    write("materials/zombies.json", MATERIALS)
    write("animators/Zombie.json", ANIMATOR)


if __name__ == "__main__":
    main()
