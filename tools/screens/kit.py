"""Building blocks of the screen templates: UI nodes in the engine's data-file form."""
import json

# The game's palette.
INK = "#243063"        # outlines and dark text
WHITE = "#FFFFFF"
GOLD = "#FFD23F"
PANEL_DIM = "#10183CB0"  # the veil behind full-screen panels


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor),
            "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(left=0, bottom=0, right=0, top=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "sizeDelta": [-(left + right), -(bottom + top)],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2]}


def land(n, anchor, pos=(0, 0), scale=1, size=None):
    """Where the node goes (its anchor point, position, scale and, if given, size) when the screen is
    wider than tall (LandscapeRect)."""
    c = {"type": "LandscapeRect", "anchor": list(anchor), "position": list(pos), "scale": scale}
    if size:
        c["size"] = list(size)
    n["components"].append(c)
    return n


def node(name, rt, components=(), children=(), active=True):
    n = {"name": name, "components": [rt] + list(components)}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(sprite=None, color=None, kind=None, raycast=False, **extra):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    if kind:
        c["imageType"] = kind
    c.update(extra)
    return c


def label(text, size=40, color=WHITE, outline=4, align="MiddleCenter", auto=True, **extra):
    c = {"type": "Label", "text": text, "fontSize": size, "color": color, "outline": outline,
         "outlineColor": INK, "alignment": align}
    if auto:
        # Shrinks to fit, and a word still too wide at the smallest size is drawn narrower.
        c.update({"autoSize": True, "minSize": 14, "maxSize": size, "condense": 0.7})
    c.update(extra)
    return c


def button(method, arg=None, target=""):
    call = {"target": target, "method": method}
    if arg is not None:
        call["arg"] = arg
    return {"type": "Button", "transition": "TintAndScale", "pressedScale": 0.9, "onClick": [call]}


def text(name, key, rt, size=40, **kw):
    """A label whose authored text is a translation key (translated when the screen is made)."""
    return node("txt" + name, rt, [label(key, size, **kw)])


def big_button(name, sprite, key, rt, method, arg=None, size=44, active=True, icon=None):
    # The title's box leaves room for two lines, so a long translation breaks rather than shrinks far;
    # it keeps one line at 85% of the two lines' size or more.
    kids = [text(name, key, stretch(24, 10, 24, 10), size, oneLineFrom=0.85)]
    if icon:
        kids.insert(0, node("Icon", rect((0, 0.5), (56, 4), (64, 64)), [image(icon)]))
        kids[1] = text(name, key, stretch(96, 10, 24, 10), size, oneLineFrom=0.85)
    return node(name, rt, [image(sprite, kind="Sliced", raycast=True), button(method, arg)], kids, active)


def round_button(name, icon, rt, method=None, arg=None, active=True, children=(), tint="button_round"):
    comps = [image(tint, raycast=True)]
    if method:
        comps.append(button(method, arg))
    inner = node("Icon", stretch(22, 26, 22, 18), [image(icon, preserveAspect=True)])
    return node(name, rt, comps, [inner] + list(children), active)


def screen(name, component, children, veil=False):
    kids = list(children)
    if veil:
        kids.insert(0, node("Veil", stretch(), [image(color=PANEL_DIM, raycast=True)]))
    return {"name": name, "components": [stretch(), component], "children": kids}


def write(path, tree):
    with open(path, "w") as f:
        json.dump(tree, f, indent=1)
        f.write("\n")


def pager(name, rt, path, pages, spacing, owner_key="store", owner="", page_size=None):
    """A paging scroll view (ScrollSanp): `pages` are lists of child nodes, one list per page, laid
    side by side `spacing` apart; `path` is this node's path from the screen root, `owner` the path of
    the screen told of page changes (as `owner_key`: "store" or "vip")."""
    w, h = page_size or rt["sizeDelta"]
    page_nodes = [node("Page%d" % i, rect((0.5, 0.5), (spacing * i, 0), (w, h)), [], kids)
                  for i, kids in enumerate(pages)]
    content = node("Content", rect((0.5, 0.5), (0, 0), (w, h)), [], page_nodes)
    drag = lambda method: [{"target": path, "method": method}]
    snap = {"type": "ScrollSanp", "scrollPanel": path + "/Content",
            "pages": ["%s/Content/Page%d" % (path, i) for i in range(len(pages))],
            "center": path + "/Center", owner_key: owner}
    scroll = {"type": "ScrollRect", "content": path + "/Content", "horizontal": True, "vertical": False,
              "inertia": False, "movement": "Unrestricted", "onBeginDrag": drag("OnBeginDrag"),
              "onEndDrag": drag("OnEndDrag")}
    return node(name, rt, [image(color="#00000001", raycast=True), {"type": "RectMask"}, scroll, snap],
                [content, node("Center", rect((0.5, 0.5), (0, 0), (10, 10)))])
