#!/usr/bin/env python3
"""Writes the onboarding tutorial's designer data: the guides' templates and their materials.

Run it from the repository root after changing a value below; the files it writes are the ones
the game loads, and they are committed as written.

- prefabs/tutorial/Arrow: a downward arrow that bobs. Built at 250 units to the world unit, so it
  is drawn at scale 0.004 (the scale the tutorial gives the arrows it hangs above drops).
- prefabs/tutorial/Zone0Walls: the walls that keep a new player between the base camp and the
  first monsters, node and crystals; instanced in zone 0 through assets/world/make_world.py.
- prefabs/tutorial/GameTutorial: the tutorial component with its world finger, its arrows and
  its interface finger at the inventory button; one instance in the Game scene, whose line sets
  the references into the world.
"""
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import write  # noqa: E402

PREFABS = "prefabs/tutorial"
MATERIALS = "tutorial/materials"

ARROW_SCALE = 0.004
ARROW_COLOUR = "#FFD23F"
FENCE_POST = "#8A5A35"
FENCE_BAND = "#5CC8FF"
FINGER_COLOUR = "#FFFFFF"

# The tutorial area: x across the whole zone, from the base camp up to the walls.
WALL_WIDTH = 30
WALLS = [("WallStepOne", 25.0), ("WallStepTwo", 26.0)]  # (name, z): catching and merging; the node
# Where the arrows stand in the world, at rest (the monster's arrow follows the monster).
ARROW_RESOURCE = [9, 2.4, 11]  # above zone 0's crystal cluster
ARROW_GRID = [0, 3.0, -6.2]     # above the haven bag's grids


def rounded_box_distance(x, y, box):
    """Signed distance from (x, y) to a rounded rectangle (x0, y0, x1, y1, radius), in pixels."""
    x0, y0, x1, y1, r = box
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    qx = abs(x - cx) - ((x1 - x0) / 2 - r)
    qy = abs(y - cy) - ((y1 - y0) / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


# A pointing hand, index up, in a 128 x 160 picture: white with a dark outline.
HAND = [(40, 4, 68, 104, 14),      # index finger
        (32, 80, 110, 156, 24),    # palm
        (12, 98, 46, 128, 15),     # thumb
        (64, 74, 86, 104, 11), (82, 80, 102, 108, 10), (97, 88, 114, 114, 8)]  # folded fingers' knuckles
OUTLINE = 5


def hand_png(path):
    w, h = 128, 160
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            d = min(rounded_box_distance(x + 0.5, y + 0.5, b) for b in HAND)
            a = max(0.0, min(1.0, 0.5 - d))              # inside, softened over a pixel
            fill = max(0.0, min(1.0, -d - OUTLINE + 0.5))  # white inside the outline
            grey = int(50 + 205 * fill)
            row += bytes([grey, grey, grey, int(255 * a)])
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join("assets", path), "wb") as f:
        f.write(png)


def material(name, colour, shader="Lit"):
    write(f"{MATERIALS}/{name}.asset.json", {"type": "Material", "fields": {"shader": shader, "color": colour}})
    return f"{MATERIALS}/{name}"


def mesh(kind, **fields):
    return dict(kind=kind, **fields)


def renderer(m, mat):
    return {"type": "MeshRenderer", "fields": {"mesh": m, "sharedMaterials": [mat]}}


def arrow(mat):
    # Units of 1/250 world unit: the cone's tip is at the root, the shaft above it.
    return {
        "name": "Arrow",
        "children": [{
            "name": "Visual",
            "components": [{"type": "TutorialGuideMotion", "fields": {"mode": "Bob", "amplitude": 70, "period": 0.45}}],
            "children": [
                {"name": "Head", "position": [0, 75, 0], "rotation": [180, 0, 0],
                 "components": [renderer(mesh("Cone", radius=80, height=150, segments=20), mat)]},
                {"name": "Shaft", "position": [0, 210, 0],
                 "components": [renderer(mesh("Cylinder", radius=32, height=130, segments=16), mat)]},
            ],
        }],
    }


WALL_PIECES = 5


def wall(name, z, post, band):
    children = [
        # Invisible and tall: the avatar cannot jump it or slip round its top. Its pieces cut the
        # navigation mesh only while the wall stands (a plain collider would be baked in for good,
        # active or not, and wall off the zone for every path once the tutorial is over).
        {"name": "Block", "position": [0, 2, 0], "children": [
            {"name": f"Piece{i}", "position": [-WALL_WIDTH / 2 + (i + 0.5) * WALL_WIDTH / WALL_PIECES, 0, 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [WALL_WIDTH / WALL_PIECES, 4, 0.6]}},
                            {"type": "NavMeshObstacle", "fields": {"size": [WALL_WIDTH / WALL_PIECES, 4, 0.6]}}]}
            for i in range(WALL_PIECES)]},
        {"name": "BandHigh", "position": [0, 0.95, 0],
         "components": [renderer(mesh("Box", size=[WALL_WIDTH, 0.12, 0.1]), band)]},
        {"name": "BandLow", "position": [0, 0.5, 0],
         "components": [renderer(mesh("Box", size=[WALL_WIDTH, 0.08, 0.08]), band)]},
    ]
    half = WALL_WIDTH / 2
    for i in range(int(WALL_WIDTH / 3) + 1):
        x = -half + 3 * i
        children.append({"name": f"Post{i}", "position": [x, 0.55, 0],
                         "components": [renderer(mesh("Cylinder", radius=0.12, height=1.1, segments=10), post)]})
    return {"name": name, "active": False, "position": [0, 0, z], "children": children}


def rect(anchor, position, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                               "pivot": list(pivot), "anchoredPosition": list(position),
                                               "sizeDelta": list(size)}}


def image(colour, sprite="tutorial/Finger"):
    return {"type": "Image", "fields": {"color": colour, "sprite": sprite, "raycastTarget": False}}


def hand(name, motion=None):
    components = [rect((0.5, 0.5), (0, 0), (96, 120)), image(FINGER_COLOUR)]
    if motion:
        components.append({"type": "TutorialGuideMotion", "fields": motion})
    return {"name": name, "layer": "UI", "components": components}


def tutorial():
    world_finger = {
        "name": "WorldFinger", "layer": "UI", "active": False, "scale": 0.012, "rotation": [60, 0, 0],
        "components": [{"type": "Canvas", "fields": {"renderMode": "WorldSpace", "raycastTarget": False}},
                       # Pivot at the fingertip, so the tip is what touches the objects.
                       rect((0.5, 0.5), (0, 0), (96, 120), pivot=(0.42, 0.97)), image("#FFFFFF00")],
    }
    arrows = [
        {"template": f"{PREFABS}/Arrow", "name": "ArrowMonster", "active": False, "scale": ARROW_SCALE},
        {"template": f"{PREFABS}/Arrow", "name": "ArrowResource", "active": False, "position": ARROW_RESOURCE,
         "scale": ARROW_SCALE},
        {"template": f"{PREFABS}/Arrow", "name": "ArrowGrid", "active": False, "position": ARROW_GRID,
         "scale": ARROW_SCALE * 1.6},
    ]
    interface = {
        "name": "Interface", "layer": "UI",
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 40, "raycastTarget": False}},
                       {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                            "sizeDelta": [0, 0]}}],
        "children": [
            # The notch and the home bar cut nothing off: the finger at the bag button moves with
            # the menus.
            {"name": "Safe", "layer": "UI",
             "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                  "sizeDelta": [0, 0]}},
                            {"type": "SafeArea"}],
             "children": [
                 # Beside the front layer's inventory button (top right), pressing towards it.
                 {"name": "FingerInventory", "layer": "UI", "active": False,
                  "components": [rect((1, 0), (-110, 330), (90, 150))],
                  "children": [hand("Hand", motion={"mode": "Press", "amplitude": 0.15, "period": 0.4})]}]},
            # What the current step asks, for a few seconds: across the bottom, between the grids
            # and the go button, so it is read under the avatar in every view and never over it,
            # nor over the minimap and the bag's menu up top (anchors count from the top left, y
            # down). It keeps to the screen, as the grids and the go button do, not to the safe
            # area: a home bar would lift it onto the grids' front row, and 190 pt up it clears
            # any home bar anyway.
                 {"name": "Hint", "layer": "UI", "active": False,
                  "components": [{"type": "RectTransform", "fields": {
                                     "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                     "anchoredPosition": [0, -190], "sizeDelta": [-32, 76]}},
                                 {"type": "Image", "fields": {"color": "#1E2A44C8", "sprite": "ui/Panel",
                                                              "type": "Sliced", "raycastTarget": False}}],
                  "children": [{"name": "Text", "layer": "UI", "components": [
                      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                           "sizeDelta": [-24, -8]}},
                      {"type": "Text", "fields": {"text": "", "fontSize": 21, "alignment": "MiddleCenter",
                                                  "color": "#FFFFFF", "raycastTarget": False,
                                                  "fontStyle": "Bold"}},
                      {"type": "I18nText", "fields": {"key": ""}}]}]},
            {"name": "Finger", "layer": "UI", "active": False,
             "components": [rect((0.5, 0.5), (0, 0), (90, 150))],
             "children": [{"name": "Image", "layer": "UI", "active": False,
                           "components": [rect((0.5, 0.5), (0, 0), (96, 120)), image(FINGER_COLOUR)]}]},
        ],
    }
    return {
        "name": "GameTutorial",
        "components": [{"type": "GameTutorial", "fields": {
            "fingerParent": "Interface/Finger", "iFinger": "Interface/Finger/Image",
            "_worldFinger": "WorldFinger", "_imgWorldFinger": "WorldFinger",
            "animFingerPressInventoryBtn": "Interface/Safe/FingerInventory",
            "hint": "Interface/Hint/Text",
            "arrowPrefab": f"{PREFABS}/Arrow",
            "arrowMonster": "ArrowMonster", "arrowGrid": "ArrowGrid", "arrowResource": "ArrowResource"}}],
        "children": [world_finger] + arrows + [interface],
    }


def main():
    arrow_mat = material("Arrow", ARROW_COLOUR, shader="Unlit")
    post = material("FencePost", FENCE_POST)
    band = material("FenceBand", FENCE_BAND, shader="Unlit")
    hand_png("tutorial/Finger.png")
    write("tutorial/Finger.asset.json", {"type": "Sprite", "fields": {
        "texture": "tutorial/Finger", "size": [96, 120], "tint": "#FFFFFF"}})
    write(f"{PREFABS}/Arrow.prefab.json", arrow(arrow_mat))
    write(f"{PREFABS}/Zone0Walls.prefab.json",
          {"name": "TutorialWalls", "children": [wall(n, z, post, band) for n, z in WALLS]})
    write(f"{PREFABS}/GameTutorial.prefab.json", tutorial())


if __name__ == "__main__":
    main()
