#!/usr/bin/env python3
"""Writes the balance tables and the data holder's lists under content/tables/.

The curves live here so that retuning is one edit and one run:
    scripts/generate_tables.py            # rewrites content/tables/
content/README.md explains every curve; keep it in step when a number changes.
"""
import json
import math
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "content" / "tables"
MAX_LEVEL = 150

# Hero kinds in save-record order (the `survivors` list order).
HEROES = ["AUTOMATIC", "SHOTGUN", "MEDIC", "SNIPER", "COOK", "MINER", "RPG", "SMG", "PISTOL"]
ZOMBIE_TYPES = ["NORMAL", "COP", "FLAG", "BARBELL", "CLOWN", "BOSS", "DAILYBOSS"]
BOOSTERS = ["NewSurvivor", "IncSpeed", "KillAll"]
REWARD_TYPES = ["Money", "Multiplier", "Booster"]
OPEN_TYPES = ["Level", "Day"]
# Enumerations go into the lists as their numbers, as every content file writes them.
# The level tables list heroes in their own order: table column i is hero TABLE[i].
TABLE = ["AUTOMATIC", "SHOTGUN", "MEDIC", "SNIPER", "COOK", "RPG", "PISTOL", "MINER", "SMG"]

# name key, full name key, story key, short description key, icon, template,
# opening rule, level or days, level-1 damage, level-1 power (table units: shown /10),
# first upgrade cost.
HERO_ROWS = {
    "AUTOMATIC": ("Larry", "Larry_Bro",
                  "After_landing_from_his_plane_Larry_immediately_went_to_the_epicenter_of_the_plague_he_really_hates_zombies_and_movies_about_them",
                  "Quickly_shoots", "Level", 1, 60.0, 100.0, 50),
    "SHOTGUN": ("Max", "Lonely_Max",
                "Max_was_hanging_out_at_the_bar_and_drinking_with_friends_when_suddenly_a_crowd_of_zombies_broke_into_the_dance_floor_Max_killed_them_and_was_forced_to_kill_his_infected_friends",
                "Shoots_by_few_shells", "Level", 2, 30.0, 110.0, 60),
    "MEDIC": ("Carrie", "Carrie_the_Nurse",
              "Carrie_is_a_regular_nurse_with_a_large_syringe_and_heart_Heals_physical_and_mental_wounds",
              "Heals_allies", "Level", 3, 35.0, 90.0, 70),
    "SNIPER": ("Michael", "Michael_Pro",
               "Michael_has_shot_100_films_about_zombies_during_his_career_and_he_hates_them_more_than_any_other_survivor",
               "Far_Shoots", "Level", 4, 220.0, 120.0, 80),
    "COOK": ("Alice", "Alice_Muse",
             "Sister_Alice_by_her_beautiful_choral_voice_gives_hope_and_confidence_to_everyone_who_hears_it",
             "Boosts_up_allies_shooting_speed", "Level", 6, 0.2, 80.0, 80),
    "MINER": ("Harry", "Harry_Torgue",
              "Torgue_likes_to_blow_up_One_zombie_a_crowd_of_zombies_or_a_whole_horde_of_dead__the_more_the_better",
              "Throws_explosive_mines", "Day", 1, 200.0, 130.0, 90),
    "RPG": ("Peter", "Peter_Power",
            "Peter_likes_to_blast_zombies_with_his_powerful_Little_One_and_compete_with_Harry_in_blowing_up_everything_around_He_always_wins",
            "Shoots_from_a_grenade_launcher", "Level", 8, 180.0, 140.0, 100),
    "SMG": ("Bob", "Silent_Bob",
            "Silent_Bob_loves_his_hairstyle_heartfelt_conversations_around_the_fire_and_stopping_the_howl_of_a_zombie_by_lead",
            "Very_quickly_shoots", "Day", 4, 30.0, 115.0, 85),
    "PISTOL": ("Lena", "Lena_Rider",
               "She_killed_her_own_horse_because_of_a_zombie_bite_Since_then_passionately_hates_them",
               "Shoots_with_two_hands", "Day", 2, 50.0, 105.0, 75),
}

PLAYER_LEVELS = 20
MONEY_BOXES = 20


def language_keys():
    text = (ROOT / "services" / "LanguageKeysEnum.h").read_text(encoding="utf-8")
    return {m.group(1): int(m.group(2)) for m in re.finditer(r"^\s*(\w+) = (\d+),", text, re.M)}


def growth(level):
    """Damage and power factor of a hero level (1 at level 1, about 37 at 150)."""
    k = level - 1
    return (1.0 + 0.05 * k) * 1.01 ** k


def cook_rate(level):
    """Buffs per second of the cook: 0.2 at level 1 rising to 1.0 at 150."""
    return 0.2 + 0.8 * ((level - 1) / (MAX_LEVEL - 1)) ** 0.8


def nice(value):
    """Rounds a price to a figure a shop would show."""
    step = 5 if value < 100 else 10 if value < 1000 else 50 if value < 10000 else 100
    return int(round(value / step) * step)


def upgrade_cost(base, level):
    """Price of the upgrade from `level` to `level + 1`; the last level costs nothing."""
    if level >= MAX_LEVEL:
        return 0
    k = level - 1
    return nice(base * 1.045 ** k + 15 * k)


def fmt(x, digits):
    s = f"{x:.{digits}f}".rstrip("0").rstrip(".")
    return s or "0"


def write(name, lines):
    (OUT / name).write_text("\n".join(lines) + "\n", encoding="utf-8")


def write_json(name, value):
    (OUT / name).write_text(json.dumps(value, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


def hero_tables():
    costs = [",".join(str(upgrade_cost(HERO_ROWS[h][8], lv)) for lv in range(1, MAX_LEVEL + 1)) for h in TABLE]
    powers, damage = [], []
    for lv in range(1, MAX_LEVEL + 1):
        powers.append(",".join(fmt(HERO_ROWS[h][7] * growth(lv), 1) for h in TABLE))
        damage.append(",".join(fmt(cook_rate(lv), 3) if h == "COOK" else fmt(HERO_ROWS[h][6] * growth(lv), 1)
                               for h in TABLE))
    write("SurvivorLevels.csv", costs)
    write("SurvivorPowers.csv", powers)
    write("SurvivorDamage.csv", damage)


def experience_table():
    # Line k: the total experience at which level k+1 starts.
    lines = [f"{k + 1},{0 if k == 0 else nice(150 * k ** 2.3)}" for k in range(PLAYER_LEVELS)]
    write("Experience.csv", lines)


def money_box_table():
    write("MoneyBox.csv", [f"{i + 1},{nice(500 * 1.25 ** i)}" for i in range(MONEY_BOXES)])


# (type, ID, name key, description key, goal, reward coins)
ACHIEVEMENTS = [
    (1, 1, "New_friends", "Open_Lonely_Max", 1, 500),
    (1, 2, "Where_does_it_hurt", "Open_Carrie_the_Nurse", 1, 750),
    (1, 3, "Perfect_frame", "Open_Michael_Pro", 1, 1000),
    (1, 5, "It_looks_like_youre_at_a_mine", "Open_Harry_Torgue", 1, 1000),
    (1, 4, "Stairways_to_heaven", "Open_Alice_Muse", 1, 1500),
    (1, 6, "I_have_power__missiles", "Open_Peter_Power", 1, 2000),
    (2, 1, "Together_we_are_stronger", "Save_10_survivors", 10, 1000),
    (2, 2, "Big_family", "Save_50_survivors", 50, 5000),
    (2, 3, "Hope_of_humanity", "Save_100_survivors", 100, 12000),
    (3, 1, "Survival_is_about_me", "Upgrade_Larry_Bro_to_level_100", 100, 50000),
    (3, 2, "I_quit_drinking", "Upgrade_Lonely_Max_to_level_100", 100, 50000),
    (3, 3, "Ill_cure_everything", "Upgrade_Carrie_the_Nurse_to_level_100", 100, 50000),
    (3, 4, "Im_killing_with_a_look", "Upgrade_Michael_Pro_to_level_100", 100, 50000),
    (3, 6, "Explosives_are_a_holiday", "Upgrade_Harry_Torgue_to_level_100", 100, 50000),
    (3, 5, "Stay_awhile_and_listen", "Upgrade_Alice_Muse_to_level_100", 100, 50000),
    (3, 7, "One_shot_is_a_mountain_of_zombies", "Upgrade_Peter_Powers_to_level_100", 100, 50000),
    (4, 1, "Sorrow", "Lose_25_survivors", 25, 1000),
    (4, 2, "I_could_not_save", "Lose_125_survivors", 125, 5000),
    (4, 3, "Without_friends", "Lose_250_Survivors", 250, 10000),
    (5, 1, "The_world_has_become_cleaner", "Kill_1000_zombies", 1000, 5000),
    (5, 2, "Zombies_are_not_our_law", "Kill_500_zombie_cops", 500, 5000),
    (5, 3, "I_hate_politics", "Kill_200_zombie_protesters", 200, 4000),
    (5, 4, "And_who_is_strong_now", "Kill_300_zombie_jumpers", 300, 5000),
    (5, 6, "It_was_not_funny", "Kill_100_zombie_bosses", 100, 20000),
    (7, 1, "They_are_weak", "Inflict_100000_zombie_damage", 100000, 2000),
    (7, 2, "Experience", "Inflict_1000000_zombie_damage", 1000000, 10000),
    (7, 3, "Zombies_are_afraid_of_me", "Inflict_10000000_zombie_damage", 10000000, 50000),
]


def achievement_table():
    write("Achievements.csv", [f"{i};{n};{d};{t};{c};{r}" for t, i, n, d, c, r in ACHIEVEMENTS])
    write_json("achievements.json", [{"icon": f"achievement_type{t}"} for t, *_ in ACHIEVEMENTS])


def survivors_list(keys):
    rows = []
    for hero in HEROES:
        short, full, story, desc, rule, amount, *_ = HERO_ROWS[hero]
        rows.append({
            "name": keys[short], "fullname": keys[full], "heroType": HEROES.index(hero),
            "icon": "hero_" + hero.lower(),
            "heroOpenType": OPEN_TYPES.index(rule),
            "requiredLevelToOpen": amount if rule == "Level" else 1,
            "daysToOpen": amount if rule == "Day" else 0,
            "heroStory": keys[story], "shortDescriptionKey": keys[desc],
            "survivorTemplate": {"template": "Survivor" + hero.capitalize()},
        })
    write_json("survivors.json", rows)


DAILY = [  # first week, then every later week
    ("Money", None, 100), ("Booster", "NewSurvivor", 2), ("Money", None, 150), ("Multiplier", None, 2),
    ("Booster", "KillAll", 2), ("Money", None, 250), ("Multiplier", None, 3),
    ("Money", None, 150), ("Booster", "IncSpeed", 3), ("Money", None, 200), ("Multiplier", None, 2),
    ("Booster", "NewSurvivor", 3), ("Money", None, 300), ("Booster", "KillAll", 3),
]


def daily_list():
    write_json("dailyBonus.json", [{"type": REWARD_TYPES.index(t), "boosterType": BOOSTERS.index(b or "NewSurvivor"),
                                    "reward": r} for t, b, r in DAILY])


# kind, health (power = health / 53), damage of one blow, templates.
# Jumpers and clowns are the long match's zombies (the wave director's last ranks fill the field with
# them): at five and six times a plain zombie's health a squad that outlasts the ordinary waves meets
# a field it can't empty between groups. Early groups hold few of them.
ZOMBIES = [
    ("NORMAL", 530, 10, ["ZombieNormal", "ZombieNormalFat"]),
    ("COP", 795, 14, ["ZombieCop"]),
    ("FLAG", 1060, 12, ["ZombieProtester"]),
    ("BARBELL", 2650, 20, ["ZombieJumper"]),
    ("CLOWN", 3180, 16, ["ZombieClown"]),
    ("BOSS", 26500, 60, ["BossAngryPhil", "BossMasterAntonio", "BossSirThomas", "BossMadCustomer"]),
    ("DAILYBOSS", 53000, 80, ["DailyBoss"]),
]


def zombie_list():
    write_json("zombieTemplateData.json",
               [{"type": ZOMBIE_TYPES.index(t), "zombieTemplates": [{"template": n} for n in tpl],
                 "health": h, "damage": d} for t, h, d, tpl in ZOMBIES])


# The league table: two stages per arena (ArenaManager.arenaStages in the loading scene), five
# arenas. Per row: the rating that leaves it, the zombie power of one arena group and of the car's
# stops, the turret's damage per shot, and the highest wave whose zombie kinds may come.
LEAGUES = [
    (100, 20, 40, 2), (200, 25, 45, 3),
    (350, 30, 55, 4), (500, 40, 65, 6),
    (700, 50, 80, 8), (900, 60, 95, 9),
    (1200, 75, 115, 10), (1500, 90, 135, 11),
    (2000, 110, 160, 12), (2500, 130, 190, 14),
]


def league_table():
    write("ArenaInfos.csv", [f"{r},{p},{t},{w}" for r, p, t, w in LEAGUES])


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    keys = language_keys()
    hero_tables()
    experience_table()
    money_box_table()
    achievement_table()
    survivors_list(keys)
    daily_list()
    zombie_list()
    league_table()


if __name__ == "__main__":
    main()
