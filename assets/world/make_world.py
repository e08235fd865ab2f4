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
        spots=[],
        barrier=None,
        caves=[],
        # The onboarding tutorial's walls (assets/tutorial/make_tutorial_assets.py).
        extras=[{"template": "prefabs/tutorial/Zone0Walls", "name": "TutorialWalls"}],
    ),
]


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


def zone_template(z):
    children = []
    g = z["ground"]
    children.append(box("Ground", [g["centre"][0], -0.5, g["centre"][1]], [g["size"][0], 1, g["size"][1]],
                        g["colour"], layer="Ground"))
    for i, (a, b, width) in enumerate(z["paths"]):
        children.append(path_strip(f"Path{i}", a, b, width, z.get("path", "Path")))
    for i, (x, zz, sx, sy, sz) in enumerate(z["rocks"]):
        children.append(box(f"Rock{i}", [x, sy / 2, zz], [sx, sy, sz], z["rock"], mesh_kind="RoundedBox", radius=0.3))
    for i, (x, zz, h) in enumerate(z["trees"]):
        children.append(tree(f"Tree{i}", x, zz, h, z["bark"], z["leaves"]))
    for family, x, zz in z["spawns"]:
        children.append(spawn(family, x, zz))
    children.extend(z["extras"])
    return {"name": z["name"], "children": children}


def main():
    for key, (path, hex_colour) in COLOURS.items():
        if hex_colour is not None:
            write(f"{path}.asset.json", {"type": "Material", "fields": {"color": hex_colour}})
    for z in ZONES:
        write(f"{PREFABS}/{z['name']}.prefab.json", zone_template(z))


if __name__ == "__main__":
    main()
