"""The pictures of the VIP items the game does not draw from its models at start (screens/StoreArt
draws the sweeper models and the themes), written as SVG into assets/ui (vip_<id>.svg): the level
sets, the trail effects and the locked slots, drawn from the same data the game's content is made
from — the basic model and the trail effects of tools/sweepers/generate.py, the basic body colour, the road and shoulder colours of the basic and VIP levels (Global's
tables)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "sweepers"))
import generate  # noqa: E402  (the sweeper models' shapes and the trail effects)
from menu_art import ball, grad, svg  # noqa: E402

UI = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "ui")
INK = "#243063"
SIZE = 160

# Global::roadColors / shoulderColors entry 0 (the first road of the default levels).
BASIC_ROAD, BASIC_SHOULDER = (65, 135, 71), (205, 226, 243)

def hexc(rgb):
    return "#%02X%02X%02X" % rgb


def shade(colour, f):
    c = colour.lstrip("#")
    rgb = [int(c[i:i + 2], 16) for i in (0, 2, 4)]
    rgb = [max(0, min(255, int(v * f if f < 1 else v + (255 - v) * (f - 1)))) for v in rgb]
    return hexc(tuple(rgb))


def body_colour():
    # Global::sweeperColors entry 9: the body colour the basic sweeper shows (and the drawn models).
    return hexc((255, 55, 85))


class View:
    """An oblique view from in front of and above the scoop: x right, y up, z towards the viewer."""

    def __init__(self, scale, cx, cy):
        self.s, self.cx, self.cy = scale, cx, cy

    def p(self, x, y, z):
        back = -z  # away from the viewer
        return (self.cx + self.s * (x + 0.45 * back), self.cy - self.s * (y + 0.38 * back))

    def box(self, c, size, colour):
        """A box by centre and size: its top, right side and front faces."""
        (x, y, z), (w, h, d) = c, size
        x0, x1, y0, y1, z0, z1 = x - w / 2, x + w / 2, y - h / 2, y + h / 2, z - d / 2, z + d / 2
        face = lambda pts, col: '<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" ' \
            'stroke-linejoin="round"/>' % (" ".join("%.1f,%.1f" % self.p(*q) for q in pts), col, INK)
        return (face([(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], shade(colour, 1.25)) +
                face([(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)], shade(colour, 0.78)) +
                face([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], colour))

    def cab(self, shape, c, size, colour):
        """The cab's silhouette for the mesh the model gives it."""
        if shape in ("RoundedBox", "Cube"):
            return self.box(c, size, colour)
        (x, y, z), (w, h, d) = c, size
        fx, fy = self.p(x, y, z + d / 2)
        pw, ph = w * self.s, h * self.s * 1.15
        stroke = 'stroke="%s" stroke-width="2.5" stroke-linejoin="round"' % INK
        hi = shade(colour, 1.3)
        if shape == "Sphere":
            return ('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" %s/>'
                    '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.7"/>'
                    % (fx + 6, fy - 4, pw / 2, ph / 1.6, colour, stroke, fx - pw / 6, fy - ph / 3, pw / 6, ph / 7, hi))
        if shape == "Capsule":
            return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>'
                    % (fx - pw / 2 + 6, fy - ph, pw, ph * 1.4, ph * 0.7, colour, stroke))
        if shape == "Cylinder":
            return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" %s/>'
                    '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" %s/>'
                    % (fx - pw / 2 + 6, fy - ph, pw, ph * 1.2, shade(colour, 0.9), stroke,
                       fx + 6, fy - ph, pw / 2, ph * 0.3, hi, stroke))
        if shape == "IcoSphere":
            pts = ["%.1f,%.1f" % (fx + 6 + pw / 1.9 * math.cos(math.pi / 3 * i + math.pi / 6),
                                  fy - ph / 3 + pw / 1.9 * math.sin(math.pi / 3 * i + math.pi / 6)) for i in range(6)]
            return ('<polygon points="%s" fill="%s" %s/><polygon points="%s" fill="%s" opacity="0.6"/>'
                    % (" ".join(pts), colour, stroke, " ".join(pts[3:6] + ["%.1f,%.1f" % (fx + 6, fy - ph / 3)]), hi))
        if shape == "Cone":
            return ('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="%s" %s/>'
                    % (fx - pw / 2 + 6, fy + ph * 0.2, fx + pw / 2 + 6, fy + ph * 0.2, fx + 6, fy - ph * 1.3, colour,
                       stroke))
        return self.box(c, size, colour)


def scoop(model, view, body):
    """The model's parts as the generator places them, drawn far to near."""
    w, d, h = model["width"], model["depth"], model["height"]
    y = -0.3 + h / 2
    z = d / 2 - 0.15
    parts = [
        view.cab(model["cab"], (0, 0.05, -0.5), (w * 0.8, 0.6, 0.7), body),
        view.box((0, 0.42, -0.5), (0.16, 0.1, 0.16), "#FFF6B0"),
        view.box((0, y, -0.1), (w, h, 0.12), body),
        view.box((-(w / 2 - 0.04), y, z), (0.08, h, d), body),
        view.box((-(w / 2 - 0.04), y + h / 2 + 0.02, z), (0.12, 0.05, d), model["accent"]),
        view.box((w / 2 - 0.04, y, z), (0.08, h, d), body),
        view.box((w / 2 - 0.04, y + h / 2 + 0.02, z), (0.12, 0.05, d), model["accent"]),
    ]
    return "".join(parts)


def backdrop(top, bottom):
    return grad("bg", top, bottom), '<rect x="4" y="4" width="152" height="152" rx="26" fill="url(#bg)"/>'


def road_scene(road, shoulder, sky=("#7FD0FF", "#E6F6FF"), balls=(), crown=False):
    defs, bg = backdrop(*sky)
    r, s = hexc(road), hexc(shoulder)
    body = (bg + '<path d="M4 70 H156 V130 Q156 156 130 156 H30 Q4 156 4 130 Z" fill="%s"/>' % shade(s, 0.9) +
            '<path d="M66 62 H94 L150 156 H10 Z" fill="%s" stroke="%s" stroke-width="2.5"/>' % (s, INK) +
            '<path d="M72 62 H88 L130 156 H30 Z" fill="%s"/>' % r +
            '<path d="M80 70 V80 M80 92 V108 M80 122 V146" stroke="#FFFFFF" stroke-opacity="0.8" stroke-width="4" '
            'stroke-linecap="round"/>')
    for x, y, rad, col in balls:
        body += ball(x, y, rad, col)
    if crown:
        body += ('<path d="M52 40 L60 18 L72 32 L80 12 L88 32 L100 18 L108 40 Z" fill="#FFD23F" stroke="%s" '
                 'stroke-width="3" stroke-linejoin="round"/>' % INK)
    return svg(SIZE, SIZE, body, defs)


def level_set_picture(vip):
    if vip:
        # The VIP levels' stages run on the VIP balls, gold and bright.
        return road_scene((50, 50, 50), (80, 80, 80), ("#3B1E73", "#8A4FD8"),
                          [(60, 128, 11, "#FFD23F"), (96, 120, 10, "#FF5AA5"), (80, 98, 8, "#FFD23F")], crown=True)
    return road_scene(BASIC_ROAD, BASIC_SHOULDER, balls=[(60, 128, 11, "#FF4D6D"), (98, 122, 10, "#3DD6FF"),
                                                        (80, 98, 8, "#FFD23F")])


def particle(look, x, y, r, colour):
    if look == "Star":
        pts = []
        for i in range(10):
            a = -math.pi / 2 + math.pi * i / 5
            rr = r if i % 2 == 0 else r * 0.45
            pts.append("%.1f,%.1f" % (x + rr * math.cos(a), y + rr * math.sin(a)))
        return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.5"/>' % (" ".join(pts), colour, INK)
    if look == "Flake":
        arms = "".join('<path d="M%.1f %.1f L%.1f %.1f" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>'
                       % (x - r * math.cos(a), y - r * math.sin(a), x + r * math.cos(a), y + r * math.sin(a), colour)
                       for a in (0, math.pi / 3, 2 * math.pi / 3))
        return arms
    return ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="0.85"/>'
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF" opacity="0.5"/>' % (x, y, r, colour, x - r / 3,
                                                                                       y - r / 3, r / 3))


def trail_picture(effect, body):
    """The basic sweeper seen from the front, its trail streaming out behind it."""
    defs, bg = backdrop("#FFFFFF", "#D8E4FF")
    out = bg
    if effect is not None:
        colours, look = generate.EFFECTS[effect]
        for i in range(14):
            t = i / 13
            x = 112 + 34 * t + 10 * math.sin(i * 1.7)
            y = 64 - 44 * t + 8 * math.cos(i * 2.3)
            out += particle(look, x, y, 9 - 4 * t, colours[i % len(colours)])
    view = View(34, 62, 112)
    out += '<ellipse cx="74" cy="128" rx="50" ry="11" fill="%s" opacity="0.18"/>' % INK
    out += scoop(generate.MODELS[0], view, body)
    if effect is None:
        out += ('<circle cx="124" cy="44" r="20" fill="none" stroke="#FF5A5A" stroke-width="7"/>'
                '<path d="M110 58 L138 30" stroke="#FF5A5A" stroke-width="7" stroke-linecap="round"/>')
    return svg(SIZE, SIZE, out, defs)


def soon_picture():
    defs, bg = backdrop("#E3E8F4", "#B8C2DA")
    lock = ('<rect x="52" y="72" width="56" height="46" rx="10" fill="#8792B0" stroke="%s" stroke-width="4"/>'
            '<path d="M62 72 V58 Q80 36 98 58 V72" fill="none" stroke="%s" stroke-width="8"/>'
            '<circle cx="80" cy="92" r="6" fill="%s"/>' % (INK, INK, INK))
    return svg(SIZE, SIZE, bg + lock, defs)


def pictures():
    body = body_colour()
    out = {}
    for vid in list(range(9, 18)) + list(range(22, 36)):
        if vid in (9, 10):
            out[vid] = level_set_picture(vid == 10)
        elif vid >= 27:
            out[vid] = trail_picture(None if vid == 27 else vid - 28, body)
        else:
            out[vid] = soon_picture()
    return out


def write_all():
    for vid, text in pictures().items():
        with open(os.path.join(UI, "vip_%d.svg" % vid), "w") as f:
            f.write(text)
