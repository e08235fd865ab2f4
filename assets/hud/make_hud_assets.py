#!/usr/bin/env python3
"""Writes the interface drawn over the world: the pictures (a ring, a star, a diamond), their
sprites, the monster's widgets (a ring on the ground under a wild monster, the rank letter, the
tier stars and the minimap icon), the resource node's and the boss's, and the minimap panel with
its top-down camera.

Run it from the repository root; the files it writes are committed as written.

Sizes: the exploration camera sees about 10 wu of height over a portrait screen, so 1 wu is
about 95 px at 540 x 960 (and the same share of a taller 1080 x 2400 screen). The rank badge is
0.55 wu tall (about 52 px, a letter of about 36 px), the stars 0.33 wu each, the ring 1.1 wu
across. The minimap panel is 170 px square at the top left, under the menus' Home button, over the
tutorial's hint."""
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import ROOT, write  # noqa: E402

HUD = "hud"
PREFABS = "prefabs/hud"
MINIMAP_LAYER = "Minimap"

RANKS = ["F", "E", "D", "C", "B", "A", "S", "SS", "SSS"]
# One colour per rank, from plain to precious: grey, green, teal, blue, purple, pink, orange, red, gold.
RANK_COLOURS = ["#9AA0A6", "#5DBB63", "#3FB7B0", "#4A8FE7", "#9B5DE5", "#E55DB5", "#F28C28", "#E63946",
                "#F2C14E"]
STAR_COLOURS = {"Silver": "#E6E9EE", "Gold": "#FFC933", "Rubis": "#FF3B5C"}
# A monster's rank and stars: small, low and in front of it as the camera sees it (offsets in the
# camera's frame, -z towards the lens), so a follower's badge never lands on the avatar it
# trails and a grid monster's stay in its own cell, off the unlock panel of the cell behind.
BADGES_AT = (0, 0.2, 0)
RANK_AT, RANK_SCALE = (0, -0.25, -0.7), 0.009
STARS_AT, STARS_SCALE = (0, -0.52, -0.7), 0.009
ICON_COLOURS = {"Wild": "#FF4D4D", "Ally": "#4DA6FF", "Capturable": "#FFE14D", "Boss": "#B04DFF",
                "Collectable": "#5CE65C", "Collected": "#6B6B6B"}


# --- Pictures -----------------------------------------------------------------------------

def png(rel, size, coverage):
    """A white picture whose alpha is `coverage(x, y)` in 0..1 for pixel centres in -1..1."""
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            # 4 x 4 samples per pixel for smooth edges.
            a = 0.0
            for sj in range(4):
                for si in range(4):
                    x = ((i + (si + 0.5) / 4) / size) * 2 - 1
                    y = ((j + (sj + 0.5) / 4) / size) * 2 - 1
                    a += coverage(x, y)
            row += bytes([255, 255, 255, round(255 * a / 16)])
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", raw) + chunk(b"IEND", b"")
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def ring(x, y):
    r = math.hypot(x, y)
    return 1.0 if 0.66 <= r <= 0.97 else 0.0


def star(x, y):
    # Five points, inner radius 0.45 of the outer; y down in the picture, so the top point is -y.
    angle = math.atan2(x, -y)
    r = math.hypot(x, y)
    sector = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5)  # 0 at a point, 0.5 between two
    t = abs(sector - 0.5) * 2  # 1 at a point, 0 between
    inner, outer = 0.45, 0.98
    # The edge between a point and the valley is a straight line: interpolate its distance.
    half = math.pi / 5
    phi = (1 - t) * half
    # Distance to the straight edge from the point (outer, 0) to the valley (inner, half).
    px, py = outer, 0.0
    vx, vy = inner * math.cos(half), inner * math.sin(half)
    qx, qy = r * math.cos(phi), r * math.sin(phi)
    cross = (vx - px) * (qy - py) - (vy - py) * (qx - px)
    return 1.0 if cross >= 0 else 0.0


def disc(x, y):
    return 1.0 if math.hypot(x, y) <= 0.92 else 0.0


def diamond(x, y):
    return 1.0 if abs(x) + abs(y) <= 0.95 else 0.0


def sprite(name, texture):
    write(f"{HUD}/sprites/{name}.asset.json", {"type": "Sprite", "fields": {"texture": texture}})
    return f"{HUD}/sprites/{name}"


# --- Pieces ---------------------------------------------------------------------------------

def rect(size, pos=(0, 0), anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                "pivot": list(pivot), "anchoredPosition": list(pos),
                                                "sizeDelta": list(size)}}


def stretch():
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}}


def image(colour, spr=None, **fields):
    f = {"color": colour, "raycastTarget": False}
    if spr:
        f["sprite"] = spr
    f.update(fields)
    return {"type": "Image", "fields": f}


def text(s, size, colour="#FFFFFF"):
    return {"type": "Text", "fields": {"text": s, "fontSize": size, "color": colour, "alignment": "MiddleCenter",
                                       "fontStyle": "Bold", "raycastTarget": False}}


def world_canvas(name, position, size, children, components=(), scale=0.01, rotation=None, face_camera=True):
    obj = {"name": name, "position": list(position), "scale": [scale, scale, scale],
           "components": [{"type": "Canvas", "fields": {"renderMode": "WorldSpace", "raycastTarget": False}},
                          {"type": "RectTransform", "fields": {"sizeDelta": list(size)}}]
           + ([{"type": "WorldCamFront"}] if face_camera else []) + list(components),
           "children": children}
    if rotation:
        obj["rotation"] = list(rotation)
    return obj


# --- Widgets --------------------------------------------------------------------------------

def ring_bar(component, ring_sprite, dot_sprite, life_colour):
    # Lies flat, facing up.
    arc = {"type": "Filled", "fillMethod": "Radial360", "fillOrigin": 2}
    # Unturned, an arc starts at the front and runs round the right (as the camera sees it);
    # turned by 81 degrees the full-health arc (0.45 of the ring) is centred on the front, and
    # the fillers close the ring behind it.
    turn = [0, 0, 81]
    return world_canvas("Ring", (0, 0.02, 0), (100, 100), [
        {"name": "Background", "rotation": turn, "components": [stretch(), image("#000000A0", ring_sprite, fillAmount=0.45, **arc)]},
        # The rest of the ring, behind: from the arc's right end round to the back, and from the
        # back round to its left end.
        {"name": "FillerRight", "rotation": [0, 0, -81], "components": [stretch(), image("#00000066", ring_sprite, fillAmount=0.275, **arc)]},
        {"name": "FillerLeft", "rotation": [0, 0, 180], "components": [stretch(), image("#00000066", ring_sprite, fillAmount=0.275, **arc)]},
        {"name": "LifeDelayed", "rotation": turn, "components": [stretch(), image("#FFFFFFCC", ring_sprite, fillAmount=0.45, **arc)]},
        {"name": "Life", "rotation": turn, "components": [stretch(), image(life_colour, ring_sprite, fillAmount=0.45, **arc)]},
    ], components=[{"type": component, "fields": {
        "_imageLife": "Ring/Life", "_imageLifeDelayed": "Ring/LifeDelayed", "_imageBackground": "Ring/Background",
        "_imageBackgroundFillerLeft": "Ring/FillerLeft", "_imageBackgroundFillerRight": "Ring/FillerRight"}}],
        scale=0.011, rotation=(-90, 0, 0), face_camera=False)


def rank_badge(position, panel_sprite, scale):
    entries = []
    for i, (rank, colour) in enumerate(zip(RANKS, RANK_COLOURS)):
        width = 44 + 14 * (len(rank) - 1)
        entries.append({"name": rank, "active": False, "components": [
            rect((width, 44)), image(colour, panel_sprite, type="Sliced")],
            "children": [{"name": "Letter", "components": [stretch(), text(rank, 30)]}]})
    return {"name": "Rank", "position": list(position), "components": [
        {"type": "UIMonsterRank", "fields": {"listRankUI": [f"Badges/Rank/Badge/{r}" for r in RANKS]}}],
        "children": [world_canvas("Badge", (0, 0, 0), (90, 50), entries, scale=scale, face_camera=False)]}


def tier_stars(component, position, star_sprite, extra_fields=None, scale=0.0125):
    stars = []
    for colour_name, colour in STAR_COLOURS.items():
        for j in range(3):
            stars.append({"name": f"{colour_name}{j}", "active": False,
                          "components": [rect((26, 26)), image(colour, star_sprite)]})
    fields = {f"_arrStars{c}": [f"Badges/Stars/Canvas/{c}{j}" for j in range(3)] for c in STAR_COLOURS}
    fields["canvas"] = "Badges/Stars/Canvas"
    fields.update(extra_fields or {})
    return {"name": "Stars", "position": list(position), "components": [{"type": component, "fields": fields}],
            # The shown stars sit side by side in the middle, however many there are.
            "children": [world_canvas("Canvas", (0, 0, 0), (84, 28), stars, components=[
                {"type": "HorizontalLayoutGroup", "fields": {
                    "childAlignment": "MiddleCenter", "spacing": 1, "childControlWidth": False,
                    "childControlHeight": False, "childForceExpandWidth": False,
                    "childForceExpandHeight": False}}], scale=scale, face_camera=False)]}


def icon(name, dot_sprite, size=2.6):
    return {"name": name, "layer": MINIMAP_LAYER, "active": False, "rotation": [90, 0, 0], "scale": [size, size, size],
            "components": [{"type": "SpriteRenderer", "fields": {"sprite": dot_sprite, "color": ICON_COLOURS[name]}}]}


def monster_icon(dot_sprite, boss_sprite=None, boss=False):
    children = [icon("Wild", dot_sprite), icon("Ally", dot_sprite), icon("Capturable", dot_sprite)]
    fields = {"_lockRotation": True, "uiWild": "MinimapIcon/Wild", "uiAlly": "MinimapIcon/Ally",
              "uiCapturable": "MinimapIcon/Capturable"}
    kind = "UIMinimap_IconMonster"
    if boss:
        children.append(icon("Boss", boss_sprite, size=3.6))
        fields["uiBoss"] = "MinimapIcon/Boss"
        kind = "UIMinimap_IconMonsterBoss"
    return {"name": "MinimapIcon", "layer": MINIMAP_LAYER, "components": [{"type": kind, "fields": fields}],
            "children": children}


def minimap(panel_sprite, dot_sprite):
    """The panel under the top-right corner and the camera that draws into it. Both sit under the
    UIMinimap object, which shows them only while exploring, so the camera costs nothing on the
    grid. The camera sees only the icons' layer, north up, 36 wu across."""
    write(f"{HUD}/MinimapTexture.asset.json", {"type": "RenderTexture", "fields": {"width": 256, "height": 256}})
    size = 170
    write(f"{PREFABS}/Minimap.prefab.json", {"name": "Minimap", "components": [{"type": "UIMinimap"}], "children": [
        {"name": "Camera", "position": [0, 40, 0], "rotation": [90, 0, 0], "components": [
            {"type": "Camera", "fields": {"orthographic": True, "orthographicSize": 18, "nearClipPlane": 1,
                                          "farClipPlane": 80, "depth": -10, "clearFlags": "SolidColor",
                                          "backgroundColor": "#2E4A38", "cullingMask": 1 << 20,
                                          "targetTexture": f"{HUD}/MinimapTexture"}},
            {"type": "MinimapCameraFollow"}]},
        {"name": "Canvas", "layer": "UI", "components": [
            {"type": "Canvas", "fields": {"sortingOrder": 5, "raycastTarget": False}}], "children": [
            {"name": "Safe", "layer": "UI", "components": [stretch(), {"type": "SafeArea"}], "children": [
                # Under the menus' Home button, over the tutorial's hint, clear of the buttons down the
                # right-hand side.
                {"name": "Frame", "layer": "UI", "components": [
                    rect((size, size), (16, 182), anchor=(0, 0), pivot=(0, 0)),
                    image("#F4EBD0", panel_sprite, type="Sliced")], "children": [
                    {"name": "Map", "layer": "UI", "components": [
                        rect((size - 14, size - 14)),
                        {"type": "RawImage", "fields": {"texture": f"{HUD}/MinimapTexture", "raycastTarget": False}}]},
                    # The avatar is always in the middle: the camera follows it.
                    {"name": "You", "layer": "UI", "components": [rect((15, 15)), image("#FFFFFF", dot_sprite)],
                     "children": [{"name": "Core", "layer": "UI",
                                   "components": [rect((9, 9)), image("#2B6CFF", dot_sprite)]}]}]}]}]}]})


def slider_bar(position, size, fill_colour, panel_sprite):
    """A straight bar facing the screen; it shows only while its entity is hurt."""
    w, h = size
    return world_canvas("HealthBar", position, (w + 8, h + 8), [
        {"name": "Slider", "components": [
            stretch(),
            {"type": "Slider", "fields": {"fillRect": "HealthBar/Slider/Fill", "interactable": False,
                                          "transition": "None"}}],
         "children": [
             {"name": "Back", "components": [stretch(), image("#1B1B1BD9", panel_sprite, type="Sliced")]},
             {"name": "Fill", "components": [
                 {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0.5],
                                                      "anchoredPosition": [0, 0], "sizeDelta": [-6, -6]}},
                 image(fill_colour)]}]}],
        components=[{"type": "HPBar"}])


def node_icon(dot_sprite):
    icons = [{"name": name, "layer": MINIMAP_LAYER, "active": False, "rotation": [90, 0, 45], "scale": [2.4, 2.4, 2.4],
              "components": [{"type": "SpriteRenderer", "fields": {"sprite": dot_sprite, "color": ICON_COLOURS[name]}}]}
             for name in ("Collectable", "Collected")]
    return {"name": "MinimapIcon", "layer": MINIMAP_LAYER, "components": [
        {"type": "UIMinimap_ResourceNode", "fields": {"uiCollectable": "MinimapIcon/Collectable",
                                                      "uiCollected": "MinimapIcon/Collected"}},
        {"type": "UIMinimap_Icon", "fields": {"_lockRotation": True}}],
        "children": icons}


def main():
    png(f"{HUD}/textures/ring.png", 128, ring)
    png(f"{HUD}/textures/star.png", 48, star)
    png(f"{HUD}/textures/diamond.png", 48, diamond)
    png(f"{HUD}/textures/disc.png", 32, disc)
    ring_sprite = sprite("Ring", f"{HUD}/textures/ring")
    star_sprite = sprite("Star", f"{HUD}/textures/star")
    diamond_sprite = sprite("Diamond", f"{HUD}/textures/diamond")
    dot_sprite = sprite("Dot", f"{HUD}/textures/disc")
    # The built-in panel has 48-texel corners in 128: a border of 3/8 of the size keeps them whole.
    write(f"{HUD}/sprites/Panel.asset.json", {"type": "Sprite", "fields": {
        "texture": "builtin/rounded_panel", "size": [96, 96], "border": [36, 36, 36, 36]}})
    write(f"{HUD}/sprites/Badge.asset.json", {"type": "Sprite", "fields": {
        "texture": "builtin/rounded_panel", "size": [48, 48], "border": [18, 18, 18, 18]}})
    panel_sprite = f"{HUD}/sprites/Panel"
    badge_sprite = f"{HUD}/sprites/Badge"

    # A monster's widgets, one child of every monster template (wild and on the grids).
    write(f"{PREFABS}/MonsterHud.prefab.json", {"name": "Hud", "children": [
        ring_bar("CircleHPBar_Monster", ring_sprite, dot_sprite, "#FF5A4D"),
        # Both badges face the screen together, the stars just over the rank however steep
        # the camera looks down.
        {"name": "Badges", "position": list(BADGES_AT), "components": [{"type": "WorldCamFront"}], "children": [
            rank_badge(RANK_AT, badge_sprite, RANK_SCALE),
            tier_stars("UIMonsterStar", STARS_AT, star_sprite, scale=STARS_SCALE)]},
        monster_icon(dot_sprite)]})
    # A resource node's: a green bar over it and a diamond on the map. Its owner puts the
    # template at the height of the node's top.
    write(f"{PREFABS}/ResourceHud.prefab.json", {"name": "Hud", "children": [
        slider_bar((0, 0.6, 0), (110, 16), "#5CD65C", badge_sprite), node_icon(diamond_sprite)]})
    # A boss's: the ring on the ground, a long red bar over it and its own mark on the map. The
    # boss scales it with its body.
    write(f"{PREFABS}/BossHud.prefab.json", {"name": "Hud", "children": [
        ring_bar("CircleHPBar_Monster", ring_sprite, dot_sprite, "#FF3B30"),
        slider_bar((0, 1.25, 0), (120, 16), "#FF3B30", badge_sprite),
        monster_icon(dot_sprite, diamond_sprite, boss=True)]})
    minimap(panel_sprite, dot_sprite)


if __name__ == "__main__":
    main()
