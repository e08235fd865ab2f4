#!/usr/bin/env python3
"""Writes the resource designer data: the drops (one per evolution resource and the crystal, and
the healing berry), their pick-up bursts, the resource nodes with their break bursts, the nodes
of each zone as one template placed by the zone (assets/world/make_world.py). (The wild monsters' drop tables, which name these drops,
are in assets/monster/make_monster_assets.py.)

Run it from the repository root after changing the tables below: the files it writes are the
ones the game loads, and they are committed as written.

Balance of the first zone: the first team (two tier-0 monsters) takes about 5 health a second
off a node, so a node of 16 to 32 health breaks in four to seven seconds while the avatar stands
by. A node drops its resources over its life (one part breaks at each fraction of its health)
and grows back after a minute. A hit
wild monster drops something on one hit in three, so a stunned monster leaves about one drop.

What a player sees: a drop flies out on an arc with a ribbon of its colour, tumbles, then
bobs up and down where it lands. A breaking part throws heavy chunks of its node's colour that fall
back with a dust puff; picking a resource up makes a ring of small sparks of its colour rise
and fade; picking a healing berry up makes green sparks stream up around the avatar."""
import os
import sys

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import write  # noqa: E402

DATA = "resource"             # assets/resource: materials
PREFABS = "prefabs/resource"  # assets/prefabs/resource: drops, nodes, effects, zone placements
SPARK = f"{DATA}/materials/Spark"

# Resource drops: family (tier 0), ribbon colour.
RESOURCES = {
    "EvoResGrey": "#8FA3BF",  # a steel blue: the pale grey of the stone vanished on the grass
    "EvoResYellow": "#FFD91A",
    "EvoResPink": "#FF73CC",
    "Crystal": "#5CE1FF",
    "EvoResRed": "#E62626",
    "EvoResBlack": "#3A3A48",
}
HEAL = dict(name="Heal", colour="#FF4D6A", leaf="#3E9E4A", healingPower=15)

DROP_RADIUS = 0.6     # trigger of a drop: the avatar picks it a little before standing on it
DROP_LIFETIME = 30.0  # [s]

# Nodes: parts (name, mesh, offset, rotation), colour(s), drop, health, resources, respawn.
NODES = {
    "GreyRock": dict(drop="EvoResGrey", health=24, resources=3, respawn=60, colour="#8C8A80", accent="#C9CED6",
                     collider=("Box", [1.8, 1.4, 1.6], [0, 0.7, 0]),
                     parts=[("Base", {"kind": "RoundedBox", "size": [1.6, 0.7, 1.4], "radius": 0.2}, [0, 0.35, 0], None),
                            ("Middle", {"kind": "RoundedBox", "size": [1.0, 0.55, 0.9], "radius": 0.15}, [0.15, 0.95, 0.05], [0, 20, 6]),
                            ("Top", {"kind": "RoundedBox", "size": [0.55, 0.4, 0.5], "radius": 0.12}, [-0.05, 1.4, 0], [8, 40, 0])]),
    "CrystalCluster": dict(drop="Crystal", health=32, resources=4, respawn=60, colour="#5CE1FF", accent="#D4F7FF",
                           collider=("Box", [1.6, 1.6, 1.6], [0, 0.8, 0]),
                           parts=[("Core", {"kind": "Cone", "radius": 0.4, "height": 1.6, "segments": 6}, [0, 0.8, 0], None),
                                  ("Left", {"kind": "Cone", "radius": 0.28, "height": 1.1, "segments": 6}, [-0.5, 0.5, 0.1], [0, 0, 22]),
                                  ("Right", {"kind": "Cone", "radius": 0.26, "height": 1.0, "segments": 6}, [0.5, 0.45, -0.1], [0, 0, -24]),
                                  ("Front", {"kind": "Cone", "radius": 0.22, "height": 0.8, "segments": 6}, [0.1, 0.35, 0.5], [24, 0, 0])]),
    "YellowFlower": dict(drop="EvoResYellow", health=24, resources=3, respawn=60, colour="#FFD91A", accent="#3E9E4A",
                         collider=("Box", [1.4, 1.2, 1.4], [0, 0.6, 0]),
                         parts=[("Bloom0", {"kind": "Sphere", "radius": 0.35, "segments": 14}, [0, 1.0, 0], None),
                                ("Bloom1", {"kind": "Sphere", "radius": 0.28, "segments": 14}, [-0.45, 0.7, 0.15], None),
                                ("Bloom2", {"kind": "Sphere", "radius": 0.25, "segments": 14}, [0.45, 0.6, -0.1], None)]),
    "PinkShroom": dict(drop="EvoResPink", health=24, resources=3, respawn=60, colour="#FF73CC", accent="#F5E6D3",
                       collider=("Box", [1.6, 1.3, 1.6], [0, 0.65, 0]),
                       parts=[("Cap0", {"kind": "Sphere", "radius": 0.5, "segments": 16}, [0, 1.0, 0], None),
                              ("Cap1", {"kind": "Sphere", "radius": 0.35, "segments": 16}, [-0.55, 0.6, 0.2], None),
                              ("Cap2", {"kind": "Sphere", "radius": 0.3, "segments": 16}, [0.55, 0.5, -0.15], None)]),
    # Red for the Fennominion's and the Devilain's forms, black for the Devilain's and the
    # Racoonter's: every family met has the resource of its next form somewhere.
    "EmberRock": dict(drop="EvoResRed", health=28, resources=3, respawn=60, colour="#C23A2A", accent="#FF9A3D",
                      collider=("Box", [1.8, 1.4, 1.6], [0, 0.7, 0]),
                      parts=[("Base", {"kind": "RoundedBox", "size": [1.6, 0.7, 1.4], "radius": 0.25}, [0, 0.35, 0], None),
                             ("Ember", {"kind": "Sphere", "radius": 0.4, "segments": 12}, [0.1, 0.95, 0], None),
                             ("Spark", {"kind": "Cone", "radius": 0.25, "height": 0.6, "segments": 6}, [-0.45, 0.9, 0.2], [0, 0, 18])]),
    "DarkOre": dict(drop="EvoResBlack", health=32, resources=3, respawn=60, colour="#2E2A38", accent="#9B7FE0",
                    collider=("Box", [1.6, 1.6, 1.6], [0, 0.8, 0]),
                    parts=[("Base", {"kind": "RoundedBox", "size": [1.5, 0.8, 1.3], "radius": 0.2}, [0, 0.4, 0], None),
                           ("Vein", {"kind": "Cone", "radius": 0.3, "height": 0.9, "segments": 5}, [0.3, 1.1, 0], [0, 0, -12]),
                           ("Shard", {"kind": "Cone", "radius": 0.22, "height": 0.8, "segments": 5}, [-0.35, 1.0, 0.2], [10, 0, 16])]),
    "BerryBush": dict(drop="Heal", health=16, resources=2, respawn=45, colour="#3E9E4A", accent="#FF4D6A",
                      collider=("Box", [1.6, 1.2, 1.6], [0, 0.6, 0]),
                      parts=[("Leaves0", {"kind": "Sphere", "radius": 0.6, "segments": 16}, [0, 0.6, 0], None),
                             ("Leaves1", {"kind": "Sphere", "radius": 0.45, "segments": 16}, [0.3, 1.05, 0.1], None)]),
}

# Zone 0: where each node stands (away from the spawn points, the trees, the rocks and the cave).
ZONE0 = [("GreyRock", "GreyRock0", [3, 0, 10]), ("BerryBush", "BerryBush0", [-3, 0, 10]),
         ("CrystalCluster", "CrystalCluster0", [9, 0, 11]), ("YellowFlower", "YellowFlower0", [-12, 0, 41]),
         ("PinkShroom", "PinkShroom0", [12, 0, 40]), ("EmberRock", "EmberRock0", [-11, 0, 28])]

# The nodes of the later zones (world coordinates; each zone's template stands at the origin).
# None stands near the haven bag's pad, 6.5 m east and north of the zone's spot: a player fighting
# a node there would be taken into the bag.
ZONES = {
    "Zone1Resources": [("GreyRock", "GreyRock0", [-10, 0, 64]), ("DarkOre", "DarkOre0", [11, 0, 64]),
                       ("YellowFlower", "YellowFlower0", [-11, 0, 80]), ("BerryBush", "BerryBush0", [1, 0, 80]),
                       ("CrystalCluster", "CrystalCluster0", [11, 0, 84])],
    "Zone2Resources": [("EmberRock", "EmberRock0", [-10, 0, 108]), ("EmberRock", "EmberRock1", [10, 0, 126]),
                       ("YellowFlower", "YellowFlower0", [-11, 0, 124]), ("BerryBush", "BerryBush0", [-11, 0, 113]),
                       ("CrystalCluster", "CrystalCluster0", [-5, 0, 132]), ("GreyRock", "GreyRock0", [8, 0, 100])],
    "Zone3Resources": [("PinkShroom", "PinkShroom0", [-10, 0, 152]), ("PinkShroom", "PinkShroom1", [11, 0, 170]),
                       ("CrystalCluster", "CrystalCluster0", [8, 0, 144]), ("CrystalCluster", "CrystalCluster1", [-11, 0, 172]),
                       ("BerryBush", "BerryBush0", [-4, 0, 160]), ("DarkOre", "DarkOre0", [5, 0, 176])],
    "Zone4Resources": [("GreyRock", "GreyRock0", [-10, 0, 196]), ("GreyRock", "GreyRock1", [10, 0, 214]),
                       ("CrystalCluster", "CrystalCluster0", [8, 0, 188]), ("BerryBush", "BerryBush0", [-4, 0, 204]),
                       ("BerryBush", "BerryBush1", [4, 0, 218]), ("EmberRock", "EmberRock0", [-11, 0, 214]),
                       ("YellowFlower", "YellowFlower0", [-11, 0, 222])],
    "Zone5Resources": [("DarkOre", "DarkOre0", [-10, 0, 240]), ("DarkOre", "DarkOre1", [10, 0, 258]),
                       ("EmberRock", "EmberRock0", [8, 0, 232]), ("PinkShroom", "PinkShroom0", [-11, 0, 258]),
                       ("BerryBush", "BerryBush0", [-4, 0, 248]), ("BerryBush", "BerryBush1", [4, 0, 262]),
                       ("CrystalCluster", "CrystalCluster0", [-5, 0, 268])],
}


def drop_path(name):
    return f"{PREFABS}/drops/{name}"


def particles(colour, **fields):
    f = {"playOnAwake": True, "looping": False, "duration": 0.1, "startLifetime": 0.6, "startSpeed": 2.0,
         "startSize": 0.1, "startColor": colour, "rateOverTime": 200, "endAlpha": 0, "endSizeMultiplier": 0.4,
         "simulationSpace": "World", "shape": "Sphere", "shapeRadius": 0.1, "stopAction": "None",
         "sharedMaterials": [SPARK]}
    f.update(fields)
    return {"type": "ParticleSystem", "fields": f}


def one_shot(name, children, life=1.5):
    """An effect object that removes itself once its bursts are over."""
    return {"name": name, "components": [{"type": "ParticleSystem", "fields": {
        "playOnAwake": True, "looping": False, "duration": life, "rateOverTime": 0, "startLifetime": 0.05,
        "stopAction": "Destroy", "sharedMaterials": [SPARK]}}], "children": children}


def pick_vfx(name, colour):
    # A ring of sparks of the resource's colour rising and fading around the avatar, and a white
    # flash where it went in.
    return one_shot(f"Pick{name}", [
        {"name": "Ring", "position": [0, 0.6, 0], "components": [particles(
            colour, startSpeed=2.2, startSize=0.18, startLifetime=0.9, rateOverTime=500, gravityModifier=-0.3,
            shape="Hemisphere", shapeRadius=0.6, endSizeMultiplier=0.2)]},
        {"name": "Flash", "position": [0, 0.8, 0], "components": [particles(
            "#FFFFFF", startSpeed=0.1, startSize=1.1, startLifetime=0.3, rateOverTime=40, endSizeMultiplier=1.8)]}])


def heal_vfx():
    # Green sparks streaming up around the avatar, slower and longer than a resource's ring.
    return one_shot("PickHeal", [
        {"name": "Stream", "components": [particles(
            "#5FE36A", duration=0.6, startSpeed=2.0, startSize=0.2, startLifetime=1.2, rateOverTime=140,
            gravityModifier=-0.25, shape="Cone", shapeAngle=12, shapeRadius=0.5)]},
        {"name": "Glow", "position": [0, 0.8, 0], "components": [particles(
            "#B8FFB0", startSpeed=0.2, startSize=1.2, startLifetime=0.45, rateOverTime=30, endSizeMultiplier=1.6)]}],
        life=2.0)


def break_vfx(name, node):
    # Heavy chunks of the node's colour that fall back, and a slow dust puff.
    return one_shot(f"Break{name}", [
        {"name": "Chunks", "components": [particles(node["colour"], startSpeed=4.5, startSize=0.22,
                                                    startLifetime=0.9, rateOverTime=180, gravityModifier=1.2,
                                                    endAlpha=1, endSizeMultiplier=0.7, shape="Cone",
                                                    shapeAngle=40, shapeRadius=0.3)]},
        {"name": "Bits", "components": [particles(node["accent"], startSpeed=3.0, startSize=0.12,
                                                  startLifetime=0.7, rateOverTime=150, gravityModifier=0.8,
                                                  shape="Sphere", shapeRadius=0.3)]},
        {"name": "Dust", "components": [particles("#D9CDB8", startSpeed=0.6, startSize=0.6, startLifetime=1.0,
                                                  rateOverTime=60, endSizeMultiplier=2.0, shape="Hemisphere",
                                                  shapeRadius=0.5)]}], life=1.6)


def trail(colour):
    return {"name": "Trail", "components": [{"type": "TrailRenderer", "fields": {
        "time": 0.35, "minVertexDistance": 0.05, "startWidth": 0.22, "endWidth": 0.0,
        "startColor": colour, "endColor": colour[:7] + "00", "sharedMaterials": [SPARK]}}]}


def drop_root(name, component, fields, visual, colour):
    return {"name": name, "layer": "PlayerDetector",
            "components": [{"type": "SphereCollider", "fields": {"isTrigger": True, "radius": DROP_RADIUS}},
                           {"type": component, "fields": dict(fields, _lifeTime=DROP_LIFETIME,
                                                              pickVFXPrefab=f"{PREFABS}/vfx/Pick{name}")}],
            "children": [visual, trail(colour)]}


def heal_visual():
    m = f"{DATA}/materials"
    return {"name": "Visual", "children": [
        {"name": "Berry", "components": [{"type": "MeshRenderer", "fields": {
            "mesh": {"kind": "Sphere", "radius": 0.3, "segments": 16}, "sharedMaterials": [f"{m}/HealBerry"]}}]},
        {"name": "Leaf", "position": [0.08, 0.2, 0], "rotation": [0, 0, -35], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": {"kind": "RoundedBox", "size": [0.16, 0.04, 0.09], "radius": 0.02},
                                                "sharedMaterials": [f"{m}/HealLeaf"]}}]}]}


def node(name, n):
    m = f"{DATA}/materials"
    kind, size, center = n["collider"]
    parts = []
    for i, (part, mesh, pos, rot) in enumerate(n["parts"]):
        # Every other part takes the accent colour, so the parts read apart as they break.
        mat = f"{m}/{name}" if i % 2 == 0 or name in ("YellowFlower", "PinkShroom") else f"{m}/{name}Accent"
        o = {"name": part, "position": pos, "components": [{"type": "MeshRenderer", "fields": {
            "mesh": mesh, "sharedMaterials": [mat]}}]}
        if rot:
            o["rotation"] = rot
        parts.append(o)
    if name in ("YellowFlower", "PinkShroom"):
        # Stalks stay when the blooms break.
        parts.append({"name": "Stalks", "position": [0, 0.3, 0], "components": [{"type": "MeshRenderer", "fields": {
            "mesh": {"kind": "Cylinder", "radius": 0.12, "height": 0.6, "segments": 10},
            "sharedMaterials": [f"{m}/{name}Accent"]}}]})
    return {"name": name, "layer": "Resource",
            # A kinematic body, so that shots (triggers without a body) meet it.
            "components": [{"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
                           {"type": f"{kind}Collider", "fields": {"size": size, "center": center}},
                           {"type": "ResourceZone", "fields": {
                               "maxHealth": n["health"], "entityBody": "Body", "resourcesAvailable": n["resources"],
                               "resourceDropPrefab": drop_path(n["drop"]), "respawnDelay": n["respawn"],
                               "healthParts": [f"Body/{p[0]}" for p in n["parts"]],
                               "vfx_partDestroyed": f"{PREFABS}/vfx/Break{name}", "radiusMax": 2.5}}],
            # The health bar just over the node's top, and its minimap icon.
            "children": [{"name": "Body", "children": parts},
                         {"template": "prefabs/hud/ResourceHud", "name": "Hud", "position": [0, 2 * center[1], 0]}]}


def main():
    write(f"{DATA}/materials/Spark.asset.json", {"type": "Material", "fields": {"shader": "Particle", "color": "#FFFFFF"}})
    write(f"{DATA}/materials/HealBerry.asset.json", {"type": "Material", "fields": {"color": HEAL["colour"]}})
    write(f"{DATA}/materials/HealLeaf.asset.json", {"type": "Material", "fields": {"color": HEAL["leaf"]}})
    for family, colour in RESOURCES.items():
        visual = {"template": f"prefabs/merge/tiers/{family}/T0", "name": "Visual", "position": [0, -0.45, 0],
                  "scale": [1.4, 1.4, 1.4]}
        write(f"{drop_path(family)}.prefab.json",
              drop_root(family, "ResourceDrop", {"mergeFamily": family, "tier": 0}, visual, colour))
        write(f"{PREFABS}/vfx/Pick{family}.prefab.json", pick_vfx(family, colour))
    write(f"{drop_path(HEAL['name'])}.prefab.json",
          drop_root(HEAL["name"], "HealingDrop", {"healingPower": HEAL["healingPower"]}, heal_visual(), HEAL["colour"]))
    write(f"{PREFABS}/vfx/PickHeal.prefab.json", heal_vfx())
    for name, n in NODES.items():
        write(f"{DATA}/materials/{name}.asset.json", {"type": "Material", "fields": {"color": n["colour"]}})
        write(f"{DATA}/materials/{name}Accent.asset.json", {"type": "Material", "fields": {"color": n["accent"]}})
        write(f"{PREFABS}/vfx/Break{name}.prefab.json", break_vfx(name, n))
        write(f"{PREFABS}/nodes/{name}.prefab.json", node(name, n))
    for zone, nodes in dict(Zone0Resources=ZONE0, **ZONES).items():
        write(f"{PREFABS}/{zone}.prefab.json", {"name": "Resources", "children": [
            {"template": f"{PREFABS}/nodes/{kind}", "name": name, "position": pos} for kind, name, pos in nodes]})


if __name__ == "__main__":
    main()
