#!/usr/bin/env python3
"""Writes the monster and avatar designer data: every monster family's base stats, the rank
table (as the rank manager's template), the weighted rank tables of zone 0 and of eggs, one
animator controller per monster family and one for the avatar, the wild monster templates of
zone 0 and the avatar's template (a procedural character).

Run it from the repository root after changing the tables below: the files it writes are the
ones the game loads, and they are committed as written.

Balance of the first zone (the avatar has 100 health):
- a wild zone-0 monster of tier 0 has 10 health and draws ranks F..C; its contact damage per
  hit is baseDamageOnContact x k x baseAttackMultiplier x k with k = (tier + 1) x multiplier,
  at most 2.44 (Devilain at the top of rank C): even one new contact every 0.25 s needs more
  than ten seconds to bring a full avatar down;
- a tier-0 rank-C ally (multiplier 1.1..1.25) hits for attackMultiplier x attackPower, about
  1.2 x 3 = 3.5 per shot, one shot per attack clip (0.8 s): a tier-0 wild monster is stunned
  in about 2.5 s.

Shots: every family has one skill per tier band (tiers 0-2, 3-5, 6-8), written as the template
prefabs/monster/skills/<Family>/Band<n> (a "Skill" child of the monster with its projectile
spawn point): the band raises the skill level (One, Two, Three), so higher forms fire more shots,
not harder ones (the attack multiplier already grows with the tier). Each family's projectile
has its own colour, body and trail, its own impact burst and, for the lobbing and wind kinds,
an area of its colour that keeps hurting where it lands."""
import os
import sys

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import write  # noqa: E402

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

# Per family: skill, projectile kind, colour, body, projectile values. attackPower 3 makes a tier-0
# rank-C ally stun a tier-0 wild monster in three or four shots.
SHOTS = {
    "MonsterPompom":      ("StraightShotSkill", "StraightBullet", "#FF8FD1", "Sphere",
                           dict(attackPower=3, range=6, moveSpeed=9)),
    "MonsterFennominion": ("SpreadShotSkill", "SpreadBullet", "#FF7A1F", "Cone",
                           dict(attackPower=3, range=5, moveSpeed=8)),
    "MonsterRacoonter":   ("DotShotSkill", "JumpBullet", "#8A5A2B", "Box",
                           dict(attackPower=3, range=5, moveSpeed=5, jumpPower=1.2, hasDamageOverTime=True,
                                dotDamage=1, dotDelayBetweenTwoHits=0.5, dotLifeSpan=2, dotRange=1.2)),
    "MonsterDevilain":    ("DotShotSkill", "JumpBullet", "#9B3DFF", "Sphere",
                           dict(attackPower=3, range=6, moveSpeed=6, jumpPower=1.5, hasDamageOverTime=True,
                                dotDamage=1, dotDelayBetweenTwoHits=0.5, dotLifeSpan=2.5, dotRange=1.5)),
    "MonsterPelimbo":     ("StraightShotSkill", "StraightBullet", "#3DA5FF", "Capsule",
                           dict(attackPower=3, range=7, moveSpeed=11)),
    "MonsterKitteno":     ("SpreadShotSkill", "SpreadBullet", "#FFE14D", "Box",
                           dict(attackPower=3, range=5, moveSpeed=9)),
    "MonsterLileaf":      ("DotShotSkill", "WindBullet", "#5FD35F", "Cylinder",
                           dict(attackPower=2, moveSpeed=6, hasDamageOverTime=True,
                                dotDamage=1, dotDelayBetweenTwoHits=0.5, dotLifeSpan=2, dotRange=1.5)),
}
# Wild abilities by family: a Kitteno dashes at the avatar, a Racoonter hops at it. Either shows its
# ribbon while it moves so.
ABILITIES = {
    "MonsterKitteno":   dict(canDash=True, dashRange=2.0, dashCooldown=2.0),
    "MonsterRacoonter": dict(canJump=True, jumpRange=1.5, jumpDuration=0.5, jumpCooldown=1.5),
}
BANDS = [("One", 1.0), ("Two", 0.9), ("Three", 0.8)]  # skill level and rest after a shot [s] per band
SPAWN_POINT = [0, 0.4, 0.45]  # ahead of the body (radius 0.35), so a shot never starts inside it
FORM_FACTORS = [1.0, 2.2, 4.5]

# Contiguous multiplier ranges, F to SSS; a new monster's 0.95 lies in E.
RANKS = [("F", 0.8, 0.9), ("E", 0.9, 1.0), ("D", 1.0, 1.1), ("C", 1.1, 1.25), ("B", 1.25, 1.4),
         ("A", 1.4, 1.6), ("S", 1.6, 1.85), ("SS", 1.85, 2.15), ("SSS", 2.15, 2.5)]
RANK_TABLES = {
    "WildZone0": [("F", 55), ("E", 30), ("D", 12), ("C", 3)],
    # Each zone's spawn points draw from the zone's own table, a step up from the last.
    "WildZone1": [("F", 30), ("E", 35), ("D", 22), ("C", 10), ("B", 3)],
    "WildZone2": [("F", 10), ("E", 30), ("D", 35), ("C", 20), ("B", 5)],
    "WildZone3": [("E", 15), ("D", 35), ("C", 30), ("B", 15), ("A", 5)],
    "WildZone4": [("D", 20), ("C", 35), ("B", 30), ("A", 12), ("S", 3)],
    "WildZone5": [("C", 25), ("B", 35), ("A", 28), ("S", 10), ("SS", 2)],
    "Egg":       [("F", 20), ("E", 30), ("D", 25), ("C", 15), ("B", 7), ("A", 3)],
}


PLAYER_PREFABS = "prefabs/player"
ANIM = "anim"

# Wild monsters of zone 0: tier 0, 10 health, slow enough to outrun (the avatar walks at 5).
# Later zones also meet tiers 1 and 2 (prefabs/monster/wild/<Family>_T<tier>), with 10 health
# more per tier; all three share the first skill band, as a captured one keeps its skill.
WILD = dict(maxHealth=10, speed=1.8, sightRange=5.0, roamingRadius=4.0, roamingMoveMin=0.5, roamingMoveMax=2.5,
            roamingRate=2.0, roamingRateRandom=1.0, maxMoveRange=3.0, delayUpdateDestination=0.2, despawnDelay=10.0)

# What a hit wild monster of zone 0 may drop: one entry drawn per hit, an empty one drops nothing
# (the drops are written by assets/resource/make_resource_assets.py).
WILD_DROPS = [None] * 6 + [f"prefabs/resource/drops/{d}" for d in ("EvoResYellow", "Crystal", "Heal")]
WILD_TIERS = 3

# The avatar: skin, shirt, trousers, shoes, cap and backpack.
AVATAR_COLOURS = {"Skin": "#F2C7A0", "Shirt": "#E8553D", "Trousers": "#36508C", "Shoes": "#3B2A22",
                  "Cap": "#F2B630", "Backpack": "#6B8E3A", "Eye": "#1A1A1F"}


def monster_controller():
    # Idle, walk, run; attack with its hit frame; stunned until captured; captured plays once.
    return {
        "parameters": [{"name": "walk", "type": "bool"}, {"name": "run", "type": "bool"},
                       {"name": "attack", "type": "trigger"}, {"name": "stunned", "type": "bool"},
                       {"name": "captured", "type": "trigger"}],
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "length": 1.2, "loop": True},
            {"name": "Walk", "length": 0.8, "loop": True},
            {"name": "Run", "length": 0.5, "loop": True},
            {"name": "Attack", "length": 0.8, "loop": False, "events": [{"time": 0.5, "handler": "HitTarget"}]},
            {"name": "Stunned", "length": 1.0, "loop": True},
            {"name": "Captured", "length": 0.6, "loop": False}],
        "transitions": [
            {"from": "Any State", "to": "Stunned", "conditions": [{"parameter": "stunned", "mode": "if"}], "duration": 0.1},
            {"from": "Any State", "to": "Captured", "conditions": [{"parameter": "captured"}], "duration": 0.05},
            {"from": "Captured", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
            {"from": "Stunned", "to": "Idle", "conditions": [{"parameter": "stunned", "mode": "ifNot"}], "duration": 0.1},
            {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walk", "mode": "if"}], "duration": 0.1},
            {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walk", "mode": "ifNot"}], "duration": 0.1},
            {"from": "Walk", "to": "Run", "conditions": [{"parameter": "run", "mode": "if"}], "duration": 0.1},
            {"from": "Run", "to": "Walk", "conditions": [{"parameter": "run", "mode": "ifNot"}], "duration": 0.1},
            {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "attack"}], "duration": 0.05},
            {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "attack"}], "duration": 0.05},
            {"from": "Run", "to": "Attack", "conditions": [{"parameter": "attack"}], "duration": 0.05},
            {"from": "Attack", "to": "Idle", "exitTime": 1.0, "duration": 0.1}]}


def avatar_controller():
    return {
        "parameters": [{"name": "SpeedX", "type": "float", "default": 0}, {"name": "SpeedY", "type": "float", "default": 0},
                       {"name": "Die", "type": "trigger"}, {"name": "Reset", "type": "trigger"}],
        "defaultState": "Idle",
        "states": [{"name": "Idle", "length": 1.5, "loop": True}, {"name": "Walk", "length": 0.7, "loop": True},
                   {"name": "Run", "length": 0.5, "loop": True}, {"name": "Dead", "length": 1.5, "loop": False},
                   {"name": "Respawn", "length": 0.5, "loop": False}],
        "transitions": [
            {"from": "Any State", "to": "Dead", "conditions": [{"parameter": "Die"}], "duration": 0.1},
            {"from": "Dead", "to": "Respawn", "conditions": [{"parameter": "Reset"}]},
            {"from": "Respawn", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
            {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "SpeedY", "mode": "greater", "threshold": 0.2}], "duration": 0.1},
            {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "SpeedY", "mode": "less", "threshold": 0.2}], "duration": 0.1},
            {"from": "Walk", "to": "Run", "conditions": [{"parameter": "SpeedY", "mode": "greater", "threshold": 3.5}], "duration": 0.1},
            {"from": "Run", "to": "Walk", "conditions": [{"parameter": "SpeedY", "mode": "less", "threshold": 3.5}], "duration": 0.1}]}


def part(name, mesh, mat, pos, rot=None, children=None):
    o = {"name": name, "position": list(pos),
         "components": [{"type": "MeshRenderer", "fields": {"mesh": mesh, "sharedMaterials": [mat]}}]}
    if rot:
        o["rotation"] = list(rot)
    if children:
        o["children"] = children
    return o


def avatar_body():
    m = {k: f"player/materials/{k}" for k in AVATAR_COLOURS}
    cap = lambda r, h: {"kind": "Capsule", "radius": r, "height": h, "segments": 16}
    sphere = lambda r: {"kind": "Sphere", "radius": r, "segments": 20}
    box = lambda size, r: {"kind": "RoundedBox", "size": size, "radius": r}
    # Faces +z (the avatar's forward); about 1.6 units tall.
    return {"name": "Body", "children": [
        part("LegL", cap(0.1, 0.55), m["Trousers"], (-0.12, 0.3, 0)),
        part("LegR", cap(0.1, 0.55), m["Trousers"], (0.12, 0.3, 0)),
        part("ShoeL", box([0.17, 0.09, 0.27], 0.04), m["Shoes"], (-0.12, 0.045, 0.04)),
        part("ShoeR", box([0.17, 0.09, 0.27], 0.04), m["Shoes"], (0.12, 0.045, 0.04)),
        part("Torso", box([0.46, 0.5, 0.28], 0.1), m["Shirt"], (0, 0.8, 0)),
        part("ArmL", cap(0.075, 0.5), m["Shirt"], (-0.31, 0.78, 0), (0, 0, -12)),
        part("ArmR", cap(0.075, 0.5), m["Shirt"], (0.31, 0.78, 0), (0, 0, 12)),
        part("HandL", sphere(0.075), m["Skin"], (-0.36, 0.53, 0)),
        part("HandR", sphere(0.075), m["Skin"], (0.36, 0.53, 0)),
        part("Head", sphere(0.2), m["Skin"], (0, 1.25, 0), children=[
            part("EyeL", sphere(0.03), m["Eye"], (-0.07, 0.03, 0.18)),
            part("EyeR", sphere(0.03), m["Eye"], (0.07, 0.03, 0.18)),
            part("Cap", {"kind": "Cylinder", "radius": 0.21, "height": 0.1, "segments": 20}, m["Cap"], (0, 0.13, 0)),
            part("Visor", box([0.3, 0.03, 0.18], 0.01), m["Cap"], (0, 0.09, 0.2))]),
        part("Backpack", box([0.36, 0.4, 0.16], 0.06), m["Backpack"], (0, 0.85, -0.21))]}


def avatar():
    return {
        "name": "Player", "tag": "Player", "layer": "Player",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 60, "constraints": "FreezeRotationX|FreezeRotationZ"}},
            {"type": "CapsuleCollider", "fields": {"radius": 0.35, "height": 1.6, "center": [0, 0.8, 0]}},
            {"type": "Animator", "fields": {"controller": f"{ANIM}/player/Avatar"}},
            {"type": "Player", "fields": {"maxHealth": 100, "entityBody": "Body", "spaceBetweenMonster": 4}},
            {"type": "PlayerMovement", "fields": {"playerSpeed": 5}}],
        "children": [avatar_body()]}


def wild_monster(family, tier=0):
    return {
        "name": family, "tag": "Monster", "layer": "Monster",
        "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "SphereCollider", "fields": {"radius": 0.35, "center": [0, 0.35, 0]}},
            {"type": "NavMeshAgent", "fields": {"speed": WILD["speed"], "radius": 0.4, "height": 1.0,
                                                "acceleration": 10, "angularSpeed": 360, "stoppingDistance": 0.1}},
            {"type": "Animator", "fields": {"controller": f"{ANIM}/monster/{family}"}},
            {"type": "MonsterBehaviour", "fields": dict(
                dict(WILD, maxHealth=WILD["maxHealth"] * (tier + 1)), family=family, familyTier=tier, entityBody="Visual",
                _isWild=True,
                projectileSpawnPoint="Skill/ProjectileSpawnPoint", projectileCooldown=BANDS[0][1],
                **ABILITIES.get(family, {}))},
            {"type": "PossibleDrops", "fields": {"possibleDrops": WILD_DROPS}}],
        # Sight on a layer of its own that meets only bodies that can be targets.
        "children": [{"template": f"prefabs/merge/tiers/{family}/T{tier}", "name": "Visual"},
                     {"template": f"{PREFABS}/skills/{family}/Band0", "name": "Skill"},
                     {"template": "prefabs/hud/MonsterHud", "name": "Hud"},
                     # Yellow sparks over a stunned monster; a puff of confetti when it is caught.
                     {"name": "StunVFX", "position": [0, 0.85, 0], "components": [{"type": "ParticleSystem", "fields": {
                         "playOnAwake": False, "looping": True, "duration": 1.0, "startLifetime": 0.7, "startSpeed": 0.5,
                         "startSize": 0.1, "startColor": "#FFE14D", "rateOverTime": 16, "endAlpha": 0,
                         "sharedMaterials": [f"{DATA}/materials/Spark"]}}]},
                     {"name": "CatchVFX", "position": [0, 0.5, 0], "components": [{"type": "ParticleSystem", "fields": {
                         "playOnAwake": False, "looping": False, "duration": 0.3, "startLifetime": 0.8, "startSpeed": 2.5,
                         "startSize": 0.09, "startColor": "#FF73CC", "rateOverTime": 90, "gravityModifier": 0.6,
                         "endAlpha": 0, "sharedMaterials": [f"{DATA}/materials/Spark"]}}]},
                     {"name": "Sight", "layer": "Sight",
                      "components": [{"type": "SphereCollider", "fields": {"isTrigger": True, "radius": WILD["sightRange"]}}]},
                     # The ribbon of a dash or a hop, in the family's colour; off until one starts.
                     {"name": "Trail", "position": [0, 0.35, 0], "components": [ribbon(SHOTS[family][2], 0.45, 0.4)]}]}


def grid_monster(family, tier):
    """A monster of the player's on a grid, one per family and tier: the catalogue makes these as
    the visual of a monster grid object. It is carried along the avatar's trail when the team
    explores, so its agent starts switched off."""
    return {
        "name": f"{family}_T{tier}", "tag": "Monster", "layer": "PlayerMonster",
        "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "SphereCollider", "fields": {"radius": 0.35, "center": [0, 0.35, 0]}},
            {"type": "NavMeshAgent", "enabled": False, "fields": {"speed": WILD["speed"], "radius": 0.5, "height": 1.0,
                                                                  "acceleration": 10, "angularSpeed": 360,
                                                                  "stoppingDistance": 0.1}},
            {"type": "Animator", "fields": {"controller": f"{ANIM}/monster/{family}"}},
            {"type": "MonsterBehaviour", "fields": dict(
                maxHealth=WILD["maxHealth"] * (tier + 1), family=family, familyTier=tier, entityBody="Visual",
                canRoam=False, _isWild=False, projectileSpawnPoint="Skill/ProjectileSpawnPoint",
                projectileCooldown=BANDS[skill_band(tier)][1])}],
        # Its skill by tier band, and sight on the layer that meets only bodies that can be targets.
        "children": [{"template": f"prefabs/merge/tiers/{family}/T{tier}", "name": "Visual"},
                     {"template": f"{PREFABS}/skills/{family}/Band{skill_band(tier)}", "name": "Skill"},
                     # Badges at the feet, whatever the form's height.
                     {"template": "prefabs/hud/MonsterHud", "name": "Hud"},
                     {"name": "Sight", "layer": "Sight", "components": [
                         {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": WILD["sightRange"]}}]}]}


GRID_TIERS = 3 * len(FORM_FACTORS)  # three tiers per form


def shot_body(kind):
    return {"Sphere": {"kind": "Sphere", "radius": 0.18, "segments": 12},
            "Cone": {"kind": "Cone", "radius": 0.16, "height": 0.4, "segments": 12},
            "Box": {"kind": "RoundedBox", "size": [0.28, 0.28, 0.28], "radius": 0.05},
            "Capsule": {"kind": "Capsule", "radius": 0.12, "height": 0.44, "segments": 12},
            "Cylinder": {"kind": "Cylinder", "radius": 0.21, "height": 0.08, "segments": 14}}[kind]


def ribbon(colour, width, time):
    return {"type": "TrailRenderer", "fields": {"time": time, "minVertexDistance": 0.05, "startWidth": width,
                                                "endWidth": 0.0, "startColor": colour + "E6",
                                                "endColor": colour + "00", "castShadows": False}}


def particles(colour, **fields):
    f = {"playOnAwake": True, "looping": True, "duration": 1.0, "startLifetime": 0.35, "startSpeed": 0.2,
         "startSize": 0.08, "startColor": colour, "rateOverTime": 40, "endAlpha": 0, "endSizeMultiplier": 0.3,
         "simulationSpace": "World", "shape": "Sphere", "shapeRadius": 0.05,
         "sharedMaterials": [f"{DATA}/materials/Spark"]}
    f.update(fields)
    return {"type": "ParticleSystem", "fields": f}


def shot_templates(family):
    skill, kind, colour, body, values = SHOTS[family]
    vfx = f"{PREFABS}/vfx/{family}"
    write(f"{DATA}/materials/Shot{family}.asset.json", {"type": "Material", "fields": {"color": colour}})
    # The burst where a shot lands or is spent: fast sparks of its colour, gone in half a second.
    write(f"{vfx}/Impact.prefab.json", {"name": f"{family}Impact", "components": [particles(
        colour, looping=False, duration=0.1, startLifetime=0.45, startSpeed=3.0, startSize=0.16, rateOverTime=300,
        gravityModifier=0.3, simulationSpace="Local", stopAction="Destroy")]})
    # A hit on a victim adds a white flash, bigger than any spark, and a ring of its colour: a
    # player tells a shot that hurt from one that missed.
    write(f"{vfx}/Hit.prefab.json", {"name": f"{family}Hit", "components": [particles(
        "#FFFFFF", looping=False, duration=0.05, startLifetime=0.3, startSpeed=0.3, startSize=0.7, rateOverTime=120,
        endSizeMultiplier=1.6, simulationSpace="Local", stopAction="Destroy")],
        "children": [{"name": "Ring", "components": [particles(
            colour, looping=False, duration=0.05, startLifetime=0.35, startSpeed=4.5, startSize=0.2, rateOverTime=480,
            shape="Sphere", shapeRadius=0.1, simulationSpace="Local", stopAction="Destroy")]}]})
    fields = dict(values, impactVFX=f"{vfx}/Impact", hitVFX=f"{vfx}/Hit")
    if values.get("hasDamageOverTime"):
        # A ring of slow rising sparks over the area it hurts.
        write(f"{vfx}/Area.prefab.json", {"name": f"{family}Area", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": values["dotRange"]}},
            {"type": "DamageOverTime", "fields": {}},
            particles(colour, startLifetime=0.8, startSpeed=0.6, startSize=0.1, rateOverTime=35,
                      shape="Hemisphere", shapeRadius=values["dotRange"], simulationSpace="Local")]})
        fields["dotPrefab"] = f"{vfx}/Area"
    write(f"{PREFABS}/bullets/{family}.prefab.json", {
        "name": f"{family}Shot",
        "components": [{"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.2}},
                       {"type": kind, "fields": fields}, ribbon(colour, 0.2, 0.25)],
        "children": [part("Body", shot_body(body), f"{DATA}/materials/Shot{family}", (0, 0, 0)),
                     {"name": "Trail", "components": [particles(colour, startSize=0.12, rateOverTime=60)]}]})
    for band, (level, cooldown) in enumerate(BANDS):
        write(f"{PREFABS}/skills/{family}/Band{band}.prefab.json", {
            "name": "Skill",
            "components": [{"type": skill, "fields": {"skillLevel": level,
                                                       "bulletPrefabs": [f"{PREFABS}/bullets/{family}"]}}],
            "children": [{"name": "ProjectileSpawnPoint", "position": SPAWN_POINT}]})


def skill_band(tier):
    return min(tier // 3, len(BANDS) - 1)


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
    for family in BASE_STATS:
        shot_templates(family)
        write(f"{ANIM}/monster/{family}.controller.json", monster_controller())
        write(f"{PREFABS}/wild/{family}.prefab.json", wild_monster(family))
        for tier in range(1, WILD_TIERS):
            write(f"{PREFABS}/wild/{family}_T{tier}.prefab.json", wild_monster(family, tier))
        for tier in range(GRID_TIERS):
            write(f"{PREFABS}/grid/{family}/T{tier}.prefab.json", grid_monster(family, tier))
    write(f"{ANIM}/player/Avatar.controller.json", avatar_controller())
    for name, colour in AVATAR_COLOURS.items():
        write(f"player/materials/{name}.asset.json", {"type": "Material", "fields": {"color": colour}})
    write(f"{PLAYER_PREFABS}/Player.prefab.json", avatar())
    write(f"{DATA}/materials/Spark.asset.json", {"type": "Material", "fields": {"shader": "Particle", "color": "#FFFFFF"}})
    for name, colour in {"Rock": "#8C8A80", "CampMarker": "#F2D98C", "Meadow": "#7CC266",
                         "Bark": "#7A5230", "Leaves": "#3E9E4A"}.items():
        write(f"{DATA}/materials/{name}.asset.json", {"type": "Material", "fields": {"color": colour}})


if __name__ == "__main__":
    main()
