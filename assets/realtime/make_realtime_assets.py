"""Writes the crystal generator, the egg nest, the egg and the incubator templates and their
materials. Run from the repository root: python3 assets/realtime/make_realtime_assets.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from asset_json import write  # noqa: E402

COLOURS = {
    "GeneratorBase": "#6E6A86",
    "GeneratorCore": "#3FD7FF",
    "PanelBack": "#1E2233D0",
    "NestStraw": "#C89B4B",
    "NestHay": "#A87A32",
    "IncubatorBase": "#E8E2D0",
    "IncubatorGlass": "#BFE9FF80",
    "IncubatorLamp": "#FFB347",
}


def material(name, colour, **extra):
    fields = {"color": colour}
    fields.update(extra)
    write(f"realtime/materials/{name}.asset.json", {"type": "Material", "fields": fields})
    return f"realtime/materials/{name}"


def mesh(kind, material_path, **shape):
    return {"type": "MeshRenderer", "fields": {"mesh": dict(kind=kind, **shape), "sharedMaterials": [material_path]}}


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                                 "pivot": list(pivot), "anchoredPosition": list(pos),
                                                 "sizeDelta": list(size)}}


def image(colour, **extra):
    fields = {"color": colour}
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def panel_image(colour):
    return image(colour, sprite="ui/Panel", type="Sliced")


def text(value, size, colour="#FFFFFF"):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "alignment": "MiddleCenter",
                                       "color": colour, "raycastTarget": False}}


def generator():
    base = material("GeneratorBase", COLOURS["GeneratorBase"])
    core = material("GeneratorCore", COLOURS["GeneratorCore"], emission=True, emissionColor=[0.1, 0.45, 0.6])
    panel = {
        "name": "Panel", "layer": "UI", "position": [0, 2.4, -0.3], "rotation": [50, 0, 0], "scale": 0.01,
        "components": [{"type": "Canvas", "fields": {"renderMode": "WorldSpace", "raycastTarget": False}},
                       rect((0.5, 0.5), (0.5, 0.5), size=(260, 90)), {"type": "CrystalsGeneratorUI", "fields": {
                           "fillBar": "Panel/Bar/Fill", "textMesh": "Panel/Amount", "crystalImage": "Panel/Icon"}}],
        "children": [
            {"name": "Back", "layer": "UI", "components": [rect((0, 0), (1, 1)), image(COLOURS["PanelBack"])]},
            {"name": "Icon", "layer": "UI", "components": [rect((0, 0.5), (0, 0.5), (45, -8), (56, 56)),
                                                            image(COLOURS["GeneratorCore"])]},
            {"name": "Amount", "layer": "UI", "components": [rect((0, 0.5), (1, 0.5), (35, -12), (-90, 50)),
                                                              text("0 / 10", 40)]},
            {"name": "Bar", "layer": "UI", "components": [rect((0, 1), (1, 1), (0, -14), (-24, 14)),
                                                           image("#00000080")],
             "children": [{"name": "Fill", "layer": "UI", "components": [
                 rect((0, 0), (1, 1)), image(COLOURS["GeneratorCore"], type="Filled", fillMethod="Horizontal",
                                             fillOrigin=0, fillAmount=0)]}]},
        ],
    }
    shards = []
    for i, (x, z, h, tilt) in enumerate([(0, 0, 1.3, [0, 0, 0]), (0.32, 0.1, 0.9, [0, 0, -18]),
                                         (-0.3, -0.12, 0.8, [10, 0, 16]), (0.05, -0.35, 0.7, [-20, 0, 0])]):
        shards.append({"name": f"Shard{i}", "position": [x, 0.55 + h * 0.5, z], "rotation": tilt,
                       "components": [mesh("Cone", core, radius=0.22, height=h, segments=6)]})
    write("prefabs/realtime/CrystalsGenerator.prefab.json", {
        "name": "CrystalsGenerator", "layer": "Interactable",
        "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [2, 2, 2]}},
            {"type": "CrystalsGenerator", "fields": {
                "ID": "", "visual": "Visual", "crystalsGeneratorUI": "Panel", "generateDelay": 60,
                "crystalDropPrefab": "prefabs/realtime/GeneratorCrystal",
                "maxCrystalsInStorage": 10, "dropZone": "DropZone", "dropZoneRadius": 2.2, "delayBetweenDrop": 0.12}},
        ],
        "children": [
            {"name": "Visual", "children": [
                {"name": "Plinth", "position": [0, 0.25, 0],
                 "components": [mesh("Cylinder", base, radius=0.8, height=0.5, segments=8)]},
                {"name": "Ring", "position": [0, 0.55, 0], "rotation": [90, 0, 0],
                 "components": [mesh("Torus", base, radius=0.62, tubeRadius=0.1, segments=16)]},
            ] + shards},
            {"name": "DropZone", "position": [0, 0, -2.2]},
            panel,
        ],
    })


def crystal_drop():
    # The resource crystal drop, reporting back to its generator.
    write("prefabs/realtime/GeneratorCrystal.prefab.json", {
        "name": "GeneratorCrystal", "layer": "PlayerDetector",
        "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.6}},
            {"type": "GeneratorCrystalDrop", "fields": {"mergeFamily": "Crystal", "tier": 0, "_lifeTime": 30,
                                                         "pickVFXPrefab": "prefabs/resource/vfx/PickCrystal"}},
        ],
        "children": [
            {"template": "prefabs/merge/tiers/Crystal/T0", "name": "Visual", "position": [0, -0.3, 0],
             "scale": [0.8, 0.8, 0.8]},
            {"name": "Trail", "components": [{"type": "TrailRenderer", "fields": {
                "time": 0.35, "minVertexDistance": 0.05, "startWidth": 0.22, "endWidth": 0,
                "startColor": COLOURS["GeneratorCore"], "endColor": COLOURS["GeneratorCore"] + "00",
                "sharedMaterials": ["resource/materials/Spark"]}}]},
        ],
    })


def egg():
    shell = "merge/materials/EggShell"
    spot = "merge/materials/EggSpot2"
    write("prefabs/realtime/MonsterEgg.prefab.json", {
        "name": "MonsterEgg", "components": [{"type": "MonsterEgg"}],
        "children": [
            {"name": "Shell", "position": [0, 0.6, 0], "scale": [0.9, 1.2, 0.9],
             "components": [mesh("Sphere", shell, radius=0.5, segments=16)]},
            {"name": "Spot0", "position": [0.28, 0.78, -0.28], "components": [mesh("Sphere", spot, radius=0.11)]},
            {"name": "Spot1", "position": [-0.3, 0.5, -0.25], "components": [mesh("Sphere", spot, radius=0.1)]},
        ],
    })


def nest():
    straw = material("NestStraw", COLOURS["NestStraw"])
    hay = material("NestHay", COLOURS["NestHay"])
    write("prefabs/realtime/MonsterEggNest.prefab.json", {
        "name": "MonsterEggNest",
        "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": True, "center": [0, 0.5, 0], "radius": 1.1}},
            {"type": "MonsterEggNest", "fields": {"ID": "", "eggParent": "EggParent", "myCollider": ".",
                                                   "respawnDelay": 600}},
        ],
        "children": [
            {"name": "Bed", "position": [0, 0.08, 0],
             "components": [mesh("Cylinder", hay, radius=0.75, height=0.16, segments=12)]},
            {"name": "Rim", "position": [0, 0.2, 0], "rotation": [90, 0, 0],
             "components": [mesh("Torus", straw, radius=0.7, tubeRadius=0.2, segments=12)]},
            {"name": "EggParent", "position": [0, 0.1, 0]},
        ],
    })


def incubator():
    base = material("IncubatorBase", COLOURS["IncubatorBase"])
    glass = material("IncubatorGlass", COLOURS["IncubatorGlass"], renderQueue=3000)
    lamp = material("IncubatorLamp", COLOURS["IncubatorLamp"], emission=True, emissionColor=[0.6, 0.35, 0.05])
    button = lambda name, colour, pos, size, label, active=True: {  # noqa: E731
        "name": name, "layer": "UI", "active": active,
        "components": [rect((0.5, 0.5), (0.5, 0.5), pos, size), panel_image(colour), {"type": "Button"}],
        "children": [{"name": "Label", "layer": "UI", "components": [rect((0, 0), (1, 1)), text(label, 34)]}]}
    panel = {
        "name": "IncubatorPanel", "layer": "UI", "active": False, "scale": 0,
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 20}}, rect((0, 0), (1, 1)),
                       {"type": "IncubatorUI", "fields": {
                           "plusIcon": "IncubatorPanel/Box/Plus", "eggVisual": "IncubatorPanel/Box/Egg",
                           "collectButton": "IncubatorPanel/Box/Collect", "slider": "IncubatorPanel/Box/Slider",
                           "sliderTimerText": "IncubatorPanel/Box/Slider/Time",
                           "exitButton": "IncubatorPanel/Box/Exit"}}],
        "children": [{"name": "Box", "layer": "UI",
                      "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (420, 460)), panel_image("#2A2F45F0")],
                      "children": [
                          {"name": "Title", "layer": "UI",
                           "components": [rect((0.5, 0), (0.5, 0), (0, 45), (380, 60)), text("Incubator", 40)]},
                          button("Plus", "#3A4260", (0, -30), (180, 180), "+ Egg"),
                          {"name": "Egg", "layer": "UI", "active": False,
                           "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -30), (120, 160)),
                                          image("#FFF3DC", sprite="realtime/sprites/Egg", type="Sliced")]},
                          {"name": "Slider", "layer": "UI", "active": False,
                           "components": [rect((0.5, 1), (0.5, 1), (0, -120), (340, 36)), image("#00000080"),
                                          {"type": "Slider", "fields": {"interactable": False,
                                                                        "fillRect": "IncubatorPanel/Box/Slider/Fill",
                                                                        "minValue": 0, "maxValue": 1, "value": 0}}],
                           "children": [
                               {"name": "Fill", "layer": "UI", "components": [rect((0, 0), (0, 1)),
                                                                               image(COLOURS["IncubatorLamp"])]},
                               {"name": "Time", "layer": "UI", "components": [rect((0, 0), (1, 1)),
                                                                               text("", 28)]}]},
                          button("Collect", "#4DBF4D", (0, 120), (240, 70), "Hatch", active=False),
                          button("Exit", "#BF4D4D", (170, -190), (60, 60), "X"),
                      ]}],
    }
    write("prefabs/realtime/Incubator.prefab.json", {
        "name": "Incubator", "layer": "Interactable",
        "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 0.8, 0], "size": [1.8, 1.6, 1.8]}},
            # It travels with the base camp: paths must go round it wherever the camp stands.
            {"type": "NavMeshObstacle", "fields": {"center": [0, 0.8, 0], "size": [1.8, 1.6, 1.8]}},
            {"type": "Incubator", "fields": {"ID": "", "maxTimeInSeconds": 1800, "eggVisual": "EggVisual"}},
        ],
        "children": [
            {"name": "Visual", "children": [
                {"name": "Base", "position": [0, 0.2, 0],
                 "components": [mesh("Cylinder", base, radius=0.75, height=0.4, segments=16)]},
                {"name": "Dome", "position": [0, 0.4, 0], "scale": [1, 0.9, 1],
                 "components": [mesh("Sphere", glass, radius=0.68, segments=20)]},
                {"name": "Lamp", "position": [0, 1.05, 0],
                 "components": [mesh("Sphere", lamp, radius=0.12, segments=10)]},
            ]},
            {"name": "EggVisual", "active": False, "position": [0, 0.4, 0], "scale": [0.45, 0.6, 0.45],
             "components": [mesh("Sphere", "merge/materials/EggShell", radius=0.5, segments=16)]},
            panel,
        ],
    })


def sprites():
    write("realtime/sprites/Egg.asset.json", {"type": "Sprite", "fields": {
        "texture": "builtin/rounded_panel", "size": [120, 160], "border": [60, 60, 60, 60]}})


def time_manager():
    write("prefabs/realtime/OfflineTimeManager.prefab.json",
          {"name": "OfflineTimeManager", "components": [{"type": "OfflineTimeManager"}]})


if __name__ == "__main__":
    generator()
    crystal_drop()
    egg()
    nest()
    incubator()
    time_manager()
    sprites()
