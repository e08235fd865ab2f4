#!/usr/bin/env python3
"""Writes the world's zones: one template per zone (prefabs/world/<Zone>.prefab.json) from the
short descriptions in ZONES below, and the materials their colours need.

Run it from the repository root after changing a description: the files it writes are the ones
the game loads, and they are committed as written. The Game scene's World object holds one
instance line per zone, in the order of the world's path (neighbours are neighbours in that
order).

A description says, in the zone's own world coordinates (the instance stands at the origin):
- ground: centre and size of the walkable box, and its colour;
- paths: flat strips drawn on the ground (from, to, width), for the eye only;
- rocks: (position x, z, size x, y, z); trees: (x, z, height);
- spawns: (family, x, z) or (family, x, z, tier), wild monsters of prefabs/monster/wild; ranks:
  the zone's weighted rank table (monster/ranks/<ranks>), none for the rank manager's own;
- spots: base-camp spots (id, x, z, first spot of the game?);
- barrier: the wall that closes the zone until its boss is beaten (key, z, boss placement);
- caves: name, mouth (x, z) on the zone's east edge, interior origin (x, z) away from the
  zones, and the spawns and resource nodes inside (node template name, x, z);
- nests: (id, x, z), egg nests of prefabs/realtime (the id is the nest's saved timer);
- extras: further template instances under the zone (resource nodes, nests, bosses...), written
  as scene objects are: {"template": ..., "name": ..., "position": ...}.
"""
import os
import sys

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import write  # noqa: E402

PREFABS = "prefabs/world"
MATERIALS = "world/materials"

# Colours of the world; a zone names them by key.
COLOURS = {
    "Meadow": ("monster/materials/Meadow", None),
    "Rock": ("monster/materials/Rock", None),
    "Bark": ("monster/materials/Bark", None),
    "Leaves": ("monster/materials/Leaves", None),
    "Path": (f"{MATERIALS}/Path", "#D9C48C"),
    "ForestFloor": (f"{MATERIALS}/ForestFloor", "#4E9A4A"),
    "ForestPath": (f"{MATERIALS}/ForestPath", "#A8875A"),
    "PineLeaves": (f"{MATERIALS}/PineLeaves", "#2F6B3A"),
    "MossRock": (f"{MATERIALS}/MossRock", "#6F8266"),
    "Barrier": (f"{MATERIALS}/Barrier", "#7A4FD9"),
    "BarrierGlow": (f"{MATERIALS}/BarrierGlow", "#C9A8FF"),
    "Spot": (f"{MATERIALS}/Spot", "#F2D98C"),
    "CaveFloor": (f"{MATERIALS}/CaveFloor", "#4A4038"),
    "CaveWall": (f"{MATERIALS}/CaveWall", "#2E2824"),
    "CaveMouth": (f"{MATERIALS}/CaveMouth", "#16120F"),
    "Board": ("materials/Board", None),
    "CampMarker": ("monster/materials/CampMarker", None),
    "Sand": (f"{MATERIALS}/Sand", "#E8C77A"),
    "DesertPath": (f"{MATERIALS}/DesertPath", "#C99A5A"),
    "Sandstone": (f"{MATERIALS}/Sandstone", "#D08A4E"),
    "Cactus": (f"{MATERIALS}/Cactus", "#5E9E48"),
    "CactusFlower": (f"{MATERIALS}/CactusFlower", "#F25C8A"),
    "FantasyGrass": (f"{MATERIALS}/FantasyGrass", "#A98BE8"),
    "FantasyPath": (f"{MATERIALS}/FantasyPath", "#F5C2EC"),
    "Amethyst": (f"{MATERIALS}/Amethyst", "#6A3FC4"),
    "PearlBark": (f"{MATERIALS}/PearlBark", "#F3EEFF"),
    "CandyLeaves": (f"{MATERIALS}/CandyLeaves", "#FF8FD8"),
    "Snow": (f"{MATERIALS}/Snow", "#EEF4FA"),
    "Ice": (f"{MATERIALS}/Ice", "#A9D8EE"),
    "IceRock": (f"{MATERIALS}/IceRock", "#8FAFC4"),
    "SnowPine": (f"{MATERIALS}/SnowPine", "#3F6E5A"),
    "CanyonFloor": (f"{MATERIALS}/CanyonFloor", "#C4643A"),
    "CanyonPath": (f"{MATERIALS}/CanyonPath", "#8C4A2E"),
    "CanyonRock": (f"{MATERIALS}/CanyonRock", "#9A3F22"),
    "DeadBark": (f"{MATERIALS}/DeadBark", "#5C3A24"),
    "DryLeaves": (f"{MATERIALS}/DryLeaves", "#A8963E"),
    "HavenFloor": (f"{MATERIALS}/HavenFloor", "#B99470"),
    "HavenRim": (f"{MATERIALS}/HavenRim", "#B8865A"),
}

ZONES = [
    dict(
        name="Zone0_GreenHill",
        ground=dict(centre=[0, 30], size=[30, 44], colour="Meadow"),
        paths=[],
        rock="Rock", bark="Bark", leaves="Leaves",
        rocks=[(-8, 16, 2.5, 1.5, 2), (9, 26, 3, 2, 3), (-4, 38, 2, 1.2, 2.5), (6, 44, 2.5, 1.6, 2)],
        trees=[(-9, 10, 2.0), (4, 13.5, 2.3), (-11, 24, 2.6), (-13, 34, 2.0), (12, 32, 2.3), (-9, 47, 2.6),
               (11, 48, 2.0), (2.5, 27, 2.3), (-7, 40, 2.6)],
        spawns=[("MonsterPompom", -5, 18), ("MonsterFennominion", 5, 22), ("MonsterLileaf", -3, 30),
                ("MonsterKitteno", 7, 36), ("MonsterRacoonter", 0, 44)],
        # The camp's board stands on the clearing at the origin, a little above the ground.
        clearing=dict(centre=[0, -1], size=[30, 18]),
        spots=[("Spot_GreenHill", 0, 0, True)],
        barrier=None,
        caves=[dict(name="Cave_GreenHill", mouth=[13, 16], interior=[60, 30],
                    spawns=[("MonsterKitteno", -2, 4)], nodes=[("CrystalCluster", 2, 6)])],
        # The resource nodes of the zone, from assets/resource/make_resource_assets.py.
        extras=[{"template": "prefabs/resource/Zone0Resources", "name": "Resources"},
                # The onboarding tutorial's walls (assets/tutorial/make_tutorial_assets.py).
                {"template": "prefabs/tutorial/Zone0Walls", "name": "TutorialWalls"}],
    ),
    dict(
        name="Zone1_Forest",
        ground=dict(centre=[0, 74], size=[30, 44], colour="ForestFloor"),
        paths=[((0, 53), (0, 66), 2.5), ((0, 66), (-6, 95), 2.5)],
        path="ForestPath",
        rock="MossRock", bark="Bark", leaves="PineLeaves",
        rocks=[(-9, 58, 2.5, 1.4, 2), (10, 71, 3, 2.2, 2.5), (-5, 82, 2, 1.2, 2.5), (8, 90, 2.5, 1.6, 2)],
        trees=[(-12, 56, 2.8), (12, 58, 2.6), (-12, 70, 3.0), (-8, 76, 2.6), (12, 80, 2.8), (5, 86, 3.0),
               (-12, 90, 2.6), (13, 94, 2.8), (-3, 72, 2.4), (6, 77, 2.6)],
        spawns=[("MonsterPelimbo", -6, 70), ("MonsterDevilain", 6, 74), ("MonsterLileaf", -2, 84),
                ("MonsterKitteno", 8, 86), ("MonsterRacoonter", -8, 92)],
        spots=[("Spot_Forest", 0, 62, False)],
        # The wall between zone 0 and this zone; the boss that opens it stands on zone 0's side.
        barrier=dict(key="Zone1_Forest", z=52, width=30, spot="Spot_Forest",
                     boss={"template": "prefabs/boss/BossGreenHill", "name": "BossGreenHill", "position": [-2, 0, 47],
                           "rotation": [0, 180, 0]}),
        ranks="WildZone1",
        caves=[dict(name="Cave_Forest", mouth=[13, 76], interior=[60, 74],
                    spawns=[("MonsterDevilain", -2, 4), ("MonsterLileaf", 2, -3)], nodes=[("CrystalCluster", 3, 6)])],
        nests=[("NEST-1c6f2a90-4b7e-4d21-9a3f-5e8d0c7b1a24", -10, 86)],
        extras=[{"template": "prefabs/resource/Zone1Resources", "name": "Resources"}],
    ),
    # From here on every zone runs 44 m north of the last: spot 10 m past its barrier, a path
    # winding up the middle, the cave mouth on the east edge, the next boss at the far end with
    # room round it. Nothing stands within 6 m of the haven bag's pad (6.5 m east and north of
    # the spot), or a player fighting there is taken into the bag.
    dict(
        name="Zone2_Desert",
        ground=dict(centre=[0, 118], size=[30, 44], colour="Sand"),
        paths=[((0, 97), (0, 110), 3), ((0, 110), (6, 124), 3), ((6, 124), (0, 139), 3)],
        path="DesertPath",
        rock="Sandstone", bark="Cactus", leaves="CactusFlower",
        rocks=[(-10, 100, 3, 2.4, 2.5), (-9, 118, 2.5, 3.2, 2), (11, 102, 2, 1.6, 3), (-12, 130, 3, 2, 2.5),
               (12, 132, 2.5, 2.8, 2)],
        trees=[(-13, 106, 1.8), (13, 114, 2.0), (-7, 112, 1.6), (-13, 124, 2.2), (-6, 136, 1.8), (13, 137, 2.0)],
        spawns=[("MonsterFennominion", -5, 114), ("MonsterKitteno", 4, 125, 1), ("MonsterRacoonter", -3, 122),
                ("MonsterFennominion", 3, 128, 1), ("MonsterPelimbo", -8, 128), ("MonsterDevilain", 8, 130, 1)],
        ranks="WildZone2",
        spots=[("Spot_Desert", 0, 106, False)],
        barrier=dict(key="Zone2_Desert", z=96, width=30, spot="Spot_Desert",
                     boss={"template": "prefabs/boss/BossForest", "name": "BossForest", "position": [0, 0, 91],
                           "rotation": [0, 180, 0]}),
        caves=[dict(name="Cave_Desert", mouth=[13, 122], interior=[60, 118],
                    spawns=[("MonsterRacoonter", -2, 4, 1), ("MonsterFennominion", 2, -3, 1)], nodes=[("CrystalCluster", 3, 6)])],
        nests=[("NEST-2d7e3b01-5c8f-4e32-8b4a-6f9e1d8c2b35", -10, 110), ("NEST-2e8f4c12-6d9a-4f43-9c5b-7a0f2e9d3c46", 9, 135)],
        extras=[{"template": "prefabs/resource/Zone2Resources", "name": "Resources"}],
    ),
    dict(
        name="Zone3_Fantasy",
        ground=dict(centre=[0, 162], size=[30, 44], colour="FantasyGrass"),
        paths=[((0, 141), (0, 154), 3), ((0, 154), (-6, 168), 3), ((-6, 168), (0, 183), 3)],
        path="FantasyPath",
        rock="Amethyst", bark="PearlBark", leaves="CandyLeaves",
        rocks=[(-11, 144, 2, 2.8, 2), (11, 146, 2.2, 3.4, 2.2), (8, 162, 1.6, 2.4, 1.6), (-12, 178, 2, 3, 2),
               (12, 179, 1.8, 2.6, 1.8)],
        trees=[(-13, 150, 2.8), (13, 156, 3.0), (-9, 158, 2.6), (-13, 166, 3.2), (12, 172, 2.8), (-8, 182, 2.6),
               (4, 166, 2.4)],
        spawns=[("MonsterPompom", -5, 158, 1), ("MonsterLileaf", 2, 161, 1), ("MonsterKitteno", -3, 166, 1),
                ("MonsterPelimbo", 7, 168, 1), ("MonsterDevilain", -8, 172, 1), ("MonsterPompom", 4, 174, 1)],
        ranks="WildZone3",
        spots=[("Spot_Fantasy", 0, 150, False)],
        barrier=dict(key="Zone3_Fantasy", z=140, width=30, spot="Spot_Fantasy",
                     boss={"template": "prefabs/boss/BossDesert", "name": "BossDesert", "position": [0, 0, 135],
                           "rotation": [0, 180, 0]}),
        caves=[dict(name="Cave_Fantasy", mouth=[13, 164], interior=[60, 162],
                    spawns=[("MonsterPompom", -2, 4, 2), ("MonsterKitteno", 2, -3, 1)], nodes=[("CrystalCluster", 3, 6)])],
        nests=[("NEST-3f9a5d23-7e0b-4a54-8d6c-8b1a3f0e4d57", -10, 154), ("NEST-3a0b6e34-8f1c-4b65-9e7d-9c2b4a1f5e68", 9, 178)],
        extras=[{"template": "prefabs/resource/Zone3Resources", "name": "Resources"}],
    ),
    dict(
        name="Zone4_SnowField",
        ground=dict(centre=[0, 206], size=[30, 44], colour="Snow"),
        paths=[((0, 185), (0, 198), 3), ((0, 198), (5, 212), 3), ((5, 212), (0, 227), 3)],
        path="Ice",
        rock="IceRock", bark="Bark", leaves="SnowPine",
        rocks=[(-10, 188, 3, 1.6, 2.5), (11, 190, 2.5, 1.2, 2), (-8, 208, 2, 1.4, 3), (12, 206, 2.5, 1.8, 2.5),
               (-12, 222, 3, 1.5, 2)],
        trees=[(-13, 192, 3.0), (13, 198, 3.2), (-13, 202, 2.8), (9, 220, 3.0), (-6, 226, 2.8), (13, 224, 3.2),
               (-4, 214, 2.6)],
        spawns=[("MonsterPelimbo", -5, 202, 1), ("MonsterLileaf", 7, 208, 1), ("MonsterRacoonter", -3, 210, 1),
                ("MonsterKitteno", 8, 214, 2), ("MonsterFennominion", -8, 218, 1), ("MonsterPelimbo", 3, 218, 2)],
        ranks="WildZone4",
        spots=[("Spot_SnowField", 0, 194, False)],
        barrier=dict(key="Zone4_SnowField", z=184, width=30, spot="Spot_SnowField",
                     boss={"template": "prefabs/boss/BossFantasy", "name": "BossFantasy", "position": [0, 0, 179],
                           "rotation": [0, 180, 0]}),
        caves=[dict(name="Cave_SnowField", mouth=[13, 210], interior=[60, 206],
                    spawns=[("MonsterPelimbo", -2, 4, 2), ("MonsterLileaf", 2, -3, 2)], nodes=[("CrystalCluster", 3, 6)])],
        nests=[("NEST-4b1c7f45-9a2d-4c76-8f8e-0d3c5b2a6f79", -10, 198), ("NEST-4c2d8a56-0b3e-4d87-9a9f-1e4d6c3b7a80", 9, 226)],
        extras=[{"template": "prefabs/resource/Zone4Resources", "name": "Resources"}],
    ),
    dict(
        name="Zone5_Canyon",
        ground=dict(centre=[0, 250], size=[30, 44], colour="CanyonFloor"),
        paths=[((0, 229), (0, 242), 3), ((0, 242), (-5, 256), 3), ((-5, 256), (0, 271), 3)],
        path="CanyonPath",
        rock="CanyonRock", bark="DeadBark", leaves="DryLeaves",
        # Tall mesas along both edges make the canyon's walls.
        rocks=[(-13, 236, 3, 5, 6), (13, 238, 3, 6, 6), (-13, 250, 3, 4.5, 6), (13, 262, 3, 5.5, 7),
               (-13, 266, 3, 6, 7), (7, 250, 2, 2.2, 2)],
        trees=[(-9, 244, 2.2), (10, 248, 2.0), (-8, 262, 2.4), (9, 270, 2.0)],
        spawns=[("MonsterDevilain", -5, 246, 1), ("MonsterRacoonter", 3, 252, 2), ("MonsterFennominion", -3, 254, 2),
                ("MonsterDevilain", 3, 258, 2), ("MonsterKitteno", -7, 264, 1), ("MonsterPompom", 5, 266, 2)],
        ranks="WildZone5",
        spots=[("Spot_Canyon", 0, 238, False)],
        barrier=dict(key="Zone5_Canyon", z=228, width=30, spot="Spot_Canyon",
                     boss={"template": "prefabs/boss/BossSnowField", "name": "BossSnowField", "position": [0, 0, 223],
                           "rotation": [0, 180, 0]}),
        caves=[dict(name="Cave_Canyon", mouth=[13, 252], interior=[60, 250],
                    spawns=[("MonsterDevilain", -2, 4, 2), ("MonsterRacoonter", 2, -3, 2)], nodes=[("CrystalCluster", 3, 6)])],
        nests=[("NEST-5d3e9b67-1c4f-4e98-8b0a-2f5e7d4c8b91", -10, 242), ("NEST-5e4f0c78-2d5a-4fa9-9c1b-3a6f8e5d9ca2", 9, 268)],
        extras=[{"template": "prefabs/resource/Zone5Resources", "name": "Resources"}],
    ),
]

# The base camp: its board, the grid's player point, the volume that brings the player back to
# the grid, and the pad that opens the haven bag. The grids themselves travel with it.
BASE_CAMP = dict(board=16, portal=[6.5, 6.5])

# The haven bag: a private area away from the zones.
# The avatar arrives just north of the camp's return volume and the way out is beside it, all in
# the bag's fixed view with the grids; the haven zone, where the camera follows, lies beyond.
HAVRE_BAG = dict(origin=[-60, 0], floor=[26, 30], grid_spot=[0, 0], player_spawn=[0, 3.5], exit_pad=[-6.5, 0.5],
                 haven_zone=dict(centre=[0, 10], size=[18, 9]))


def colour(key):
    return COLOURS[key][0]


def box(name, position, size, material, layer=None, collider=True, mesh_kind="Box", radius=None):
    mesh = {"kind": mesh_kind, "size": list(size)}
    if radius is not None:
        mesh["radius"] = radius
    components = []
    if collider:
        components.append({"type": "BoxCollider", "fields": {"size": list(size)}})
    components.append({"type": "MeshRenderer", "fields": {"mesh": mesh, "sharedMaterials": [colour(material)]}})
    o = {"name": name}
    if layer:
        o["layer"] = layer
    o["position"] = list(position)
    o["components"] = components
    return o


def tree(name, x, z, h, bark, leaves):
    return {
        "name": name,
        "position": [x, 0, z],
        "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.35, "height": h, "center": [0, h / 2, 0]}}],
        "children": [
            {"name": "Trunk", "position": [0, 0.3 * h, 0], "components": [{"type": "MeshRenderer", "fields": {
                "mesh": {"kind": "Cylinder", "radius": 0.22, "height": 0.6 * h, "segments": 12},
                "sharedMaterials": [colour(bark)]}}]},
            {"name": "Crown", "position": [0, 0.8 * h, 0], "components": [{"type": "MeshRenderer", "fields": {
                "mesh": {"kind": "Sphere", "radius": 0.75, "segments": 16},
                "sharedMaterials": [colour(leaves)]}}]},
        ],
    }


def path_strip(name, a, b, width, material):
    (ax, az), (bx, bz) = a, b
    import math
    length = math.hypot(bx - ax, bz - az)
    angle = math.degrees(math.atan2(bx - ax, bz - az))
    return {"name": name, "position": [(ax + bx) / 2, 0.005, (az + bz) / 2], "rotation": [0, angle, 0],
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": {"kind": "Box", "size": [width, 0.01, length]}, "sharedMaterials": [colour(material)]}}]}


def spawn(family, x, z, tier=0, ranks=None, name=None):
    fields = {"monsterToSpawnPrefab": f"prefabs/monster/wild/{family}" + (f"_T{tier}" if tier else ""),
              "minimumDelayBeforeRespawn": 60}
    if ranks:
        fields["tableRank"] = f"monster/ranks/{ranks}"
    return {"name": name or f"Spawn{family[len('Monster'):]}", "position": [x, 0, z],
            "components": [{"type": "MonsterSpawnPoint", "fields": fields}]}


def spawns(entries, ranks):
    """Spawn points named after their family, numbered when a family comes back."""
    out, seen = [], {}
    for family, x, z, *tier in entries:
        n = seen.get(family, 0)
        seen[family] = n + 1
        base = f"Spawn{family[len('Monster'):]}"
        out.append(spawn(family, x, z, tier[0] if tier else 0, ranks, base if n == 0 else f"{base}{n}"))
    return out


def nest(index, nest_id, x, z):
    return {"template": "prefabs/realtime/MonsterEggNest", "name": f"Nest{index}", "position": [x, 0, z],
            "overrides": {".": {"MonsterEggNest": {"ID": nest_id}}}}


GROUND_TOP = 0
BOARD_TOP = 0.02  # the camp's board lies on whatever ground it stands on, just above it


def trigger(name, position, size, components, layer=None, children=None, center=None):
    o = {"name": name}
    if layer:
        o["layer"] = layer
    o["position"] = list(position)
    fields = {"isTrigger": True, "size": list(size)}
    if center:
        fields["center"] = list(center)
    o["components"] = [{"type": "BoxCollider", "fields": fields}] + components
    if children:
        o["children"] = children
    return o


def disc(name, position, radius, material, height=0.02):
    return {"name": name, "position": list(position), "components": [{"type": "MeshRenderer", "fields": {
        "mesh": {"kind": "Cylinder", "radius": radius, "height": height, "segments": 32},
        "sharedMaterials": [colour(material)]}}]}


def spot(spot_id, x, z, first):
    # On "PlayerDetector": only the avatar's body meets it.
    # The camp stands where the spot object stands, so the object is on the ground.
    return trigger(spot_id, [x, 0, z], [6, 2, 6], [{"type": "GridSpot", "fields": {
        "isFirstSpotOfTheGame": first, "spotID": spot_id}}], layer="PlayerDetector",
        children=[disc("Mark", [0, 0.005, 0], 3.6, "Spot", 0.01)], center=[0, 1, 0])


BLOCK_PIECES = 5


def barrier(b, zone):
    width = b["width"]
    boss = b.get("boss")
    children = [
        {"name": "Visual", "position": [0, 0, 0], "children": [
            box("Wall", [0, 1.5, 0], [width, 3, 0.8], "Barrier", collider=False),
            box("Crest", [0, 3.1, 0], [width, 0.2, 1.0], "BarrierGlow", collider=False),
        ]},
        # Blocks the way, and cuts the navigation mesh, until the barrier goes (in pieces: one
        # obstacle cuts only a few tiles).
        {"name": "Block", "position": [0, 2, 0], "children": [
            {"name": f"Piece{i}", "position": [-width / 2 + (i + 0.5) * width / BLOCK_PIECES, 0, 0], "components": [
                {"type": "BoxCollider", "fields": {"size": [width / BLOCK_PIECES, 4, 0.8]}},
                {"type": "NavMeshObstacle", "fields": {"size": [width / BLOCK_PIECES, 4, 0.8]}}]}
            for i in range(BLOCK_PIECES)]},
        {"name": "VcamUnlock", "active": False, "position": [0, 9, -13], "rotation": [32, 0, 0], "components": [
            {"type": "VirtualCamera", "fields": {"priority": 20, "fieldOfView": 50}}]},
        {"name": "Confetti", "position": [0, 2, 0], "components": [{"type": "ParticleSystem", "fields": {
            "playOnAwake": False, "looping": False, "duration": 0.3, "startLifetime": 1.6, "startSpeed": 7,
            "startSize": 0.25, "startColor": "#FFD24D", "rateOverTime": 400, "endAlpha": 0,
            "simulationSpace": "World", "shape": "Sphere", "shapeRadius": 2,
            "sharedMaterials": ["monster/materials/Spark"], "gravityModifier": 0.8}}]},
    ]
    fields = {"worldZone": zone, "gridSpotToUnlock": b["spot"], "visual": "Barrier/Visual",
              "confettiVFX": "Barrier/Confetti", "unlockByDefeatingBoss": True, "lockedZoneID": b["key"]}
    if boss:
        fields["boss"] = boss["name"]
    return {"name": "Barrier", "position": [0, 0, b["z"]], "components": [
        {"type": "UnlockZoneCondition", "fields": fields}], "children": children}


def zone_template(z):
    children = []
    g = z["ground"]
    children.append(box("Ground", [g["centre"][0], GROUND_TOP - 0.5, g["centre"][1]], [g["size"][0], 1, g["size"][1]],
                        g["colour"], layer="Ground"))
    if "clearing" in z:
        c = z["clearing"]
        children.append(box("Clearing", [c["centre"][0], GROUND_TOP - 0.5, c["centre"][1]],
                            [c["size"][0], 1, c["size"][1]], g["colour"], layer="Ground"))
    for i, (a, b, width) in enumerate(z["paths"]):
        children.append(path_strip(f"Path{i}", a, b, width, z.get("path", "Path")))
    for i, (x, zz, sx, sy, sz) in enumerate(z["rocks"]):
        children.append(box(f"Rock{i}", [x, sy / 2, zz], [sx, sy, sz], z["rock"], mesh_kind="RoundedBox", radius=0.3))
    for i, (x, zz, h) in enumerate(z["trees"]):
        children.append(tree(f"Tree{i}", x, zz, h, z["bark"], z["leaves"]))
    children.extend(spawns(z["spawns"], z.get("ranks")))
    for spot_id, x, zz, first in z["spots"]:
        children.append(spot(spot_id, x, zz, first))
    # The avatar walking into this volume makes the zone current.
    cx, cz = g["centre"]
    sx, sz = g["size"]
    lo = cz - sz / 2
    if "clearing" in z:
        lo = min(lo, z["clearing"]["centre"][1] - z["clearing"]["size"][1] / 2)
    hi = cz + sz / 2
    children.append(trigger("EnterZone", [cx, 2, (lo + hi) / 2], [sx, 4, hi - lo], [{"type": "EnterWorldTrigger"}],
                            layer="PlayerDetector"))
    if z["barrier"]:
        children.append(barrier(z["barrier"], z["name"]))
        if z["barrier"].get("boss"):
            children.append(z["barrier"]["boss"])
    for cave in z["caves"]:
        children.append(cave_mouth(cave))
    children.extend(nest(i, *n) for i, n in enumerate(z.get("nests", [])))
    children.extend(z["extras"])
    return {"name": z["name"], "components": [{"type": "WorldZone", "fields": {"zone": z["name"]}}],
            "children": children}


def arch(name, position, material_wall, material_mouth, facing):
    return {"name": name, "position": list(position), "rotation": [0, facing, 0], "children": [
        box("Left", [-1.6, 1.3, 0], [0.8, 2.6, 1.4], material_wall),
        box("Right", [1.6, 1.3, 0], [0.8, 2.6, 1.4], material_wall),
        box("Top", [0, 2.9, 0], [4, 0.8, 1.6], material_wall, mesh_kind="RoundedBox", radius=0.3),
        box("Dark", [0, 1.3, 0.3], [2.4, 2.6, 0.2], material_mouth, collider=False),
    ]}


def cave_mouth(cave):
    """The overworld door of a cave: its arch in the zone and the door itself, which belongs to the
    cave's own template (it stays when the zone hides, so the two ends keep each other)."""
    x, zz = cave["mouth"]
    mouth = arch(f"{cave['name']}_Mouth", [x, 0, zz], "CaveWall", "CaveMouth", -90)
    # The rocky hill the cave runs into, behind its opening.
    mouth["children"].insert(0, box("Hill", [0, 1.6, -2.2], [6, 3.2, 3.6], "Rock", mesh_kind="RoundedBox",
                                    radius=0.9))
    # Boulders either side, in front of the hill, close the strip along the zone's edge: the door
    # is met head on, never stepped into on the way past.
    mouth["children"] += [box(f"Guard{i}", [side * 3.4, 0.8, 0.6], [2.4, 1.6, 2.8], "Rock", mesh_kind="RoundedBox",
                              radius=0.5) for i, side in enumerate((-1, 1))]
    return mouth


def cave_template(cave):
    """A cave: the door in the overworld and the interior far from the zones, which starts hidden."""
    mx, mz = cave["mouth"]
    ix, iz = cave["interior"]
    door_out = {"name": "Entrance", "position": [mx - 0.4, 1, mz], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.2, 2, 2.4]}},
        {"type": "CaveEntrance", "fields": {"tpTarget": "Entrance/Arrival"}}],
        "children": [{"name": "Arrival", "position": [-3, -1, 0], "rotation": [0, -90, 0]}]}
    interior = [
        box("Floor", [0, -0.5, 0], [12, 1, 20], "CaveFloor", layer="Ground"),
        box("WallW", [-6.5, 2, 0], [1, 4, 20], "CaveWall"),
        box("WallE", [6.5, 2, 0], [1, 4, 20], "CaveWall"),
        box("WallN", [0, 2, 10.5], [14, 4, 1], "CaveWall"),
        box("WallS", [0, 2, -10.5], [14, 4, 1], "CaveWall"),
        box("Boulder0", [-3, 0.7, 4], [2, 1.4, 2], "CaveWall", mesh_kind="RoundedBox", radius=0.4),
        box("Boulder1", [3.5, 0.5, -1], [1.6, 1, 1.8], "CaveWall", mesh_kind="RoundedBox", radius=0.4),
        arch("DoorArch", [0, 0, -9.6], "CaveWall", "CaveMouth", 180),
        {"name": "Exit", "position": [0, 1, -9.2], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.4, 2, 1.2]}},
            {"type": "CaveEntrance", "fields": {"tpTarget": "Interior/Exit/Arrival"}}],
         "children": [{"name": "Arrival", "position": [0, -1, 3]}]},
        {"name": "Lamp", "position": [0, 3.5, 0], "components": [
            {"type": "Light", "fields": {"type": "Point", "color": "#FFB066", "intensity": 1.6, "range": 14}}]},
    ]
    interior.extend(spawns(cave.get("spawns", []), cave.get("ranks")))
    # What a cave hides: a node or two worth the detour.
    for i, (kind, x, z) in enumerate(cave.get("nodes", [])):
        interior.append({"template": f"prefabs/resource/nodes/{kind}", "name": f"{kind}{i}", "position": [x, 0, z]})
    return {"name": cave["name"], "children": [
        door_out,
        {"name": "Interior", "position": [ix, 0, iz], "components": [{"type": "Cave", "fields": {
            "isCaveConnectedToOverWorld": True, "entrance": "Entrance", "exit": "Interior/Exit"}}],
         "children": interior},
    ]}


def fill_bar(owner_path, colour_hex, height=1.6):
    """A world-space slider over a hold-to-interact volume; it fills while the avatar stands still."""
    rect = lambda amin, amax, size: {"type": "RectTransform", "fields": {  # noqa: E731
        "anchorMin": amin, "anchorMax": amax, "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": size}}
    return {"name": "EnterSlider", "layer": "UI", "position": [0, height, 0], "rotation": [50, 0, 0], "scale": 0.01,
            "components": [{"type": "Canvas", "fields": {"renderMode": "WorldSpace", "raycastTarget": False}},
                           rect([0.5, 0.5], [0.5, 0.5], [200, 28]),
                           {"type": "Slider", "fields": {"fillRect": f"{owner_path}/EnterSlider/Fill",
                                                         "interactable": False, "minValue": 0, "maxValue": 1,
                                                         "value": 0}}],
            "children": [
                {"name": "Back", "layer": "UI", "components": [
                    rect([0, 0], [1, 1], [0, 0]), {"type": "Image", "fields": {"color": "#1E2233D0",
                                                                                "raycastTarget": False}}]},
                {"name": "Fill", "layer": "UI", "components": [
                    rect([0, 0], [1, 1], [-6, -6]), {"type": "Image", "fields": {"color": colour_hex,
                                                                                  "raycastTarget": False}}]},
            ]}


def base_camp_template():
    half = BASE_CAMP["board"]
    px, pz = BASE_CAMP["portal"]
    return {"name": "BaseCamp", "children": [
        box("Ground", [0, BOARD_TOP - 0.5, 0], [half, 1, half], "Board", layer="Ground"),
        {"name": "PlayerPoint", "position": [0, 0, 0]},
        {"name": "ReturnToGrid", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [6, 2, 6]}},
            {"type": "ReturnToGridTrigger", "fields": {"enterDelay": 1.5, "enterZone": "ReturnToGrid/Marker",
                                                       "enterSlider": "ReturnToGrid/EnterSlider"}}],
         "children": [disc("Marker", [0, -0.98, 0], 3, "CampMarker"), fill_bar("ReturnToGrid", "#F2D98C")]},
        {"name": "HavreBagPortal", "position": [px, 1, pz], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2, 2, 2]}},
            {"type": "InteractSlider", "fields": {"enterDelay": 1, "enterZone": "HavreBagPortal/Pad",
                                                  "enterSlider": "HavreBagPortal/EnterSlider"}},
            {"type": "HavreBagPortal", "fields": {"enters": True}}],
         "children": [disc("Pad", [0, -0.98, 0], 1, "BarrierGlow", 0.03), fill_bar("HavreBagPortal", "#C9A8FF"),
                      box("Bag", [0, -0.55, 0], [0.7, 0.7, 0.5], "Barrier", collider=False, mesh_kind="RoundedBox",
                          radius=0.2)]},
    ]}


def havre_bag_template():
    h = HAVRE_BAG
    ox, oz = h["origin"]
    fx, fz = h["floor"]
    gx, gz = h["grid_spot"]
    sx, sz = h["player_spawn"]
    ex, ez = h["exit_pad"]
    hz = h["haven_zone"]
    return {"name": "HavreBag", "position": [ox, 0, oz], "components": [
        {"type": "HavreBag", "fields": {"gridSpot": "GridSpot", "playerSpawnPoint": "PlayerSpawn"}}],
        "children": [
            box("Floor", [0, GROUND_TOP - 0.5, fz / 2 - 9], [fx, 1, fz], "HavenFloor", layer="Ground"),
            box("Rim", [0, 0.3, fz - 9 + 0.5], [fx, 0.6, 1], "HavenRim"),
            box("RimW", [-fx / 2 - 0.5, 0.3, fz / 2 - 9], [1, 0.6, fz], "HavenRim"),
            box("RimE", [fx / 2 + 0.5, 0.3, fz / 2 - 9], [1, 0.6, fz], "HavenRim"),
            box("RimS", [0, 0.3, -9.5], [fx, 0.6, 1], "HavenRim"),
            {"name": "GridSpot", "position": [gx, 0, gz]},
            {"name": "PlayerSpawn", "position": [sx, 0, sz]},
            trigger("HavenZone", [hz["centre"][0], 1, hz["centre"][1]], [hz["size"][0], 2, hz["size"][1]], [
                {"type": "HavreZone", "fields": {"anchorCamera": "HavenZone/Anchor",
                                                 "camTransform": "HavenZone/CamTarget",
                                                 "goStateLock": "HavenZone/Fence",
                                                 "defaultState": "Unlock"}}],
                children=[{"name": "Anchor", "position": [0, -1, 0]}, {"name": "CamTarget", "position": [0, -1, 0]},
                          {"name": "Fence", "active": False, "children": [
                              box("Bar", [0, -0.4, -hz["size"][1] / 2], [hz["size"][0], 0.6, 0.3], "HavenRim")]}]),
            {"name": "ExitPad", "position": [ex, 1, ez], "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2, 2, 2]}},
                {"type": "InteractSlider", "fields": {"enterDelay": 1, "enterZone": "ExitPad/Pad",
                                                      "enterSlider": "ExitPad/EnterSlider"}},
                {"type": "HavreBagPortal", "fields": {"enters": False}}],
             "children": [disc("Pad", [0, -0.98, 0], 1, "BarrierGlow", 0.03), fill_bar("ExitPad", "#C9A8FF")]},
            tree("Tree0", -9, 16, 2.4, "Bark", "Leaves"),
            tree("Tree1", 9, 18, 2.0, "Bark", "Leaves"),
        ]}


def screen_fade_template():
    return {"name": "ScreenFade", "layer": "UI", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                             "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": [0, 0, 0, 0], "raycastTarget": False}},
        {"type": "ManagerScreenFade", "fields": {"imgFade": "."}}]}


def main():
    for key, (path, hex_colour) in COLOURS.items():
        if hex_colour is not None:
            write(f"{path}.asset.json", {"type": "Material", "fields": {"color": hex_colour}})
    for z in ZONES:
        write(f"{PREFABS}/{z['name']}.prefab.json", zone_template(z))
        for cave in z["caves"]:
            # A cave's monsters are of its zone's ranks.
            write(f"{PREFABS}/{cave['name']}.prefab.json", cave_template(dict(cave, ranks=z.get("ranks"))))
    write(f"{PREFABS}/BaseCamp.prefab.json", base_camp_template())
    write(f"{PREFABS}/HavreBag.prefab.json", havre_bag_template())
    write(f"{PREFABS}/ScreenFade.prefab.json", screen_fade_template())


if __name__ == "__main__":
    main()
