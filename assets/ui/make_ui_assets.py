#!/usr/bin/env python3
"""Writes the interface's designer data: the sprites of panels, buttons and currency icons, and
one template per menu (home, game, win, lose, haven bag, front layer, new-monster popup).

Layout: canvas units on the 540 x 960 reference screen, portrait; every menu lies inside a
safe-area panel, keeps within 480 units of width (a 1080 x 2400 screen is 483 units wide), has
buttons at least 72 units tall (about 1 cm on a phone) and texts of 28 units or more. Every text
the player reads is a key of services/I18n.

Run it from the repository root after changing it: the files it writes are committed as written."""
import os
import sys

sys.dont_write_bytecode = True  # no cache folder inside the assets
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from asset_json import write  # noqa: E402

PANEL = "#222638F2"      # cards
SHADE = "#000000A6"      # behind a full-screen menu
BAR = "#1B1E2CCC"        # pills of the top bar
PRIMARY = "#4DBF4D"      # the button that moves on
SECONDARY = "#4585DB"
NEUTRAL = "#3D4560"
WHITE = "#FFFFFF"
GOLD_TEXT = "#FFD84D"

CURRENCY_COLOURS = {"Gold": "#FFC61A", "Gem": "#3FD9F2", "Key": "#F28C28"}


def sprites():
    write("ui/Panel.asset.json", {"type": "Sprite", "fields": {
        "texture": "builtin/rounded_panel", "size": [64, 64], "border": [24, 24, 24, 24]}})
    for name, colour in CURRENCY_COLOURS.items():
        # A rounded chip of the currency's colour until the art comes.
        write(f"ui/Icon{name}.asset.json", {"type": "Sprite", "fields": {
            "texture": "builtin/rounded_panel", "size": [42, 42], "border": [16, 16, 16, 16], "tint": colour}})


def rect(anchor_min, anchor_max, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def at(ax, ay, pos, size, pivot=None):
    """A rect of `size` anchored at one point of the parent (0..1, y down)."""
    return rect((ax, ay), (ax, ay), pivot or (ax, ay), pos, size)


def fill(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))


def node(name, rect_component, components=(), children=(), active=True):
    n = {"name": name, "layer": "UI", "components": [rect_component, *components]}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(colour, sprite="ui/Panel", raycast=True):
    fields = {"color": colour, "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
        if sprite == "ui/Panel" or sprite.startswith("ui/Icon"):
            fields["type"] = "Sliced"
    return {"type": "Image", "fields": fields}


def text(size, colour=WHITE, align="MiddleCenter", bold=False, literal=""):
    fields = {"text": literal, "fontSize": size, "alignment": align, "color": colour, "raycastTarget": False}
    if bold:
        fields["fontStyle"] = "Bold"
    return {"type": "Text", "fields": fields}


def label(name, key, rect_component, size, colour=WHITE, align="MiddleCenter", bold=False):
    return node(name, rect_component, [text(size, colour, align, bold), {"type": "I18nText", "fields": {"key": key}}])


def button(name, key, rect_component, colour, size=34, extra=(), children=()):
    return node(name, rect_component, [image(colour), {"type": "Button"}, *extra],
                [label("Label", key, fill(), size, bold=True), *children])


def safe_root(name, component, children, active=False, shade=False):
    comps = [image(SHADE, sprite=None)] if shade else []
    return {"name": name, "layer": "UI", "active": active, "components": [fill(), *comps, component],
            "children": [node("Safe", fill(), [{"type": "SafeArea"}], children)]}


# The haven bag's shop column: rows a thumb high.
BAG_WIDTH, BAG_ROW = 184, 72


def card(children, height, y=0):
    return node("Card", at(0.5, 0.5, (0, y), (440, height)), [image(PANEL)], children)


# Object paths in a template start at its root: `base` is the widget's own path there.
def currency_pill(name, currency, x, base):
    return node(name, at(0, 0, (x, 16), (140, 60), (0, 0)), [image(BAR), {"type": "CurrencyDisplayAlone", "fields": {
        "currencyType": currency, "tmpDisplay": f"{base}/Amount", "currencyIcon": f"{base}/Icon"}}], [
        node("Icon", at(0, 0.5, (10, 0), (42, 42), (0, 0.5)), [image(WHITE, sprite=f"ui/Icon{currency}", raycast=False)]),
        node("Amount", rect((0, 0), (1, 1), (0, 0.5), (28, 0), (-64, 0)),
             [text(30, WHITE, "MiddleCenter", bold=True, literal="0")]),
    ])


def grant_button(name, y, earned, value, by, base, needed=None, price=0):
    """One row of the haven bag's shop: what it gives on the left, how it is paid on the right."""
    fields = {"value": value, "typeEarned": earned, "obtainableBy": by, "textValue": f"{base}/Value",
              "rewardedIcon": f"{base}/AdBadge", "currencyIcon": f"{base}/PriceIcon", "priceText": f"{base}/Price"}
    if needed:
        fields.update({"typeNeeded": needed, "priceCurrency": price})
    return node(name, rect((0, 0), (1, 0), (0.5, 0), (0, y), (-16, BAG_ROW)),
                [image(NEUTRAL), {"type": "Button"}, {"type": "CurrencyButton", "fields": fields}], [
        node("EarnedIcon", at(0, 0.5, (6, 0), (34, 34), (0, 0.5)),
             [image(WHITE, sprite=f"ui/Icon{earned}", raycast=False)]),
        node("Value", at(0, 0.5, (44, 0), (52, 44), (0, 0.5)), [text(28, WHITE, "MiddleLeft", bold=True, literal="0")]),
        # How it is paid: an ad badge, or the price with its currency.
        node("AdBadge", at(1, 0.5, (-6, 0), (64, 48), (1, 0.5)), [image(SECONDARY, raycast=False)],
             [label("Label", "currency.watchAd", fill(), 28, bold=True)]),
        node("PriceIcon", at(1, 0.5, (-56, 0), (28, 28), (1, 0.5)),
             [image(WHITE, sprite=f"ui/Icon{needed or 'Gold'}", raycast=False)]),
        node("Price", at(1, 0.5, (-2, 0), (54, 44), (1, 0.5)), [text(28, GOLD_TEXT, "MiddleLeft", bold=True, literal="0")]),
    ])


def menus():
    home = safe_root("MenuHome", {"type": "MenuHome", "fields": {"bPlay": "Safe/Card/Play", "bSetting": "Safe/Card/Settings"}}, [
        card([
            label("Title", "menu.home.title", at(0.5, 0, (0, 40), (400, 80), (0.5, 0)), 60, GOLD_TEXT, bold=True),
            label("Tagline", "menu.home.tagline", at(0.5, 0, (0, 130), (400, 80), (0.5, 0)), 28),
            button("Play", "menu.home.play", at(0.5, 0, (0, 240), (320, 110), (0.5, 0)), PRIMARY, 44),
            button("Settings", "menu.settings", at(0.5, 0, (0, 380), (320, 84), (0.5, 0)), NEUTRAL),
        ], 520),
    ], shade=True)
    game = safe_root("MenuGame", {"type": "MenuGame", "fields": {"bBack": "Safe/Bar/Home", "bSetting": "Safe/Bar/Settings"}}, [
        node("Bar", rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 180)), [], [
            currency_pill("Gold", "Gold", 16, "Safe/Bar/Gold"),
            currency_pill("Gem", "Gem", 166, "Safe/Bar/Gem"),
            currency_pill("Key", "Key", 316, "Safe/Bar/Key"),
            button("Home", "menu.game.home", at(0, 0, (16, 92), (170, 76), (0, 0)), NEUTRAL, 30),
            button("Settings", "menu.settings", at(1, 0, (-16, 92), (170, 76), (1, 0)), NEUTRAL, 30),
        ]),
    ], active=False)

    def result(name, component, title_key, title_colour, body_key, button_name, button_key):
        return safe_root(name, {"type": component, "fields": {button_name: f"Safe/Card/{button_name[1:]}"}}, [
            card([
                label("Title", title_key, at(0.5, 0, (0, 40), (400, 80), (0.5, 0)), 56, title_colour, bold=True),
                label("Text", body_key, at(0.5, 0, (0, 130), (380, 110), (0.5, 0)), 30),
                button(button_name[1:], button_key, at(0.5, 0, (0, 270), (320, 110), (0.5, 0)), PRIMARY, 44),
            ], 420),
        ], shade=True)

    win = result("MenuWin", "MenuWin", "menu.win.title", GOLD_TEXT, "menu.win.text", "bNext", "menu.win.next")
    lose = result("MenuLose", "MenuLose", "menu.lose.title", "#FF7A66", "menu.lose.text", "bRetry", "menu.lose.retry")

    # Inside the haven bag the avatar stands in the middle with the grids below it (the merge
    # view, the go button at the bottom), and while exploring the minimap takes the top left:
    # the menu is a narrow column at the top right, right of the avatar and above the grids.
    top = 8
    rows = [top + 34 + 6 + i * (BAG_ROW + 4) for i in range(4)]
    bag = safe_root("MenuHavreBag", {"type": "MenuHavreBag", "fields": {"bBackToWorld": "Safe/Card/BackToWorld"}}, [
        node("Card", at(1, 0, (-16, 176), (BAG_WIDTH, rows[3] + BAG_ROW + 8), (1, 0)), [image(PANEL)], [
            label("Title", "menu.havrebag.title", rect((0, 0), (1, 0), (0.5, 0), (0, top), (-16, 34)), 28, GOLD_TEXT,
                  bold=True),
            grant_button("GoldForAd", rows[0], "Gold", 100, "Rewarded", "Safe/Card/GoldForAd"),
            grant_button("GemForGold", rows[1], "Gem", 5, "Currency", "Safe/Card/GemForGold", "Gold", 250),
            grant_button("KeyForGems", rows[2], "Key", 1, "Currency", "Safe/Card/KeyForGems", "Gem", 20),
            button("BackToWorld", "menu.havrebag.back", rect((0, 0), (1, 0), (0.5, 0), (0, rows[3] + 2), (-16, BAG_ROW)),
                   PRIMARY, 28),
        ]),
    ])
    front = {"name": "MenuFront", "layer": "UI", "components": [fill(), {"type": "MenuFront", "fields": {"uiBtnInventory": "Safe/Inventory"}}],
             "children": [node("Safe", fill(), [{"type": "SafeArea"}], [
                 node("Inventory", at(1, 0, (-16, 190), (130, 130), (1, 0)),
                      [{"type": "UIBtnInventory", "fields": {"_btnOpen": "Safe/Inventory/Open"}}], [
                     button("Open", "menu.front.inventory", fill(), SECONDARY, 34),
                 ]),
             ])]}
    # The open button starts hidden: every run starts on the grid.
    front["children"][0]["children"][0]["children"][0]["active"] = False
    popup = safe_root("NewMonPopup", {"type": "NewMonPopup", "fields": {"bOk": "Safe/Card/Ok"}}, [
        card([
            label("Title", "menu.newmon.title", at(0.5, 0, (0, 40), (400, 80), (0.5, 0)), 52, GOLD_TEXT, bold=True),
            label("Text", "menu.newmon.text", at(0.5, 0, (0, 130), (380, 110), (0.5, 0)), 30),
            button("Ok", "menu.ok", at(0.5, 0, (0, 270), (320, 110), (0.5, 0)), PRIMARY, 44),
        ], 420),
    ], shade=True)
    for m in (home, game, win, lose, bag, front, popup):
        write(f"prefabs/ui/{m['name']}.prefab.json", m)


# The menus scene shows them one at a time, FRAMES_PER_MENU frames each in this order, and holds
# the last (scripts/screenshots, the menu tests).
GALLERY = ["MenuHome", "MenuGame", "MenuWin", "MenuLose", "NewMonPopup", "MenuFront", "MenuHavreBag"]
FRAMES_PER_MENU = 20
# The front layer as an exploration shows it: with its open button.
SHOWN_AS_IN_PLAY = {"MenuFront": {"overrides": {"Safe/Inventory/Open": {"active": True}}}}


def gallery():
    items = [{"type": "CurrencyItem", "fields": {"currencyType": c, "iconCurrency": f"ui/Icon{c}"}} for c in CURRENCY_COLOURS]
    write("scenes/Menus.scene.json", {
        "// what": f"every menu in turn, {FRAMES_PER_MENU} frames each, the last one held (assets/ui/make_ui_assets.py)",
        "objects": [
            {"name": "OVManager", "components": [{"type": "OVManager"}, {"type": "OVDataManager"},
                                                 {"type": "AnalyticsManager"}, {"type": "MmpManager"}]},
            {"name": "Managers", "components": [{"type": "DataManager"}, {"type": "ResourcesManager", "fields": {"numberMaps": 1}}]},
            {"name": "CurrencyManager", "components": [{"type": "CurrencyManager"}, *items]},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 14, -9], "rotation": [55, 0, 0],
             "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "backgroundColor": "#6E8FA8"}}]},
            {"name": "Canvas", "layer": "UI", "components": [
                {"type": "Canvas"},
                {"type": "MenuGallery", "fields": {"menus": [f"/Canvas/{n}" for n in GALLERY], "framesPerMenu": FRAMES_PER_MENU}}],
             "children": [{"template": f"prefabs/ui/{n}", "name": n, "active": False, **SHOWN_AS_IN_PLAY.get(n, {})}
                          for n in GALLERY]},
            {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        ]})


if __name__ == "__main__":
    sprites()
    menus()
    gallery()
