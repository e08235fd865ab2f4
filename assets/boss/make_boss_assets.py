#!/usr/bin/env python3
"""Writes the bosses' designer data: the boss animator controller, the bosses' templates with
their attack patterns and ground markers, their shot and effects, the boss-beaten panel, and
the boss test scene.

Run it from the repository root after changing the tables below: the files it writes are the
ones the game loads, and they are committed as written.

Balance (the avatar starts with 100 health; a first team is two tier-0 monsters, each hitting
for about 3.5 every 0.8 s, so about 8 health a second together):
- the zone-0 boss sees the avatar from 7 m, about as far as the exploring camera shows ahead of
  the avatar, so no attack starts from off the screen; it has 120 health: about 15 s of fire from a first team, longer while the
  avatar dodges out of its range; its attack multiplier is 2;
- each pattern is announced except the plain shots: a red disc under the avatar 1.5 s before a
  blast there, a ring round the boss before it slams, a strip along the ground before a line;
  a player who watches the ground takes only the shots (8 each);
- a player who ignores everything takes about 35 health per loop of patterns (about 14 s): in a
  headless run the starting team, standing 4.5 m in front of it and never moving, beat it in 31 s
  and the avatar was left with 22 health, so only standing still for a third loop loses;
- the test boss guards no zone: 20 health, soft hits, for scenarios and for a look at every
  pattern kind.

The order of a boss's children matters: its sight volume comes first (the first trigger sphere
among its children is its sight), its patterns play in the order they are listed, and every
pattern and the line's area carry a kinematic body of their own so that their volumes report to
them and not to the boss's sight."""
import copy
import json
import os
import sys

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import write  # noqa: E402

DATA = "boss"               # assets/boss: materials
PREFABS = "prefabs/boss"    # assets/prefabs/boss: bosses, shot, effects, panel
ANIM = "anim/boss"
SPARK = "monster/materials/Spark"

COLOURS = {
    "Marker": "#FF3B3066",      # the ground warnings: translucent red
    "MarkerEdge": "#FF3B30CC",
    "Shot": "#FF5A1F",
    "PanelBack": "#1E2333F2",
    "PanelButton": "#4DBF4D",
}

# name: health, stats, speed, sight, pause between patterns, the look (family, tier, scale), id,
# and the patterns in playing order.
BOSSES = {
    "BossGreenHill": dict(
        maxHealth=120, attack=2.0, contact=2.0, speed=1.4, sight=7.0, pause=1.2,
        look=("MonsterRacoonter", 8, 2.4), bossID="",
        # One hit in five or so lets something fall: a berry, a crystal or a pink resource.
        drops=[None] * 11 + ["Heal", "Crystal", "EvoResPink"],
        patterns=[
            ("Bullets", dict(attackRange=9)),
            ("Bullets", dict(attackRange=9)),
            ("Blast", dict(attackPower=6, attackRange=2.2, previewDuration=1.5)),
            ("Bullets", dict(attackRange=9)),
            ("Slam", dict(attackPower=5, attackRange=3.5, previewDuration=1.0)),
            ("Line", dict(attackPower=6, attackRange=10, previewDuration=1.2)),
        ]),
    # Each later boss stands at the end of its zone and opens the next one: more health, harder
    # hits, shorter pauses and longer loops, met by a team that the zones before it have grown
    # (forms of tier 1 to 5 by then).
    "BossForest": dict(
        maxHealth=220, attack=2.4, contact=2.4, speed=1.4, sight=9.0, pause=1.1,
        look=("MonsterDevilain", 5, 2.6), bossID="",
        drops=[None] * 10 + ["Heal", "Crystal", "EvoResBlack", "EvoResRed"],
        patterns=[
            ("Bullets", dict(attackRange=9)),
            ("Blast", dict(attackPower=6, attackRange=2.4, previewDuration=1.4)),
            ("Bullets", dict(attackRange=9)),
            ("Line", dict(attackPower=6, attackRange=10, previewDuration=1.2)),
            ("Slam", dict(attackPower=6, attackRange=3.5, previewDuration=1.0)),
            ("Blast", dict(attackPower=6, attackRange=2.4, previewDuration=1.4)),
        ]),
    "BossDesert": dict(
        maxHealth=360, attack=2.8, contact=2.8, speed=1.4, sight=9.5, pause=1.0,
        look=("MonsterFennominion", 8, 2.8), bossID="",
        drops=[None] * 10 + ["Heal", "Heal", "Crystal", "EvoResRed", "EvoResYellow"],
        patterns=[
            ("Bullets", dict(attackRange=9.5)),
            ("Line", dict(attackPower=7, attackRange=11, previewDuration=1.1)),
            ("Blast", dict(attackPower=7, attackRange=2.6, previewDuration=1.3)),
            ("Bullets", dict(attackRange=9.5)),
            ("Slam", dict(attackPower=7, attackRange=3.8, previewDuration=1.0)),
            ("Line", dict(attackPower=7, attackRange=11, previewDuration=1.1)),
        ]),
    "BossFantasy": dict(
        maxHealth=520, attack=3.2, contact=3.2, speed=1.4, sight=10.0, pause=0.9,
        look=("MonsterPompom", 8, 2.8), bossID="",
        drops=[None] * 10 + ["Heal", "Heal", "Crystal", "EvoResPink", "EvoResBlack"],
        patterns=[
            ("Blast", dict(attackPower=8, attackRange=2.8, previewDuration=1.2)),
            ("Bullets", dict(attackRange=10)),
            ("Slam", dict(attackPower=8, attackRange=4.0, previewDuration=0.9)),
            ("Blast", dict(attackPower=8, attackRange=2.8, previewDuration=1.2)),
            ("Line", dict(attackPower=8, attackRange=12, previewDuration=1.0)),
            ("Bullets", dict(attackRange=10)),
            ("Slam", dict(attackPower=8, attackRange=4.0, previewDuration=0.9)),
        ]),
    "BossSnowField": dict(
        maxHealth=720, attack=3.6, contact=3.6, speed=1.4, sight=10.0, pause=0.8,
        look=("MonsterPelimbo", 8, 3.0), bossID="",
        drops=[None] * 10 + ["Heal", "Heal", "Crystal", "EvoResGrey", "EvoResBlack", "EvoResRed"],
        patterns=[
            ("Line", dict(attackPower=9, attackRange=12, previewDuration=1.0)),
            ("Bullets", dict(attackRange=10)),
            ("Blast", dict(attackPower=9, attackRange=3.0, previewDuration=1.1)),
            ("Slam", dict(attackPower=9, attackRange=4.2, previewDuration=0.9)),
            ("Bullets", dict(attackRange=10)),
            ("Line", dict(attackPower=9, attackRange=12, previewDuration=1.0)),
            ("Blast", dict(attackPower=9, attackRange=3.0, previewDuration=1.1)),
        ]),
    "BossTest": dict(
        maxHealth=20, attack=1.0, contact=1.0, speed=1.2, sight=8.0, pause=1.0,
        look=("MonsterPompom", 5, 1.8), bossID="BossTest",
        patterns=[
            ("Blast", dict(attackPower=2, attackRange=2.0, previewDuration=2.0)),
            ("Line", dict(attackPower=2, attackRange=8, previewDuration=1.5)),
            ("Slam", dict(attackPower=2, attackRange=3.0, previewDuration=1.0)),
            ("Bullets", dict(attackRange=8)),
        ]),
}
SHOT = dict(attackPower=4, range=9, moveSpeed=7)  # the boss's shot: 4 x the boss's multiplier
LINE_RADIUS = 2.0                                # the line's area, as the pattern sets it
SPAWN_POINT = [0, 1.0, 1.3]


def material(name):
    return f"{DATA}/materials/{name}"


def particles(colour, **fields):
    f = {"playOnAwake": False, "looping": False, "duration": 0.15, "startLifetime": 0.5, "startSpeed": 4.0,
         "startSize": 0.16, "startColor": colour, "rateOverTime": 400, "endAlpha": 0, "endSizeMultiplier": 0.3,
         "simulationSpace": "World", "shape": "Sphere", "shapeRadius": 0.2, "sharedMaterials": [SPARK]}
    f.update(fields)
    return {"type": "ParticleSystem", "fields": f}


def disc(name, radius, edge=False):
    """A flat disc on the ground, just above it so it never flickers with the grass."""
    return {"name": name, "position": [0, 0.03 if not edge else 0.025, 0], "components": [{
        "type": "MeshRenderer", "fields": {
            "mesh": {"kind": "Cylinder", "radius": radius, "height": 0.02, "segments": 40},
            "sharedMaterials": [material("MarkerEdge" if edge else "Marker")]}}]}


def kinematic():
    return {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}}


def pattern(kind, index, values):
    name = f"{kind}{index}"
    here = f"Patterns/{name}"  # paths in a template start at its root
    base = dict(values)
    if kind == "Bullets":
        return {"name": name, "components": [kinematic(), {"type": "BulletPattern", "fields": dict(
            base, bulletPrefab=f"{PREFABS}/BossShot")}]}
    r = values["attackRange"]
    if kind in ("Blast", "Slam"):
        # The marker: a pale disc of the blast's size with a brighter rim.
        marker = {"name": "Marker", "active": False, "children": [disc("Fill", r), disc("Rim", r + 0.15, edge=True)]}
        return {"name": name, "components": [
            kinematic(),
            {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": r}},
            {"type": "CircularExplosionAttackPattern", "fields": dict(
                base, targetPlayer=(kind == "Blast"), bossCanMoveWhileAiming=(kind == "Blast"),
                attackHasPreview=True, attackPreview=f"{here}/Marker", attackVFX=f"{here}/Burst", _sphereCollider=here)}],
            "children": [marker, {"name": "Burst", "position": [0, 0.2, 0], "components": [particles(
                "#FFB03B", shape="Hemisphere", shapeRadius=r * 0.6, startSpeed=3.0 + r, rateOverTime=600)]}]}
    # A line: a strip as wide as its area, from the boss to where the area stops.
    length = r
    strip = {"name": "Marker", "active": False, "position": [0, 0.03, length / 2], "components": [{
        "type": "MeshRenderer", "fields": {"mesh": {"kind": "Box", "size": [2 * LINE_RADIUS, 0.02, length]},
                                           "sharedMaterials": [material("MarkerEdge")]}}]}
    return {"name": name, "components": [kinematic(), {"type": "ForwardLineAttack", "fields": dict(
        base, attackHasPreview=True, attackPreview=f"{here}/Marker", bossCanMoveWhileAiming=False, attackVFX=f"{here}/Dust",
        dot=f"LineArea{index}")}],
        "children": [strip, {"name": "Dust", "position": [0, 0.2, 0.8], "components": [particles(
            "#C9A27A", startSpeed=2.0, rateOverTime=250)]}]}


def line_area(index):
    # The area a line sends along the ground: a burning patch that hurts what it runs over.
    return {"name": f"LineArea{index}", "active": False, "components": [
        kinematic(),
        {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": LINE_RADIUS}},
        {"type": "DamageOverTime", "fields": {"_sphere": f"LineArea{index}"}},
        particles("#FF7A1F", looping=True, playOnAwake=True, duration=1.0, startLifetime=0.5, startSpeed=1.2,
                  startSize=0.22, rateOverTime=160, shape="Hemisphere", shapeRadius=LINE_RADIUS * 0.8,
                  simulationSpace="World")],
        "children": [disc("Patch", LINE_RADIUS, edge=True)]}


def boss(name, d):
    family, tier, scale = d["look"]
    children = [
        {"name": "Sight", "layer": "Sight",
         "components": [{"type": "SphereCollider", "fields": {"isTrigger": True, "radius": d["sight"]}}]},
        # The tier models look towards -z; the boss walks towards +z.
        {"template": f"prefabs/merge/tiers/{family}/T{tier}", "name": "Visual", "scale": scale,
         "rotation": [0, 180, 0]},
        {"name": "ProjectileSpawnPoint", "position": SPAWN_POINT},
        # Ring, health bar and minimap mark, as large as the body.
        {"template": "prefabs/hud/BossHud", "name": "Hud", "scale": scale},
    ]
    lines = []
    patterns = []
    for i, (kind, values) in enumerate(d["patterns"]):
        patterns.append(pattern(kind, i, values))
        if kind == "Line":
            lines.append(line_area(i))
    children.append({"name": "Patterns", "children": patterns})
    children += lines
    fields = dict(
        maxHealth=d["maxHealth"], family=family, familyTier=tier, entityBody="Visual", _isWild=True,
        _hasCustomizedStats=True, _statsCustomized={"attackMultiplier": d["attack"], "damageOnContact": d["contact"]},
        canRoam=False, canMove=False, speed=d["speed"], maxMoveRange=2.0, delayUpdateDestination=0.3,
        sightRange=d["sight"], projectileSpawnPoint="ProjectileSpawnPoint", poofVFXPrefab=f"{PREFABS}/vfx/Poof",
        delayBetweenTwoPatterns=d["pause"], _circleHpBar="Hud/Ring")
    if d["bossID"]:
        fields["bossID"] = d["bossID"]
    return {
        "name": name, "tag": "Monster", "layer": "Monster",
        "components": [
            kinematic(),
            {"type": "SphereCollider", "fields": {"radius": 0.45 * scale, "center": [0, 0.45 * scale, 0]}},
            {"type": "NavMeshAgent", "fields": {"speed": d["speed"], "radius": 0.45 * scale, "height": 1.0 * scale,
                                                "acceleration": 8, "angularSpeed": 240, "stoppingDistance": 0.2}},
            {"type": "Animator", "fields": {"controller": f"{ANIM}/Boss"}},
            {"type": "BossMonster", "fields": fields}] + drop_table(d),
        "children": children}


def drop_table(d):
    # The drops are written by assets/resource/make_resource_assets.py.
    if not d.get("drops"):
        return []
    return [{"type": "PossibleDrops", "fields": {"possibleDrops": [
        f"prefabs/resource/drops/{x}" if x else None for x in d["drops"]]}}]


def boss_controller():
    # Idle and walk; the attack clip strikes at its hit frame (0.45 of 0.9 s).
    return {
        "parameters": [{"name": "walk", "type": "bool"}, {"name": "run", "type": "bool"},
                       {"name": "attack", "type": "trigger"}],
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "length": 1.4, "loop": True},
            {"name": "Walk", "length": 1.0, "loop": True},
            {"name": "Attack", "length": 0.9, "loop": False, "events": [{"time": 0.5, "handler": "HitTarget"}]}],
        "transitions": [
            {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walk", "mode": "if"}], "duration": 0.15},
            {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walk", "mode": "ifNot"}], "duration": 0.15},
            {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "attack"}], "duration": 0.05},
            {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "attack"}], "duration": 0.05},
            {"from": "Attack", "to": "Idle", "exitTime": 1.0, "duration": 0.1}]}


def shot():
    return {
        "name": "BossShot",
        "components": [{"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.3}},
                       {"type": "StraightBullet", "fields": dict(SHOT, impactVFX=f"{PREFABS}/vfx/ShotImpact")}],
        "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "fields": {
                         "mesh": {"kind": "Sphere", "radius": 0.25, "segments": 14},
                         "sharedMaterials": [material("Shot")]}}]},
                     {"name": "Trail", "components": [particles(
                         COLOURS["Shot"], playOnAwake=True, looping=True, duration=1.0, startLifetime=0.35,
                         startSpeed=0.2, startSize=0.14, rateOverTime=50, shapeRadius=0.08)]}]}


def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                                 "pivot": list(pivot), "anchoredPosition": list(pos),
                                                 "sizeDelta": list(size)}}


def label(name, key, pos, size, font):
    return {"name": name, "layer": "UI", "components": [
        rect((0.5, 0.5), (0.5, 0.5), pos, size),
        {"type": "Text", "fields": {"text": "", "fontSize": font, "alignment": "MiddleCenter", "color": "#FFFFFF",
                                    "raycastTarget": False}},
        {"type": "I18nText", "fields": {"key": key}}]}


def beaten_panel():
    # Shown over the game: a title, the rewards, and a button that sends it away (y grows downwards).
    return {
        "name": "BossBeatenPanel", "layer": "UI", "active": False,
        "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 40), (440, 360)),
                       {"type": "Image", "fields": {"color": COLOURS["PanelBack"]}},
                       {"type": "BossBeatenPanel", "fields": {"continueButton": "ContinueButton"}}],
        "children": [
            label("Title", "bossBeaten.title", (0, -120), (400, 70), 44),
            label("Reward", "bossBeaten.reward", (0, -30), (400, 90), 30),
            {"name": "ContinueButton", "layer": "UI", "components": [
                rect((0.5, 0.5), (0.5, 0.5), (0, 105), (240, 80)),
                {"type": "Image", "fields": {"color": COLOURS["PanelButton"]}},
                {"type": "Button"}],
             "children": [label("Label", "bossBeaten.continue", (0, 0), (240, 80), 34)]}]}


# The test scene takes these top-level objects of the Game scene as they are, and its world is
# the base camp with a meadow to the north where the test boss waits.
GAME_SCENE = "scenes/Game.scene.json"
KEPT = ["OVManager", "Managers", "CurrencyManager", "prefabs/monster/ManagerMonsterRank", "Main Camera", "Game",
        "Sun", "HavenBag", "Player", "Cam", "EventSystem"]
TEST_BOSS_AT = [0, 0, 14]


def boss_test_scene():
    with open(os.path.join("assets", GAME_SCENE)) as f:
        game = json.load(f)
    by_name = {o.get("name") or o.get("template"): o for o in game["objects"]}
    objects = [copy.deepcopy(by_name[n]) for n in KEPT if n in by_name]
    world = copy.deepcopy(by_name["World"])
    world["children"] = [c for c in world.get("children", []) if c.get("name") == "BaseCamp"]
    # A stage of its own: it keeps no tile cache (the Game scene's would be rebuilt for it).
    for c in world.get("components", []):
        c.get("fields", {}).pop("cacheFile", None)
    # North of the base camp's own ground (which ends at z = 8), so the two never overlap.
    world["children"].append({"name": "Meadow", "layer": "Ground", "position": [0, -0.5, 20], "components": [
        {"type": "BoxCollider", "fields": {"size": [24, 1, 24]}},
        {"type": "MeshRenderer", "fields": {"mesh": {"kind": "Box", "size": [24, 1, 24]},
                                            "sharedMaterials": ["monster/materials/Meadow"]}}]})
    world["children"].append({"template": f"{PREFABS}/BossTest", "name": "BossTest", "position": TEST_BOSS_AT,
                              "rotation": [0, 180, 0]})
    objects.insert(objects.index(next(o for o in objects if o.get("name") == "Player")), world)
    return {"// what": "the Game scene's managers, menus, grids, avatar and camera, with the test boss (it guards no "
                       "zone) on a meadow north of the base camp: for tests; written by " + "assets/boss/make_boss_assets.py",
            "objects": objects}


def main():
    for name, colour in COLOURS.items():
        fields = {"shader": "Unlit", "color": colour}
        if len(colour) == 9:
            fields["renderQueue"] = 3000
        write(f"{DATA}/materials/{name}.asset.json", {"type": "Material", "fields": fields})
    write(f"{ANIM}/Boss.controller.json", boss_controller())
    write(f"{PREFABS}/BossShot.prefab.json", shot())
    write(f"{PREFABS}/vfx/ShotImpact.prefab.json", {"name": "BossShotImpact", "components": [particles(
        COLOURS["Shot"], playOnAwake=True, stopAction="Destroy")]})
    # The puff a beaten boss leaves (the boss triples its scale).
    write(f"{PREFABS}/vfx/Poof.prefab.json", {"name": "BossPoof", "components": [particles(
        "#FFFFFF", playOnAwake=True, startLifetime=0.8, startSpeed=2.0, startSize=0.3, rateOverTime=300,
        gravityModifier=-0.2, stopAction="Destroy")]})
    for name, d in BOSSES.items():
        write(f"{PREFABS}/{name}.prefab.json", boss(name, d))
    write(f"{PREFABS}/BossBeatenPanel.prefab.json", beaten_panel())
    write("scenes/BossTest.scene.json", boss_test_scene())


if __name__ == "__main__":
    main()
