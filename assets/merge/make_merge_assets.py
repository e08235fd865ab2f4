#!/usr/bin/env python3
"""Writes the merge designer data: the catalogue, one family asset per MergeFamily, their
materials, the grid object and cell templates, and every tier visual (procedural meshes).

Run it from the repository root after changing the tables below: the files it writes are the
ones the game loads, and they are committed as written."""
import math
import os
import sys

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import write  # noqa: E402

DATA = "merge"                # assets/merge: catalogue, families, materials
PREFABS = "prefabs/merge"     # assets/prefabs/merge: grid objects, cells, tier visuals

# Monster families: body colour, accent colour, body shape, the family's own trait, and the
# evolution resource (family, tier) that moves a monster from one form to the next. Every form
# has three tiers; two equal monsters merge within a form, the resource opens the next one.
MONSTERS = {
    "MonsterPompom":      dict(body="#FF8CC0", accent="#FFD1E6", shape="Sphere",     trait="ears",  evolve=[("EvoResPink", 1), ("EvoResPink", 2)]),
    "MonsterFennominion": dict(body="#FF8026", accent="#FFE3C2", shape="Capsule",    trait="fox",   evolve=[("EvoResRed", 1), ("EvoResRed", 2)]),
    "MonsterRacoonter":   dict(body="#8C8C99", accent="#3A3A44", shape="RoundedBox", trait="mask",  evolve=[("EvoResGrey", 1), ("EvoResBlack", 2)]),
    "MonsterDevilain":    dict(body="#8C1A59", accent="#FF4040", shape="Sphere",     trait="horns", evolve=[("EvoResBlack", 1), ("EvoResRed", 2)]),
    "MonsterPelimbo":     dict(body="#408CF2", accent="#FFD21A", shape="Capsule",    trait="beak",  evolve=[("EvoResYellow", 1), ("EvoResGrey", 2)]),
    "MonsterKitteno":     dict(body="#FAD94D", accent="#FFFFFF", shape="Sphere",     trait="cat",   evolve=[("EvoResYellow", 1), ("EvoResPink", 2)]),
    "MonsterLileaf":      dict(body="#4DCC59", accent="#1F7A2E", shape="Sphere",     trait="leaf",  evolve=[("EvoResGrey", 1), ("EvoResYellow", 2)]),
}
MONSTER_FORMS = 3
TIERS_PER_FORM = 3

RESOURCES = {
    "EvoResBlack":  "#26262E",
    "EvoResGrey":   "#A3A8B0",
    "EvoResRed":    "#E62626",
    "EvoResYellow": "#FFD91A",
    "EvoResPink":   "#FF73CC",
}
RESOURCE_TIERS = 3
CRYSTAL_TIERS = 5
EGG_TIERS = 3
CUBE_SUBFAMILIES = [3, 2]  # the grid test family: two sub-families, five tiers
CUBE_COLOURS = ["#E84D4D", "#F2A33A", "#E8D94D", "#4DC26B", "#4D8CE8"]

COMMON = {"Eye": "#1A1A1F", "White": "#FFFFFF", "Gold": "#FFC61A", "Crystal": "#5CE1FF", "CrystalCore": "#D4F7FF",
          "EggShell": "#FFF3DC", "EggSpot1": "#7FCFFF", "EggSpot2": "#B57FFF", "EggSpot3": "#FF7FA8",
          "Cell": "#C9B99A", "CellLocked": "#6B6358", "Lock": "#D9A21A"}


materials = {}


def material(name, colour, emission=False):
    if name not in materials:
        fields = {"color": colour}
        if emission:
            fields.update({"emission": True, "emissionColor": colour})
        materials[name] = {"type": "Material", "fields": fields}
    return f"{DATA}/materials/{name}"


def part(name, mesh, mat, position=(0, 0, 0), rotation=None, scale=None):
    o = {"name": name, "position": list(position),
         "components": [{"type": "MeshRenderer", "fields": {"mesh": mesh, "sharedMaterials": [mat]}}]}
    if rotation:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else list(scale)
    return o


def sphere(r):
    return {"kind": "Sphere", "radius": r, "segments": 20}


def cone(r, h):
    return {"kind": "Cone", "radius": r, "height": h, "segments": 16}


def box(x, y, z):
    return {"kind": "Box", "size": [x, y, z]}


def pips(count, y=0.04, z=-0.45):
    """Small gold dots in a row at the front: how far the object is within its form."""
    out = []
    for i in range(count):
        x = (i - (count - 1) / 2) * 0.14
        out.append(part(f"Pip{i}", sphere(0.05), material("Gold", COMMON["Gold"]), (x, y, z)))
    return out


def monster_visual(family, look, form, step):
    size = 0.55 + 0.07 * step + 0.12 * form       # grows within a form, jumps between forms
    body_mat = material(f"{family}Body", look["body"])
    accent_mat = material(f"{family}Accent", look["accent"])
    eye_mat = material("Eye", COMMON["Eye"])
    r = size * 0.5
    shape = look["shape"]
    if shape == "Sphere":
        mesh, top = sphere(r), 2 * r
    elif shape == "Capsule":
        mesh, top = {"kind": "Capsule", "radius": r * 0.8, "height": 2.2 * r, "segments": 18}, 2.2 * r
    else:
        mesh, top = {"kind": "RoundedBox", "size": [2 * r, 1.8 * r, 1.6 * r], "radius": r * 0.35}, 1.8 * r
    cy = top / 2
    children = [part("Body", mesh, body_mat, (0, cy, 0))]
    # Eyes look at the camera, which stands behind the grid (-z) and above it.
    for sx in (-1, 1):
        children.append(part(f"Eye{'L' if sx < 0 else 'R'}", sphere(r * 0.14), eye_mat, (sx * r * 0.35, cy + r * 0.25, -r * 0.85)))
    trait = look["trait"]
    grow = 1 + 0.35 * form
    if trait in ("ears", "cat", "fox"):
        h = r * (0.5 if trait == "ears" else 0.7) * grow
        ear = sphere(r * 0.3 * grow) if trait == "ears" else cone(r * 0.28 * grow, h)
        for sx in (-1, 1):
            children.append(part(f"Ear{'L' if sx < 0 else 'R'}", ear, accent_mat if trait != "fox" else body_mat,
                                 (sx * r * 0.55, top + h * 0.3, 0)))
        if trait == "fox":
            children.append(part("Tail", cone(r * 0.35 * grow, r * 1.3 * grow), accent_mat, (0, cy, r * 1.1), rotation=(-70, 0, 0)))
        if trait == "cat":
            children.append(part("Tail", {"kind": "Capsule", "radius": r * 0.1, "height": r * 1.6 * grow, "segments": 10},
                                 body_mat, (r * 0.7, cy + r * 0.3, r * 0.7), rotation=(20, 0, -30)))
    elif trait == "mask":
        children.append(part("Mask", box(r * 1.6, r * 0.3, r * 0.2), accent_mat, (0, cy + r * 0.25, -r * 0.72)))
        children.append(part("Tail", {"kind": "Cylinder", "radius": r * 0.25 * grow, "height": r * 1.4 * grow, "segments": 12},
                             accent_mat, (0, cy, r * 1.0), rotation=(70, 0, 0)))
    elif trait == "horns":
        for sx in (-1, 1):
            children.append(part(f"Horn{'L' if sx < 0 else 'R'}", cone(r * 0.18, r * 0.8 * grow), accent_mat,
                                 (sx * r * 0.45, top + r * 0.2, 0), rotation=(0, 0, -sx * 20)))
    elif trait == "beak":
        children.append(part("Beak", cone(r * 0.3, r * 1.1 * grow), accent_mat, (0, cy, -r * 1.2), rotation=(-90, 0, 0)))
    elif trait == "leaf":
        children.append(part("Stem", {"kind": "Cylinder", "radius": r * 0.06, "height": r * 0.5, "segments": 8},
                             accent_mat, (0, top + r * 0.2, 0)))
        children.append(part("Leaf", {"kind": "Sphere", "radius": r * 0.45 * grow, "segments": 12}, accent_mat,
                             (r * 0.3, top + r * 0.45, 0), scale=[1.0, 0.25, 0.6]))
    # The forms: a collar for the second, a collar and a glowing crown for the third.
    if form >= 1:
        children.append(part("Collar", {"kind": "Torus", "radius": r * 0.8, "tubeRadius": r * 0.12, "segments": 20},
                             accent_mat, (0, cy - r * 0.55, 0)))
    if form >= 2:
        gold = material("GoldGlow", COMMON["Gold"], emission=True)
        for i in range(5):
            a = 2 * math.pi * i / 5
            children.append(part(f"Crown{i}", cone(r * 0.1, r * 0.45), gold,
                                 (math.cos(a) * r * 0.4, top + r * 0.25, math.sin(a) * r * 0.4)))
    children += pips(step + 1)
    return {"name": f"{family}_T{form * TIERS_PER_FORM + step}", "children": children}


def gem_visual(name, mat, tier, tiers):
    """Diamonds: one more gem per tier, each a pair of cones."""
    children = []
    count = tier + 1
    for i in range(count):
        x = (i - (count - 1) / 2) * 0.28
        h = 0.35 + 0.08 * tier
        y = 0.05 + h * 0.5 + (0.1 if i == (count - 1) // 2 else 0)
        children.append(part(f"Gem{i}Top", cone(0.14 + 0.02 * tier, h * 0.6), mat, (x, y + h * 0.3, 0)))
        children.append(part(f"Gem{i}Bottom", cone(0.14 + 0.02 * tier, h * 0.4), mat, (x, y - h * 0.2, 0), rotation=(180, 0, 0)))
    return {"name": name, "children": children}


def crystal_visual(tier):
    shard = material("Crystal", COMMON["Crystal"])
    core = material("CrystalCore", COMMON["CrystalCore"], emission=tier >= 3)
    children = [part("Base", {"kind": "Cylinder", "radius": 0.3, "height": 0.08, "segments": 16}, core, (0, 0.04, 0))]
    for i in range(tier + 1):
        a = 2 * math.pi * i / (tier + 1)
        off = 0 if tier == 0 else 0.16
        h = 0.5 + 0.12 * tier - (0.1 if i else 0)
        # Cyan shards on a pale base: a near-white crystal was lost on the cream grid tiles.
        children.append(part(f"Shard{i}", cone(0.13 if tier == 0 else 0.1, h), shard,
                             (math.cos(a) * off, 0.08 + h / 2, math.sin(a) * off),
                             rotation=(math.sin(a) * 15 * (1 if off else 0), 0, -math.cos(a) * 15 * (1 if off else 0))))
    return {"name": f"Crystal_T{tier}", "children": children}


def egg_visual(tier):
    shell = material("EggShell", COMMON["EggShell"])
    spot = material(f"EggSpot{tier + 1}", COMMON[f"EggSpot{tier + 1}"])
    s = 0.3 + 0.06 * tier
    children = [part("Shell", sphere(s), shell, (0, s * 1.3, 0), scale=[1.0, 1.3, 1.0])]
    for i in range(3 + 2 * tier):
        a = 2 * math.pi * i / (3 + 2 * tier)
        children.append(part(f"Spot{i}", sphere(s * 0.2), spot, (math.cos(a) * s * 0.93, s * 1.3 + (i % 2) * s * 0.4 - s * 0.2, math.sin(a) * s * 0.93)))
    return {"name": f"Egg_T{tier}", "children": children}


def cube_visual(tier):
    mat = material(f"Cube{tier}", CUBE_COLOURS[tier])
    s = 0.4 + 0.08 * tier
    children = [part("Cube", box(s, s, s), mat, (0, s / 2, 0))]
    if tier >= CUBE_SUBFAMILIES[0]:
        children.append(part("Ring", {"kind": "Torus", "radius": s * 0.75, "tubeRadius": 0.04, "segments": 20},
                             material("Gold", COMMON["Gold"]), (0, s / 2, 0)))
    children += pips(tier + 1)
    return {"name": f"CubeTest_T{tier}", "children": children}


def tier_path(family, tier):
    return f"{PREFABS}/tiers/{family}/T{tier}"


def family_asset(family, sub_sizes, visual, asset_type="SO_MergeFamily", extra=None, base=None):
    subs, start = [], 0
    for i, n in enumerate(sub_sizes):
        tiers = []
        for t in range(start, start + n):
            write(tier_path(family, t) + ".prefab.json", visual(t))
            tiers.append(tier_path(family, t))
        subs.append({"index": i, "startIndex": start, "listPrefabTier": tiers})
        start += n
    fields = {"mergeFamilyType": family, "listSubFamilies": subs}
    if base:
        fields["_prefabBaseObject"] = base
    if extra:
        extra(fields)
    write(f"{DATA}/families/{family}.asset.json", {"type": asset_type, "fields": fields})
    return f"{DATA}/families/{family}"


def grid_object(component):
    return {"components": [{"type": component, "fields": {"_visualTransform": "Visual"}}],
            "children": [{"name": "Visual"}]}


def resource_object():
    """The resource template: the grid object and its tier badge, three groups of three stars
    (silver, gold, ruby) floating above the visual; the object shows the stars of its tier."""
    groups = [("Silver", "#D9DDE3"), ("Gold", COMMON["Gold"]), ("Rubis", "#E0115F")]
    stars, fields = [], {}
    for group, colour in groups:
        mat = material("Star" + group, colour, emission=True)
        names = []
        for j in range(3):
            name = f"{group}{j}"
            star = part(name, sphere(0.06), mat, ((j - 1) * 0.16, 0, 0))
            star["active"] = False
            stars.append(star)
            names.append(f"Badge/Stars/{name}")
        fields[f"_arrStars{group}"] = names
    fields["canvas"] = "Badge/Stars"
    badge = {"name": "Badge", "position": [0, 0.95, -0.3],
             "components": [{"type": "UIResourceStar", "fields": fields}],
             "children": [{"name": "Stars", "children": stars}]}
    o = grid_object("MergeGridObjectMergeable_Resource")
    o["components"][0]["fields"]["_uiResourceStar"] = "Badge"
    o["children"].append(badge)
    return o


def bubble_object():
    # A see-through sphere round the wrapped object's visual, which hangs inside it and wobbles
    # with it. The countdown ring and the pop effect are left to the interface's art.
    materials["Bubble"] = {"type": "Material", "fields": {"color": "#BFEFFF59", "renderQueue": 3000}}
    # The wrapped visual stands at the wobbling object's origin, a little above the cell; the
    # shell is centred higher so that the whole object sits inside it.
    shell = part("Shell", sphere(0.48), f"{DATA}/materials/Bubble", (0, 0.17, 0))
    wobbling = {"name": "Bubble", "position": [0, 0.28, 0], "children": [shell]}
    return {"components": [{"type": "BaseBubble", "fields": {
                "_visualTransform": "Visual", "visualBubble": "Bubble", "_timeToLive": 60}}],
            "children": [{"name": "Visual"}, wobbling]}


def main():
    write(f"{PREFABS}/GridObject.prefab.json", grid_object("MergeGridObjectMergeable"))
    write(f"{PREFABS}/Bubble.prefab.json", bubble_object())
    write(f"{PREFABS}/MonsterObject.prefab.json", grid_object("MergeGridObjectMergeable_Monster"))
    write(f"{PREFABS}/ResourceObject.prefab.json", resource_object())
    tile = lambda mat: part("Tile", {"kind": "RoundedBox", "size": [0.92, 0.08, 0.92], "radius": 0.03}, mat, (0, -0.04, 0))
    write(f"{PREFABS}/slots/GridSlot.prefab.json", {
        "components": [{"type": "MergeGridSlot", "fields": {"_visualSelf": "Tile"}}],
        "children": [tile(material("Cell", COMMON["Cell"]))]})
    write(f"{PREFABS}/slots/CollisionSlot.prefab.json", {
        "layer": "GridSlot",
        "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.1, 1], "center": [0, -0.05, 0]}},
                       {"type": "MergeGridSlot_Collisionable", "fields": {"_visualSelf": "Tile"}}],
        "children": [tile(material("Cell", COMMON["Cell"]))]})
    locked = tile(material("CellLocked", COMMON["CellLocked"]))
    locked["name"] = "Locked"
    locked["children"] = [part("Padlock", {"kind": "RoundedBox", "size": [0.3, 0.25, 0.12], "radius": 0.04},
                               material("Lock", COMMON["Lock"]), (0, 0.15, 0))]
    opened = tile(material("Cell", COMMON["Cell"]))
    opened["name"] = "Unlocked"
    write(f"{PREFABS}/slots/InventorySlot.prefab.json", {
        "layer": "GridSlot",
        "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.1, 1], "center": [0, -0.05, 0]}},
                       {"type": "MergeGridSlot_Inventory",
                        "fields": {"_visualSelf": "Unlocked", "unlockedVisual": "Unlocked", "lockedVisual": "Locked"}}],
        "children": [opened, locked]})

    resource_base = f"{PREFABS}/ResourceObject"
    families = []
    families.append(family_asset("CubeTest", CUBE_SUBFAMILIES, cube_visual))
    for family, look in MONSTERS.items():
        def extra(fields, look=look):
            # Crystals feed every monster tier for tier; the evolution resources open its forms.
            fields["listAdditionalFamiliesYouCanMergeWith"] = [{"family": "Crystal"}]
            # Written by assets/monster/make_monster_assets.py: the base stats, and the monster
            # templates of each tier (the tier visual under a MonsterBehaviour).
            fields["_baseStat"] = f"monster/stats/{family}"
            fields["_prefabBaseObject"] = f"{PREFABS}/MonsterObject"
            for sub in fields["listSubFamilies"]:
                sub["listPrefabTier"] = [p.replace(f"{PREFABS}/tiers/", "prefabs/monster/grid/") for p in sub["listPrefabTier"]]
            for i, (res, tier) in enumerate(look["evolve"]):
                sub = fields["listSubFamilies"][i]
                sub.update({"_needSpecificObjToUpSubFamily": True, "_specificObjectFamily": res, "_specificObjectTier": tier})
        visual = lambda t, family=family, look=look: monster_visual(family, look, t // TIERS_PER_FORM, t % TIERS_PER_FORM)
        families.append(family_asset(family, [TIERS_PER_FORM] * MONSTER_FORMS, visual, "SO_MergeFamily_Monster", extra))
    for family, colour in RESOURCES.items():
        mat = material(family, colour)
        families.append(family_asset(family, [RESOURCE_TIERS], lambda t, f=family, m=mat: gem_visual(f"{f}_T{t}", m, t, RESOURCE_TIERS),
                                     base=resource_base))
    families.append(family_asset("Crystal", [CRYSTAL_TIERS], crystal_visual, base=resource_base))
    families.append(family_asset("Egg", [EGG_TIERS], egg_visual))

    write(f"{DATA}/MergeDatas.asset.json", {"type": "SO_MergeDatas", "fields": {
        "listMergeFamillies": families,
        "prefabBaseGridObject": f"{PREFABS}/GridObject",
        "prefabBubble": f"{PREFABS}/Bubble"}})
    for name, m in materials.items():
        write(f"{DATA}/materials/{name}.asset.json", m)


if __name__ == "__main__":
    main()
