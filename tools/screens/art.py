#!/usr/bin/env python3
"""Writes the reward pictures of the UI atlas into assets/ui/: power-ups, fruits, theme cards, the open
chest, sun rays, glow and the x2 sign (skins, animal decorations and heroes show the pictures the game
draws of its own models at start). Bold outlines in the palette's ink, two-stop gradients and a white
gloss, like the rest of assets/ui."""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "ui")
INK = "#243063"
SW = 5  # outline width

# Theme cards 0..5: sky, ground, accent, the theme's landmark.
THEMES = [
    ("#7FD6FF", "#2E8BD8", "#FF5A5A", "lighthouse"), ("#9BE4FF", "#3FAE4A", "#2A7A32", "tree"),
    ("#FFD98A", "#F0B45A", "#4FAF4A", "cactus"), ("#FFC6E6", "#FF8CC6", "#FFE14D", "lollipop"),
    ("#CFEFFF", "#F4FBFF", "#FF7A2B", "snowman"), ("#7FE8FF", "#FFE09A", "#2EC46E", "palm"),
]


def svg(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>\n%s</defs>\n%s</svg>\n' % (w, h, w, h, defs, body))


def grad(gid, top, bottom, x2=0, y2=1):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>\n' % (gid, x2, y2, top, bottom))


def shade(hex_colour, f):
    """The colour lightened (f > 0, towards white) or darkened (f < 0)."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    if f >= 0:
        r, g, b = (int(c + (255 - c) * f) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + f)) for c in (r, g, b))
    return "#%02X%02X%02X" % (r, g, b)


def star_points(cx, cy, r_out, r_in, n, turn=0.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.pi * i / n + turn
        pts.append("%.1f,%.1f" % (cx + r * math.sin(a), cy - r * math.cos(a)))
    return " ".join(pts)


def saw(cx, cy, r, gid):
    return ('<polygon points="%s" fill="url(#%s)" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>\n'
            '<circle cx="%s" cy="%s" r="%.1f" fill="#FFFFFF" stroke="%s" stroke-width="4"/>\n'
            % (star_points(cx, cy, r, r * 0.7, 8), gid, INK, SW, cx, cy, r * 0.28, INK))


def gloss(x, y, w, h):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#FFFFFF" opacity="0.45"/>\n' % (x, y, w, h, h / 2)


# --- power-ups ---------------------------------------------------------------------------------

STEEL = grad("steel", "#FFFFFF", "#9AA6C4")
GOLD = grad("gold", "#FFF3A0", "#F08C12")
BLUE = grad("blue", "#8FE0FF", "#2E7BEA")
RED = grad("red", "#FF9A8A", "#E0282E")


def scoop(x, y, w, h, gid):
    """A U-shaped scoop seen from behind, the game's sweeper."""
    d = "M%s %s V%s Q%s %s %s %s H%s Q%s %s %s %s V%s H%s V%s H%s V%s Z" % (
        x, y, y + h - 12, x, y + h, x + 12, y + h, x + w - 12, x + w, y + h, x + w, y + h - 12, y,
        x + w - 14, y + h - 16, x + 14, y)
    return '<path d="%s" fill="url(#%s)" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>\n' % (d, gid, INK, SW)


def arrow_up(cx, top, size, gid):
    s = size
    pts = [(cx, top), (cx + s, top + s), (cx + s * 0.45, top + s), (cx + s * 0.45, top + s * 1.8),
           (cx - s * 0.45, top + s * 1.8), (cx - s * 0.45, top + s), (cx - s, top + s)]
    return ('<polygon points="%s" fill="url(#%s)" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>\n'
            % (" ".join("%.1f,%.1f" % p for p in pts), gid, INK, SW))


def powerups():
    out = {}
    out["powerup_blade"] = svg(128, 128, saw(64, 60, 50, "steel") +
                               '<rect x="56" y="96" width="16" height="26" rx="6" fill="url(#gold)" stroke="%s" '
                               'stroke-width="%d"/>\n' % (INK, SW), STEEL + GOLD)
    out["powerup_blade2x"] = svg(128, 128, saw(36, 64, 32, "steel") + saw(92, 64, 32, "steel") +
                                 '<rect x="34" y="58" width="60" height="12" rx="6" fill="url(#gold)" stroke="%s" '
                                 'stroke-width="4"/>\n' % INK, STEEL + GOLD)
    out["powerup_scale2x"] = svg(128, 128, scoop(14, 62, 100, 54, "blue") + arrow_up(64, 6, 30, "gold") +
                                 '<text x="64" y="106" font-family="sans-serif" font-weight="900" font-size="30" '
                                 'text-anchor="middle" fill="#FFFFFF" stroke="%s" stroke-width="3">2X</text>\n'
                                 % INK, BLUE + GOLD)
    arms = "".join('<path d="M64 80 L%d 26" stroke="%s" stroke-width="%d" stroke-linecap="round"/>\n' % (x, c, w)
                   for c, w in ((INK, 26), ("url(#steel)", 16)) for x in (16, 112))
    knobs = "".join('<circle cx="%d" cy="26" r="11" fill="url(#gold)" stroke="%s" stroke-width="%d"/>\n' % (x, INK, SW)
                    for x in (16, 112))
    out["powerup_arm"] = svg(128, 128, arms + knobs +
                             '<rect x="42" y="64" width="44" height="54" rx="14" fill="url(#gold)" stroke="%s" '
                             'stroke-width="%d"/>\n' % (INK, SW) + gloss(50, 70, 28, 10), STEEL + GOLD)
    out["powerup_magnet"] = svg(128, 128,
                                '<path d="M30 60 V52 A34 34 0 0 1 98 52 V60" fill="none" stroke="%s" stroke-width="34" '
                                'stroke-linecap="butt"/>\n' % INK +
                                '<path d="M30 60 V52 A34 34 0 0 1 98 52 V60" fill="none" stroke="url(#red)" '
                                'stroke-width="24"/>\n'
                                '<rect x="12" y="60" width="36" height="40" rx="6" fill="url(#steel)" stroke="%s" '
                                'stroke-width="%d"/>\n<rect x="80" y="60" width="36" height="40" rx="6" '
                                'fill="url(#steel)" stroke="%s" stroke-width="%d"/>\n' % (INK, SW, INK, SW) +
                                '<path d="M40 30 Q52 20 64 20" fill="none" stroke="#FFFFFF" stroke-width="5" '
                                'stroke-linecap="round" opacity="0.7"/>\n', RED + STEEL)
    out["powerup_fat"] = svg(128, 128, scoop(4, 40, 120, 64, "blue") +
                             '<path d="M10 24 H40 M118 24 H88 M10 24 l10 -8 M10 24 l10 8 M118 24 l-10 -8 M118 24 '
                             'l-10 8" stroke="%s" stroke-width="7" stroke-linecap="round" fill="none"/>\n' % INK +
                             '<path d="M10 24 H40 M118 24 H88" stroke="#FFD23F" stroke-width="3" '
                             'stroke-linecap="round"/>\n', BLUE)
    out["powerup_long"] = svg(128, 128, scoop(34, 16, 60, 100, "blue") +
                              '<path d="M16 20 V108 M16 20 l-8 10 M16 20 l8 10 M16 108 l-8 -10 M16 108 l8 -10" '
                              'stroke="%s" stroke-width="7" stroke-linecap="round" fill="none"/>\n' % INK +
                              '<path d="M16 24 V104" stroke="#FFD23F" stroke-width="3" stroke-linecap="round"/>\n',
                              BLUE)
    return out


# --- fruits ------------------------------------------------------------------------------------

def fruits():
    leaf = ('<path d="M66 24 Q84 8 98 18 Q84 32 66 24 Z" fill="url(#leaf)" stroke="%s" stroke-width="4" '
            'stroke-linejoin="round"/>\n' % INK)
    stem = '<path d="M62 30 Q62 18 70 10" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>\n' % INK
    leafdef = grad("leaf", "#B6FF6A", "#2FB53B")
    apple = ('<path d="M64 36 Q44 22 28 36 Q10 56 22 86 Q34 116 56 112 Q64 108 72 112 Q94 116 106 86 Q118 56 100 36 '
             'Q84 22 64 36 Z" fill="url(#body)" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>\n' % (INK, SW))
    orange = '<circle cx="64" cy="72" r="44" fill="url(#body)" stroke="%s" stroke-width="%d"/>\n' % (INK, SW)
    dots = "".join('<circle cx="%d" cy="%d" r="2.5" fill="#C85A00" opacity="0.5"/>\n' % p
                   for p in [(48, 60), (80, 58), (60, 84), (88, 86), (42, 92), (70, 100)])
    pine_body = ('<ellipse cx="64" cy="80" rx="34" ry="40" fill="url(#body)" stroke="%s" stroke-width="%d"/>\n'
                 % (INK, SW))
    hatch = "".join('<path d="M%d 50 L%d 118" stroke="#B5651D" stroke-width="3" opacity="0.6"/>\n' % (x, x + 28)
                    for x in (26, 44, 62)) + "".join(
        '<path d="M%d 50 L%d 118" stroke="#B5651D" stroke-width="3" opacity="0.6"/>\n' % (x, x - 28)
        for x in (66, 84, 102))
    crown = ('<path d="M64 44 L46 14 L58 30 L64 4 L70 30 L82 14 Z" fill="url(#leaf)" stroke="%s" stroke-width="4" '
             'stroke-linejoin="round"/>\n' % INK)
    return {
        "fruit_apple": svg(128, 128, apple + stem + leaf + gloss(34, 44, 22, 12),
                           grad("body", "#FF8A80", "#D7141E") + leafdef),
        "fruit_orange": svg(128, 128, orange + dots + leaf + gloss(38, 40, 26, 12),
                            grad("body", "#FFD36A", "#FF8A12") + leafdef),
        "fruit_pine": svg(128, 128, pine_body + hatch + crown + gloss(42, 54, 18, 10),
                          grad("body", "#FFE680", "#E0A020") + leafdef),
    }


# --- theme cards -------------------------------------------------------------------------------

def landmark(kind, accent):
    ink = 'stroke="%s" stroke-width="4" stroke-linejoin="round"' % INK
    if kind == "lighthouse":
        return ('<path d="M70 96 L76 34 H92 L98 96 Z" fill="#FFFFFF" %s/><path d="M72 74 H96 L95 62 H73 Z" fill="%s"/>'
                '<path d="M74 50 H94 L93 42 H75 Z" fill="%s"/><rect x="74" y="22" width="20" height="14" fill="#FFF6B0" %s/>'
                '<path d="M72 22 L84 10 L96 22 Z" fill="%s" %s/>\n' % (ink, accent, accent, ink, accent, ink))
    if kind == "tree":
        return "".join('<path d="M%d 96 V84" stroke="#7A4A20" stroke-width="8"/><path d="M%d 88 L%d 28 L%d 88 Z" '
                       'fill="%s" %s/>\n' % (x, x - 22, x, x + 22, accent, ink) for x in (56, 104))
    if kind == "cactus":
        return ('<path d="M80 96 V40 Q80 28 90 28 Q100 28 100 40 V96 Z" fill="%s" %s/>'
                '<path d="M80 70 H66 Q60 70 60 62 V52" fill="none" stroke="%s" stroke-width="10" stroke-linecap="round"/>'
                '<path d="M100 62 H112 Q116 62 116 56 V48" fill="none" stroke="%s" stroke-width="10" '
                'stroke-linecap="round"/>\n' % (accent, ink, accent, accent))
    if kind == "lollipop":
        return ('<path d="M90 96 V56" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>'
                '<circle cx="90" cy="44" r="24" fill="#FF5AA8" %s/><path d="M90 44 m-14 0 a14 14 0 1 1 14 14" '
                'fill="none" stroke="%s" stroke-width="7" stroke-linecap="round"/>\n' % (ink, accent))
    if kind == "snowman":
        return ('<circle cx="92" cy="80" r="20" fill="#FFFFFF" %s/><circle cx="92" cy="48" r="14" fill="#FFFFFF" %s/>'
                '<path d="M92 50 L106 54 L92 56 Z" fill="%s"/><rect x="82" y="28" width="20" height="8" fill="#243063"/>'
                '<circle cx="88" cy="45" r="2.5" fill="#243063"/><circle cx="97" cy="45" r="2.5" fill="#243063"/>\n'
                % (ink, ink, accent))
    return ('<path d="M88 96 Q84 64 96 34" fill="none" stroke="#9A6A3A" stroke-width="9" stroke-linecap="round"/>'
            '<path d="M96 34 Q74 24 62 40 Q80 34 96 34 Q110 18 128 28 Q110 30 96 34 Q104 48 110 62 Q96 46 96 34 Z" '
            'fill="%s" %s/>\n' % (accent, ink))


def themes():
    out = {}
    for i, (sky, ground, accent, kind) in enumerate(THEMES):
        defs = grad("sky", shade(sky, 0.4), sky) + '<clipPath id="card"><rect x="4" y="4" width="152" height="112" ' \
                                                  'rx="18"/></clipPath>\n'
        body = ('<g clip-path="url(#card)"><rect x="0" y="0" width="160" height="120" fill="url(#sky)"/>'
                '<circle cx="34" cy="30" r="12" fill="#FFF6B0"/>'
                '<path d="M0 88 Q40 76 80 86 Q120 96 160 84 V120 H0 Z" fill="%s"/>'
                '<path d="M64 120 L76 86 H84 L96 120 Z" fill="#5A6070"/>'
                '<path d="M79 92 V98 M78 104 V112" stroke="#FFFFFF" stroke-width="3"/>%s</g>\n'
                '<rect x="4" y="4" width="152" height="112" rx="18" fill="none" stroke="%s" stroke-width="%d"/>\n'
                % (ground, landmark(kind, accent), INK, SW + 1))
        out["theme_%d" % i] = svg(160, 120, body, defs)
    return out


# --- room and reveal pieces --------------------------------------------------------------------

def pieces():
    rays = "".join('<path d="M128 128 L%.1f %.1f A128 128 0 0 1 %.1f %.1f Z" fill="url(#ray)"/>\n' % (
        128 + 128 * math.sin(a), 128 - 128 * math.cos(a), 128 + 128 * math.sin(a + math.pi / 12),
        128 - 128 * math.cos(a + math.pi / 12)) for a in [i * math.pi / 6 for i in range(12)])
    ray_def = ('<radialGradient id="ray" cx="128" cy="128" r="128" gradientUnits="userSpaceOnUse">'
               '<stop offset="0" stop-color="#FFF6B0" stop-opacity="0.95"/><stop offset="1" stop-color="#FFD23F" '
               'stop-opacity="0"/></radialGradient>\n')
    glow_def = ('<radialGradient id="g" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFFFFF" '
                'stop-opacity="0.9"/><stop offset="0.5" stop-color="#FFE680" stop-opacity="0.45"/>'
                '<stop offset="1" stop-color="#FFD23F" stop-opacity="0"/></radialGradient>\n')
    wood = grad("wood", "#C8743A", "#8A4420") + grad("lid", "#E89050", "#A9532A") + grad("band", "#FFF09A", "#E08A12")
    chest_open = (
        '<ellipse cx="96" cy="156" rx="80" ry="10" fill="#1d2a66" opacity="0.3"/>\n'
        '<path d="M26 56 Q26 8 96 6 Q166 8 166 56 L174 64 H18 Z" fill="url(#lid)" stroke="%s" stroke-width="6" '
        'stroke-linejoin="round" transform="translate(0 -4)"/>\n'
        '<path d="M18 72 H174 V78 Q140 60 96 62 Q52 60 18 78 Z" fill="#5A2A10" stroke="%s" stroke-width="6" '
        'stroke-linejoin="round"/>\n'
        '<ellipse cx="96" cy="74" rx="62" ry="14" fill="#FFE680"/>\n'
        '<path d="M60 70 L70 40 M96 66 V30 M132 70 L122 40" stroke="#FFF6B0" stroke-width="8" stroke-linecap="round" '
        'opacity="0.8"/>\n'
        '<path d="M18 78 H174 V142 Q174 152 164 152 H28 Q18 152 18 142 Z" fill="url(#wood)" stroke="%s" '
        'stroke-width="6" stroke-linejoin="round"/>\n'
        '<rect x="30" y="78" width="20" height="74" fill="url(#band)" stroke="%s" stroke-width="5"/>\n'
        '<rect x="142" y="78" width="20" height="74" fill="url(#band)" stroke="%s" stroke-width="5"/>\n'
        '<rect x="76" y="78" width="40" height="30" rx="8" fill="url(#band)" stroke="%s" stroke-width="5"/>\n'
        % (INK, INK, INK, INK, INK, INK))
    x2 = ('<rect x="6" y="6" width="148" height="92" rx="30" fill="url(#o)" stroke="%s" stroke-width="6"/>\n'
          '<rect x="18" y="14" width="124" height="28" rx="14" fill="#FFFFFF" opacity="0.4"/>\n'
          '<text x="80" y="74" font-family="sans-serif" font-weight="900" font-size="54" text-anchor="middle" '
          'fill="#FFFFFF" stroke="%s" stroke-width="4">X2</text>\n' % (INK, INK))
    return {
        "rays": svg(256, 256, rays, ray_def),
        "glow": svg(128, 128, '<circle cx="64" cy="64" r="64" fill="url(#g)"/>\n', glow_def),
        "chest_open": svg(192, 168, chest_open, wood),
        "x2_sign": svg(160, 104, x2, grad("o", "#FFB347", "#F0541E")),
    }


def main():
    art = {}
    for make in (powerups, fruits, pieces, themes):
        art.update(make())
    for name, text in art.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
