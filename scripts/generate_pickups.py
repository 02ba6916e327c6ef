#!/usr/bin/env python3
"""Writes the reinforcements, pickups, kill streak and air strike of a match.

    scripts/generate_pickups.py     # rewrites content/templates/pickups/*.json, the pickup
                                    # materials, the SpawnManager, MoneyBoxManager,
                                    # MoneyCoinManager and BombManager objects of
                                    # content/scenes/MainScene.json, and the kill streak's
                                    # announcement in the battle HUD (PlayUI/Streak of
                                    # content/templates/ui/MainMenu.json)

- one cage template per hero kind ("pickups/Cage" + the kind in camel case): a trigger round the
  cage and the spot 2.5 units behind it where the caged survivor stands; the weights of the draw;
- the parachute, the match's money box and the coin;
- the start batch of cages and the coins of a match, by world and player level;
- the kill streak's threshold, pause and names; the air strike's target marker and capsule (nothing
  starts an air strike yet; its manager waits in the main scene).

Pickups sit on the "Ignore Raycast" layer, so sight rays and the autopilot's wall probes pass
through them. Only the manager objects of the main scene and the HUD's streak widget are replaced;
the rest of both files is left as it is.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
SCENES = CONTENT / "scenes"
TEMPLATES = CONTENT / "templates" / "pickups"
HUD = CONTENT / "templates" / "ui" / "MainMenu.json"

PICKUP_LAYER = 2   # "Ignore Raycast"
MAX_LEVEL = 20     # the experience table's last level
WORLDS = 5

# Hero kinds in enumeration order, with the cage weight of each.
HEROES = [
    ("Automatic", 30), ("Shotgun", 20), ("Medic", 12), ("Sniper", 12), ("Cook", 8),
    ("Miner", 8), ("Rpg", 6), ("Smg", 10), ("Pistol", 14),
]

DROP_DELAY = 20   # seconds between two later cages
MAX_SQUAD = 12    # later cages wait while the squad and its cages number this many
LATER_CAGES = 6   # later cages of one match at most
STREAK_KILLS = 8  # kills in a row that announce a streak
STREAK_GAP = 2.5  # seconds a streak waits for its next kill
# The streak names' localisation keys: Killing_Spree .. Killionaire.
STREAK_KEYS = list(range(204, 212))
COIN_MULTIPLIER = 30


def start_cages(world, level):
    """Cages at play start: one at first, one more every five levels and every second world."""
    return min(4, 1 + (level - 1) // 5 + (world - 1) // 2) if level >= 1 else 0


def coins(world, level):
    """Coins per match; the markers of the open map cap it anyway."""
    return min(14, 6 + level // 2 + (world - 1)) if level >= 1 else 0


def by_level(rule, world):
    return [rule(world, level) for level in range(0, MAX_LEVEL + 1)]


def burst(name, lifetime):
    return {"id": "fx", "name": name, "components": [
        {"type": "ParticleSystem", "duration": lifetime, "loop": False, "playOnAwake": False,
         "startLifetime": lifetime}]}


def cage(kind, hero_type):
    return {
        "name": "Cage" + kind,
        "layer": PICKUP_LAYER,
        "components": [
            # Covers the cage and its survivor, so touching either frees it.
            {"type": "BoxCollider", "isTrigger": True, "size": [3, 2, 5.5], "center": [0, 1, -1.25]},
            {"type": "NewSurvivor", "heroType": hero_type, "takeSound": "cage_open"},
        ],
        "children": [
            {"name": "Bars", "position": [0, 1, -2.5], "scale": [1.6, 2, 1.6],
             "components": [{"type": "MeshRenderer", "materials": ["Pickup-Cage"]}]},
        ],
    }


PARACHUTE = {
    "name": "Parachute",
    "layer": PICKUP_LAYER,
    "components": [
        {"type": "Parashute", "speed": 10, "survivorPlace": {"object": "place"}},
    ],
    "children": [
        {"id": "place", "name": "SurvivorPlace"},
        {"name": "Canopy", "position": [0, 3.2, 0], "scale": [3, 0.6, 3],
         "components": [{"type": "MeshRenderer", "materials": ["Pickup-Parachute"]}]},
    ],
}

MONEY_BOX = {
    "name": "MoneyBox",
    "layer": PICKUP_LAYER,
    "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [1.6, 1.6, 1.6], "center": [0, 0.8, 0]},
        {"type": "MoneyBox", "pickUpFx": {"object": "fx"}},
    ],
    "children": [
        {"name": "Box", "position": [0, 0.4, 0], "scale": [0.8, 0.8, 0.8],
         "components": [{"type": "MeshRenderer", "materials": ["Pickup-MoneyBox"]}]},
        burst("PickUpFx", 0.8),
    ],
}

MONEY_COIN = {
    "name": "MoneyCoin",
    "layer": PICKUP_LAYER,
    "components": [
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.9, "center": [0, 0.6, 0]},
        {"type": "MoneyCoin", "pickUpFx": {"object": "fx"}},
    ],
    "children": [
        {"name": "Coin", "position": [0, 0.6, 0], "scale": [0.5, 0.5, 0.08],
         "components": [{"type": "MeshRenderer", "materials": ["Pickup-Coin"]}]},
        burst("PickUpFx", 0.5),
    ],
}

DROP_PLACE = {
    "name": "DropPlace",
    "layer": PICKUP_LAYER,
    "components": [
        # Kinematic, so the static scenery it lands in is noticed.
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "SphereCollider", "isTrigger": True, "radius": 1},
        {"type": "DropPlace", "capsuleTemplate": {"template": "pickups/Capsule"}, "bangSize": 5,
         "bombStartHeight": 50, "explosionSound": "explosion", "spriteObject": {"object": "sign"},
         "tryTime": 5},
    ],
    "children": [
        {"id": "sign", "name": "Sign", "active": False, "position": [0, 0.05, 0], "scale": [2, 0.02, 2],
         "components": [{"type": "MeshRenderer", "materials": ["Pickup-Target"]}]},
        {"name": "BangFx", "components": [
            {"type": "ParticleSystem", "duration": 0.6, "loop": False, "playOnAwake": False,
             "startLifetime": 0.8}]},
    ],
}

CAPSULE = {
    "name": "Capsule",
    "tag": "Cage",
    "layer": PICKUP_LAYER,
    "components": [
        {"type": "Rigidbody", "mass": 1, "useGravity": True, "constraints": 112},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.2},
        {"type": "Capsule"},
    ],
    "children": [
        {"name": "Body", "scale": [0.6, 1.2, 0.6],
         "components": [{"type": "MeshRenderer", "materials": ["Pickup-Capsule"]}]},
    ],
}

MATERIALS = {"materials": [
    {"name": "Pickup-Cage", "shader": "Unlit/Texture", "color": [0.45, 0.45, 0.5]},
    {"name": "Pickup-Parachute", "shader": "Unlit/Texture", "color": [0.95, 0.55, 0.15]},
    {"name": "Pickup-MoneyBox", "shader": "Unlit/Texture", "color": [0.85, 0.65, 0.2]},
    {"name": "Pickup-Coin", "shader": "Unlit/Texture", "color": [1.0, 0.85, 0.1]},
    {"name": "Pickup-Target", "shader": "Unlit/Transparent", "color": [1.0, 0.15, 0.1, 0.7]},
    {"name": "Pickup-Capsule", "shader": "Unlit/Texture", "color": [0.3, 0.32, 0.3]},
]}


def managers():
    spawn = {
        "type": "SpawnManager",
        "countRecumbentSurvivorsByLevel": [{"values": by_level(start_cages, w)} for w in range(1, WORLDS + 1)],
        "dropDelay": DROP_DELAY,
        "survivors": [{"template": "pickups/Cage" + kind} for kind, _ in HEROES],
        "chances": [weight for _, weight in HEROES],
        "parashuteTemplate": {"template": "pickups/Parachute"},
        "cameraTarget": {"object": "cameraTarget"},
        "parashuteStartHeight": 15,
        "minDistance": 20,
        "maxSquadForDrops": MAX_SQUAD,
        "maxLaterDrops": LATER_CAGES,
    }
    box = {"type": "MoneyBoxManager", "moneyBoxTemplate": {"template": "pickups/MoneyBox"}}
    coin = {
        "type": "MoneyCoinManager",
        "countCoinsByLevel": [{"values": by_level(coins, w)} for w in range(1, WORLDS + 1)],
        "moneyCoinTemplate": {"template": "pickups/MoneyCoin"},
        "coinMultyplier": COIN_MULTIPLIER,
    }
    bombs = {
        "type": "BombManager",
        "dropPlace": {"template": "pickups/DropPlace"},
        "cameraTarget": {"object": "cameraTarget"},
    }
    return [
        {"id": "spawnManager", "name": "SpawnManager", "components": [spawn]},
        {"id": "bombManager", "name": "BombManager", "components": [bombs]},
        {"id": "moneyBoxManager", "name": "MoneyBoxManager", "components": [box]},
        {"id": "moneyCoinManager", "name": "MoneyCoinManager", "components": [coin]},
    ]


# The streak announcement: three layers of one text (shadow, body, highlight), hidden until a
# streak is announced. It sits in the HUD, so the menu shows it during play only.
STREAK_LAYERS = [
    # name, reference field, offset, colour
    ("Back", "textBack", [6, -6], [0.1, 0.05, 0.0, 0.8]),
    ("Text", "text", [0, 0], [1.0, 0.55, 0.1, 1.0]),
    ("Front", "textFront", [-2, 3], [1.0, 0.95, 0.6, 0.45]),
]


def streak_widget():
    def layer(name, offset, color):
        return {
            "name": name,
            "active": False,
            "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                 "sizeDelta": [0, 0], "anchoredPosition": offset},
                {"type": "Text", "text": "", "fontSize": 96, "alignment": 4, "color": color,
                 "raycastTarget": False},
            ],
        }

    streak = {
        "type": "UIStreak",
        "streakCount": [STREAK_KILLS],
        "streakDelay": STREAK_GAP,
        "streakKeys": STREAK_KEYS,
        "delayBetweenShow": 20,
    }
    for name, field, _, _ in STREAK_LAYERS:
        streak[field] = {"object": "streak/" + name}
    return {
        "name": "Streak",
        "id": "streak",
        "components": [
            {"type": "RectTransform", "anchorMin": [0, 0.7], "anchorMax": [1, 0.7], "pivot": [0.5, 0.5],
             "sizeDelta": [0, 160], "anchoredPosition": [0, 0]},
            streak,
        ],
        "children": [layer(name, offset, color) for name, _, offset, color in STREAK_LAYERS],
    }


def find_named(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        found = find_named(child, name)
        if found:
            return found
    return None


def patch_hud():
    layout = json.loads(HUD.read_text())
    play = find_named(layout, "PlayUI")
    if play is None:
        raise SystemExit(f"{HUD}: no PlayUI panel for the streak")
    children = [c for c in play.get("children", []) if c.get("name") != "Streak"]
    children.append(streak_widget())  # last: drawn over the rest of the HUD
    play["children"] = children
    # The layouts keep their own, denser format.
    HUD.write_text(json.dumps(layout, indent=1, ensure_ascii=False) + "\n")


def patch_main_scene():
    path = SCENES / "MainScene.json"
    scene = json.loads(path.read_text())
    made = managers()
    # The streak moved into the HUD; an older scene still has its object.
    names = {o["name"] for o in made} | {"UIStreak"}
    objects = [o for o in scene["objects"] if o.get("name") not in names]
    # Beside the wave director.
    at = next((i + 1 for i, o in enumerate(objects) if o.get("id") == "waves"), len(objects))
    objects[at:at] = made
    scene["objects"] = objects
    write(path, scene)


def write(path, data):
    path.write_text(json.dumps(data, indent=2, ensure_ascii=False) + "\n")


def main():
    TEMPLATES.mkdir(parents=True, exist_ok=True)
    for hero_type, (kind, _) in enumerate(HEROES):
        write(TEMPLATES / f"Cage{kind}.json", cage(kind, hero_type))
    write(TEMPLATES / "Parachute.json", PARACHUTE)
    write(TEMPLATES / "MoneyBox.json", MONEY_BOX)
    write(TEMPLATES / "MoneyCoin.json", MONEY_COIN)
    write(TEMPLATES / "DropPlace.json", DROP_PLACE)
    write(TEMPLATES / "Capsule.json", CAPSULE)
    write(CONTENT / "materials" / "pickups.json", MATERIALS)
    patch_main_scene()
    patch_hud()


if __name__ == "__main__":
    main()
