#!/usr/bin/env python3
"""Writes the monster designer data: every monster family's base stats, the rank table (as the
rank manager's template), the weighted rank tables of zone 0 and of eggs.

Run it from the repository root after changing the tables below: the files it writes are the
ones the game loads, and they are committed as written.

Balance of the first zone (the avatar has 100 health):
- a wild zone-0 monster of tier 0 has 10 health and draws ranks F..C; its contact damage per
  hit is baseDamageOnContact x k x baseAttackMultiplier x k with k = (tier + 1) x multiplier,
  at most 2.44 (Devilain at the top of rank C): even one new contact every 0.25 s needs more
  than ten seconds to bring a full avatar down;
- a tier-0 rank-C ally (multiplier 1.1..1.25) hits for attackMultiplier x attackPower, about
  1.2 x 3 = 3.5 per shot, one shot per attack clip (0.8 s): a tier-0 wild monster is stunned
  in about 2.5 s."""
import json
import os
import re

ROOT = "assets"
DATA = "monster"                  # assets/monster: base stats, rank tables
PREFABS = "prefabs/monster"       # assets/prefabs/monster: rank manager, monster templates

# (baseAttackMultiplier, baseDamageOnContact) per family; one factor per form of three tiers.
BASE_STATS = {
    "MonsterPompom":      (0.9, 1.2),
    "MonsterFennominion": (1.1, 1.4),
    "MonsterRacoonter":   (1.0, 1.5),
    "MonsterDevilain":    (1.2, 1.3),
    "MonsterPelimbo":     (1.0, 1.3),
    "MonsterKitteno":     (1.05, 1.4),
    "MonsterLileaf":      (0.95, 1.5),
}
FORM_FACTORS = [1.0, 2.2, 4.5]

# Contiguous multiplier ranges, F to SSS; a new monster's 0.95 lies in E.
RANKS = [("F", 0.8, 0.9), ("E", 0.9, 1.0), ("D", 1.0, 1.1), ("C", 1.1, 1.25), ("B", 1.25, 1.4),
         ("A", 1.4, 1.6), ("S", 1.6, 1.85), ("SS", 1.85, 2.15), ("SSS", 2.15, 2.5)]
RANK_TABLES = {
    "WildZone0": [("F", 55), ("E", 30), ("D", 12), ("C", 3)],
    "Egg":       [("F", 20), ("E", 30), ("D", 25), ("C", 15), ("B", 7), ("A", 3)],
}


def rounded(v):
    if isinstance(v, float):
        r = round(v, 3)
        return int(r) if r == int(r) else r
    if isinstance(v, list):
        return [rounded(x) for x in v]
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    return v


def write(rel, obj):
    obj = rounded(obj)
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(obj, indent=2)
    # Short lists of numbers or names stay on one line.
    text = re.sub(r"\[\s*([^\[\]{}]*?)\s*\]", lambda m: "[" + re.sub(r"\s*\n\s*", " ", m.group(1)) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")


def main():
    for family, (attack, contact) in BASE_STATS.items():
        write(f"{DATA}/stats/{family}.asset.json", {"type": "SO_BaseStatsMonster", "fields": {
            "listMultiplierPerTierPerSubFamilly": FORM_FACTORS,
            "baseAttackMultiplier": attack,
            "baseDamageOnContact": contact}})
    for name, rows in RANK_TABLES.items():
        write(f"{DATA}/ranks/{name}.asset.json", {"type": "SO_WeightedDropRank", "fields": {
            "dropTableMonsterRanks": {"weightedValueList": [{"weight": w, "valueWeighted": r} for r, w in rows]}}})
    write(f"{PREFABS}/ManagerMonsterRank.prefab.json", {
        "name": "ManagerMonsterRank",
        "components": [{"type": "ManagerMonsterRank", "fields": {
            "listMonsterRankInfos": [{"rankEnum": r, "statMultiplier_Min": lo, "statMultiplier_Max": hi}
                                     for r, lo, hi in RANKS],
            "tableRank_Wild": f"{DATA}/ranks/WildZone0",
            "tableRank_EggResult": f"{DATA}/ranks/Egg"}}]})


if __name__ == "__main__":
    main()
