"""The pictures of the missions and challenges screens, the banners and the progress strip, written as
SVG into assets/ui (the atlas reads every picture there). The nine challenge pictures are drawn from
what each day's road holds, in the game's challenge road colour."""
import math
import os

UI = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "ui")
INK = "#243063"
ROAD = "#00a00f"  # the challenge road's colour (Global::challengeRoadColor)


def svg(w, h, body, defs="", slice_=None):
    attr = ' data-slice="%s"' % slice_ if slice_ else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d"%s>\n'
            "<defs>\n%s\n</defs>\n%s\n</svg>\n" % (w, h, w, h, attr, defs, body))


def grad(name, top, bottom, mid=None):
    stops = '<stop offset="0" stop-color="%s"/>' % top
    if mid:
        stops += '<stop offset="0.5" stop-color="%s"/>' % mid
    stops += '<stop offset="1" stop-color="%s"/>' % bottom
    return '<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">%s</linearGradient>' % (name, stops)


# --- the challenge pictures: a road running into the distance under its day's sky ---------------

W, H = 200, 150


def road(sky_top, sky_bottom, ground, road_color=ROAD, lines="#ffffff"):
    """The common scene: sky, ground and a road narrowing to the horizon at y 62."""
    return (grad("sky", sky_top, sky_bottom),
            '<rect x="0" y="0" width="200" height="150" fill="url(#sky)"/>'
            '<rect x="0" y="62" width="200" height="88" fill="%s"/>'
            '<path d="M88 62 H112 L176 150 H24 Z" fill="%s"/>'
            '<path d="M88 62 L24 150" stroke="#ffffff" stroke-opacity="0.5" stroke-width="3"/>'
            '<path d="M112 62 L176 150" stroke="#ffffff" stroke-opacity="0.5" stroke-width="3"/>'
            '<path d="M100 66 V78 M100 88 V104 M100 116 V142" stroke="%s" stroke-width="5" '
            'stroke-linecap="round"/>' % (ground, road_color, lines))


def ball(x, y, r, color):
    return ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="3"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#ffffff" opacity="0.55"/>'
            % (x, y, r, color, INK, x - r * 0.35, y - r * 0.35, r * 0.3))


def person(x, y, s, shirt):
    """A little runner, mid-stride."""
    return ('<g transform="translate(%g %g) scale(%g)" stroke="%s" stroke-width="5" stroke-linecap="round" '
            'fill="none"><circle cx="0" cy="-30" r="7" fill="#ffd7a8" stroke-width="3"/>'
            '<path d="M0 -22 L-2 -4" stroke="%s" stroke-width="9"/><path d="M-2 -4 L-10 8 M-2 -4 L8 6 L6 12"/>'
            '<path d="M0 -18 L-10 -10 M0 -18 L10 -24"/></g>' % (x, y, s, INK, shirt))


def saw(x, y, r):
    teeth = []
    for i in range(12):
        a0, a1 = 2 * math.pi * i / 12, 2 * math.pi * (i + 0.5) / 12
        teeth.append("%.1f,%.1f %.1f,%.1f" % (x + r * math.cos(a0), y + r * math.sin(a0),
                                              x + r * 1.25 * math.cos(a1), y + r * 1.25 * math.sin(a1)))
    return ('<polygon points="%s" fill="#d7dde8" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#aab4c8" stroke="%s" stroke-width="3"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="%s"/>'
            % (" ".join(teeth), INK, x, y, r * 0.6, INK, x, y, r * 0.2, INK))


def hole(x, y, rx, ry):
    return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#0b0f24" stroke="%s" stroke-width="3"/>'
            '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#3a2a7a" opacity="0.6"/>'
            % (x, y, rx, ry, INK, x, y - ry * 0.25, rx * 0.6, ry * 0.35))


def truck(x, y, s):
    return ('<g transform="translate(%g %g) scale(%g)" stroke="%s" stroke-width="3" stroke-linejoin="round">'
            '<rect x="-30" y="-30" width="40" height="26" rx="3" fill="#ff9f1c"/>'
            '<path d="M10 -22 H22 L30 -12 V-4 H10 Z" fill="#2fb6f5"/>'
            '<circle cx="-18" cy="-2" r="6" fill="%s"/><circle cx="20" cy="-2" r="6" fill="%s"/></g>'
            % (x, y, s, INK, INK, INK))


def castle():
    merlons = "".join('<rect x="%d" y="20" width="10" height="10" fill="#b9b2c8" stroke="%s" stroke-width="3"/>'
                      % (x, INK) for x in (58, 78, 112, 132))
    return (merlons + '<rect x="56" y="28" width="88" height="36" fill="#cfc8dc" stroke="%s" stroke-width="3"/>'
            '<rect x="30" y="10" width="22" height="54" fill="#b9b2c8" stroke="%s" stroke-width="3"/>'
            '<rect x="148" y="10" width="22" height="54" fill="#b9b2c8" stroke="%s" stroke-width="3"/>'
            '<path d="M26 12 L41 -6 L56 12 Z M144 12 L159 -6 L174 12 Z" fill="#ff5a5a" stroke="%s" '
            'stroke-width="3" stroke-linejoin="round"/>'
            '<path d="M88 64 V48 Q100 36 112 48 V64 Z" fill="#5b3a1e" stroke="%s" stroke-width="3"/>'
            % (INK, INK, INK, INK, INK))


def challenge_pictures():
    balls = lambda: ball(84, 120, 10, "#ff4d6d") + ball(118, 112, 8, "#ffd23f") + ball(100, 92, 6, "#3dd6ff")
    days = []
    # 1 Dark Road: night sky, a moon and glowing balls.
    d, b = road("#0b1240", "#2a2f7a", "#123a20", "#0a5a14", "#7a8ad8")
    days.append((d, b + '<circle cx="160" cy="26" r="14" fill="#fff6c8"/><circle cx="166" cy="22" r="12" '
                 'fill="#1a2160"/>' + "".join('<circle cx="%d" cy="%d" r="2" fill="#ffffff"/>' % p
                                              for p in ((30, 20), (60, 34), (120, 14), (90, 40), (140, 46)))
                 + balls()))
    # 2 Running People.
    d, b = road("#7fd6ff", "#d8f4ff", "#7ed957")
    days.append((d, b + person(78, 128, 1.1, "#ff4d6d") + person(122, 118, 0.9, "#3d57b8")
                 + person(100, 96, 0.6, "#ff9f1c")))
    # 3 Rainy Road: grey clouds and rain.
    d, b = road("#6f7c99", "#b8c2d6", "#5fae4a")
    rain = "".join('<path d="M%d %d l-6 12" stroke="#dff3ff" stroke-width="3" stroke-linecap="round"/>' % (x, y)
                   for x, y in ((20, 40), (50, 70), (80, 30), (130, 50), (160, 80), (185, 36), (40, 110),
                                (150, 120), (110, 20)))
    days.append((d, b + '<ellipse cx="60" cy="22" rx="42" ry="16" fill="#e6ebf4" stroke="%s" stroke-width="3"/>'
                 '<ellipse cx="140" cy="18" rx="46" ry="15" fill="#e6ebf4" stroke="%s" stroke-width="3"/>'
                 % (INK, INK) + rain + balls()))
    # 4 Castle Road.
    d, b = road("#8fd3ff", "#e0f6ff", "#7ed957")
    days.append((d, b + castle() + balls()))
    # 5 Hidden Objects: question marks over the road.
    d, b = road("#a98bff", "#e2d8ff", "#7ed957")
    marks = "".join('<text x="%d" y="%d" font-family="sans-serif" font-weight="bold" font-size="%d" '
                    'fill="#ffd23f" stroke="%s" stroke-width="2.5" text-anchor="middle">?</text>' % (x, y, s, INK)
                    for x, y, s in ((70, 128, 40), (132, 118, 34), (102, 92, 26)))
    days.append((d, b + marks))
    # 6 Truck Road.
    d, b = road("#7fd6ff", "#d8f4ff", "#c9b27a")
    days.append((d, b + truck(112, 136, 1.5) + truck(98, 92, 0.7)))
    # 7 Black Holes.
    d, b = road("#ff9ec4", "#ffe0ec", "#7ed957")
    days.append((d, b + hole(82, 126, 24, 10) + hole(118, 98, 14, 6) + ball(104, 132, 7, "#3dd6ff")))
    # 8 Saws.
    d, b = road("#ffd27f", "#fff0c8", "#7ed957")
    days.append((d, b + saw(76, 118, 16) + saw(126, 98, 11)))
    # 9 Holes & Saws.
    d, b = road("#ff8a7a", "#ffe0d8", "#7ed957")
    days.append((d, b + hole(80, 128, 22, 9) + saw(124, 108, 13) + hole(104, 86, 10, 4)))
    out = {}
    for i, (defs, body) in enumerate(days):
        frame = '<rect x="3" y="3" width="194" height="144" rx="22" fill="none" stroke="%s" stroke-width="6"/>' % INK
        clip = '<clipPath id="card"><rect x="3" y="3" width="194" height="144" rx="22"/></clipPath>'
        out["challenge_%d" % (i + 1)] = svg(W, H, '<g clip-path="url(#card)">%s</g>%s' % (body, frame),
                                            defs + clip)
    return out


# --- icons, cards, banner, strip ---------------------------------------------------------------

def icons():
    out = {}
    out["mission_fruit"] = svg(96, 96, (
        '<path d="M48 26 Q52 10 66 8" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
        '<path d="M50 20 Q66 6 78 18 Q64 28 50 20 Z" fill="#5fd35a" stroke="%s" stroke-width="4"/>'
        '<path d="M48 30 Q22 14 12 40 Q6 70 30 86 Q40 92 48 86 Q56 92 66 86 Q90 70 84 40 Q74 14 48 30 Z" '
        'fill="url(#apple)" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
        '<path d="M24 42 Q26 32 36 30" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" '
        'opacity="0.7"/>') % (INK, INK, INK), grad("apple", "#ff8a8a", "#d91e3a", "#ff3d4d"))
    out["mission_level"] = svg(96, 96, (
        '<path d="M22 90 V10" stroke="%s" stroke-width="9" stroke-linecap="round"/>'
        '<path d="M26 12 H80 L68 30 L80 48 H26 Z" fill="#ffffff" stroke="%s" stroke-width="5" '
        'stroke-linejoin="round"/>'
        '<path d="M26 12 H40 V30 H26 Z M54 12 H68 V30 H54 Z M40 30 H54 V48 H40 Z" fill="%s"/>'
        '<rect x="12" y="82" width="22" height="10" rx="5" fill="#ffd23f" stroke="%s" stroke-width="4"/>'
        ) % (INK, INK, INK, INK))
    out["mission_object"] = svg(96, 96, ball(34, 62, 22, "#ff4d6d") + ball(64, 66, 18, "#3dd6ff")
                                + ball(50, 34, 18, "#ffd23f"))
    out["icon_clock"] = svg(96, 96, (
        '<circle cx="48" cy="50" r="38" fill="url(#face)" stroke="%s" stroke-width="6"/>'
        '<path d="M48 50 V26 M48 50 L64 60" stroke="%s" stroke-width="7" stroke-linecap="round"/>'
        '<circle cx="48" cy="50" r="5" fill="%s"/>') % (INK, INK, INK), grad("face", "#ffffff", "#cfe0ff"))
    out["bonus_mark"] = svg(96, 96, (
        '<circle cx="48" cy="48" r="40" fill="url(#orange)" stroke="%s" stroke-width="5"/>'
        '<text x="48" y="64" font-family="sans-serif" font-weight="bold" font-size="46" fill="#ffffff" '
        'stroke="%s" stroke-width="3" text-anchor="middle">B</text>') % (INK, INK),
        grad("orange", "#ffd27f", "#ff6a1a"))
    out["strip_slot"] = svg(96, 96, (
        '<circle cx="48" cy="52" r="40" fill="#1d2a66" opacity="0.35"/>'
        '<circle cx="48" cy="48" r="40" fill="url(#disk)" stroke="%s" stroke-width="5"/>'
        '<path d="M24 36 Q34 18 56 16" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" '
        'opacity="0.7"/>') % INK, grad("disk", "#ffffff", "#b8c8f0"))
    rays = "".join('<path d="M128 128 L%.1f %.1f L%.1f %.1f Z" fill="#fff3a0"/>'
                   % (128 + 128 * math.cos(a - 0.13), 128 + 128 * math.sin(a - 0.13),
                      128 + 128 * math.cos(a + 0.13), 128 + 128 * math.sin(a + 0.13))
                   for a in (2 * math.pi * i / 12 for i in range(12)))
    out["sun_rays"] = svg(256, 256, '<g opacity="0.85">%s</g><circle cx="128" cy="128" r="54" fill="url(#glow)"/>'
                          % rays, '<radialGradient id="glow"><stop offset="0" stop-color="#ffffff"/>'
                          '<stop offset="1" stop-color="#fff3a0" stop-opacity="0"/></radialGradient>')
    out["card"] = svg(200, 240, (
        '<rect x="6" y="14" width="188" height="220" rx="34" fill="#1d2a66" opacity="0.35"/>'
        '<rect x="6" y="6" width="188" height="220" rx="34" fill="url(#card)" stroke="%s" stroke-width="5"/>'
        '<rect x="20" y="14" width="160" height="30" rx="15" fill="#ffffff" opacity="0.35"/>') % INK,
        grad("card", "#6f8cff", "#3d57b8"), "48")
    out["card_locked"] = svg(200, 240, (
        '<rect x="6" y="14" width="188" height="220" rx="34" fill="#1d2a66" opacity="0.35"/>'
        '<rect x="6" y="6" width="188" height="220" rx="34" fill="url(#card)" stroke="%s" stroke-width="5"/>'
        ) % INK, grad("card", "#9aa6c4", "#5d6888"), "48")
    out["card_glow"] = svg(200, 240, (
        '<rect x="6" y="6" width="188" height="228" rx="38" fill="none" stroke="#ffd23f" stroke-width="10"/>'
        '<rect x="14" y="14" width="172" height="212" rx="30" fill="none" stroke="#ffffff" stroke-width="3" '
        'opacity="0.8"/>'), "", "52")
    out["ribbon"] = svg(480, 140, (
        '<path d="M4 40 H70 V120 H4 L28 80 Z" fill="#c2185b" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
        '<path d="M476 40 H410 V120 H476 L452 80 Z" fill="#c2185b" stroke="%s" stroke-width="5" '
        'stroke-linejoin="round"/>'
        '<rect x="44" y="14" width="392" height="96" rx="26" fill="url(#band)" stroke="%s" stroke-width="6"/>'
        '<rect x="62" y="22" width="356" height="26" rx="13" fill="#ffffff" opacity="0.35"/>') % (INK, INK, INK),
        grad("band", "#ff8ac0", "#e0245e", "#ff4d8d"), "40 90 40 90")
    out["ribbon_green"] = svg(480, 140, out["ribbon"].split("<defs>")[1].split("</defs>")[1].rsplit("</svg>")[0]
                              .replace("#c2185b", "#1d7a2b"),
                              grad("band", "#b6ff6a", "#1f9a3a", "#43d14a"), "40 90 40 90")
    return out


def write_all():
    os.makedirs(UI, exist_ok=True)
    pictures = {}
    pictures.update(challenge_pictures())
    pictures.update(icons())
    for name, text in sorted(pictures.items()):
        with open(os.path.join(UI, name + ".svg"), "w") as f:
            f.write(text)
