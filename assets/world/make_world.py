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
- spawns: (family, x, z), wild monsters of prefabs/monster/wild;
- spots: base-camp spots (id, x, z, first spot of the game?);
- barrier: the wall that closes the zone until its boss is beaten (key, z, boss placement);
- caves: (name, entrance x z, interior origin x y z);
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
        caves=[dict(name="Cave_GreenHill", mouth=[13, 16], interior=[60, 30])],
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
        caves=[],
        extras=[],
    ),
]

# The base camp: its board, the grid's player point, the volume that brings the player back to
# the grid, and the pad that opens the haven bag. The grids themselves travel with it.
BASE_CAMP = dict(board=16, portal=[6.5, 6.5])

# The haven bag: a private area away from the zones.
HAVRE_BAG = dict(origin=[-60, 0], floor=[26, 30], grid_spot=[0, 0], player_spawn=[0, 10.5], exit_pad=[7, 12],
                 haven_zone=dict(centre=[0, 10.5], size=[18, 8]))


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


def spawn(family, x, z):
    return {"name": f"Spawn{family[len('Monster'):]}", "position": [x, 0, z], "components": [{
        "type": "MonsterSpawnPoint",
        "fields": {"monsterToSpawnPrefab": f"prefabs/monster/wild/{family}", "minimumDelayBeforeRespawn": 60}}]}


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
    for family, x, zz in z["spawns"]:
        children.append(spawn(family, x, zz))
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
    for i, (family, x, zz) in enumerate(cave.get("spawns", [])):
        interior.append(spawn(family, x, zz))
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
            write(f"{PREFABS}/{cave['name']}.prefab.json", cave_template(cave))
    write(f"{PREFABS}/BaseCamp.prefab.json", base_camp_template())
    write(f"{PREFABS}/HavreBag.prefab.json", havre_bag_template())
    write(f"{PREFABS}/ScreenFade.prefab.json", screen_fade_template())


if __name__ == "__main__":
    main()
