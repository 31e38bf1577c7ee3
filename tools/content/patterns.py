"""Placement patterns for stage pieces.

Every function returns a list of spots: dicts with "x", "z" (piece-local, +z the driving direction,
x across the road) and optionally "y" (height of the ball's centre above the road, for stacks and
balls that hang in the air). The catalog (catalog.py) combines them into pieces.
"""
import math

BALL = 0.36  # diameter of a road ball (the ball template's scale)
STEP = 0.45  # centre to centre in a tight block: a ball's width and a little air
STACK = 0.4  # centre to centre in a stack


def rows(z0, count, per_row, dz=0.9, width=4.0):
    """`count` rows across the road, `per_row` balls each, starting at z0."""
    spots = []
    for r in range(count):
        for c in range(per_row):
            x = -width / 2 + width * (c + 0.5) / per_row
            spots.append({"x": x, "z": z0 + r * dz})
    return spots


def grid(x0, z0, cols, nrows, step=STEP):
    """A tight block of balls, `cols` wide, its near-left corner at (x0, z0)."""
    return [{"x": x0 + c * step, "z": z0 + r * step} for r in range(nrows) for c in range(cols)]


def centred_grid(z0, cols, nrows, step=STEP, x=0.0):
    return grid(x - (cols - 1) * step / 2, z0, cols, nrows, step)


def ring(cx, cz, radius, count, filled=False):
    """A circle of balls; `filled` adds smaller circles inside down to the centre."""
    spots = []
    r = radius
    n = count
    while r > 0.2 and n >= 1:
        for i in range(n):
            a = 2 * math.pi * i / n
            spots.append({"x": cx + r * math.cos(a), "z": cz + r * math.sin(a)})
        if not filled:
            break
        r -= STEP
        n = max(1, int(2 * math.pi * r / STEP))
    if filled:
        spots.append({"x": cx, "z": cz})
    return spots


def pyramid(cx, cz, base, step=STACK):
    """Stacked balls: layer k holds (base - k)^2 balls, each layer resting in the hollows below."""
    spots = []
    for k in range(base):
        side = base - k
        off = (side - 1) * step / 2
        for i in range(side):
            for j in range(side):
                spots.append({"x": cx - off + i * step, "z": cz - off + j * step,
                              "y": BALL / 2 + k * step * 0.72})
    return spots


def wall(cx, cz, cols, height, step=STACK):
    """A flat wall of stacked balls across the road, `height` layers high."""
    spots = []
    for k in range(height):
        off = (cols - 1) * step / 2
        for i in range(cols):
            spots.append({"x": cx - off + i * step + (step / 2 if k % 2 else 0), "z": cz,
                          "y": BALL / 2 + k * step * 0.9})
    return spots


def line(x0, z0, x1, z1, count):
    if count == 1:
        return [{"x": x0, "z": z0}]
    return [{"x": x0 + (x1 - x0) * i / (count - 1), "z": z0 + (z1 - z0) * i / (count - 1)} for i in range(count)]


def zigzag(z0, length, count, amplitude=1.8, waves=2.0):
    """A snake of balls swinging from side to side: the player has to follow it."""
    return [{"x": amplitude * math.sin(2 * math.pi * waves * i / count), "z": z0 + length * i / count}
            for i in range(count)]


def spiral(cx, cz, turns, count, radius=1.5):
    spots = []
    for i in range(count):
        t = i / count
        a = 2 * math.pi * turns * t
        r = 0.3 + radius * t
        spots.append({"x": cx + r * math.cos(a), "z": cz + r * math.sin(a)})
    return spots


def diamond(cx, cz, half):
    spots = []
    for r in range(-half, half + 1):
        width = half - abs(r)
        for c in range(-width, width + 1):
            spots.append({"x": cx + c * STEP, "z": cz + r * STEP})
    return spots


def heart(cx, cz, count=28, size=1.4):
    spots = []
    for i in range(count):
        t = 2 * math.pi * i / count
        x = 16 * math.sin(t) ** 3
        z = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        spots.append({"x": cx + x * size / 16, "z": cz + z * size / 16})
    return spots


def arrow(cz, length=4):
    """A chevron pointing down the road, the way the sweeper goes."""
    spots = []
    for i in range(length + 1):
        spots.append({"x": -i * 0.34, "z": cz - i * 0.34})
        if i:
            spots.append({"x": i * 0.34, "z": cz - i * 0.34})
    return spots


# Five-by-five letters, rows from the far end (top) to the near end, read from the driver's seat.
FONT = {
    "A": ["01110", "10001", "11111", "10001", "10001"],
    "B": ["11110", "10001", "11110", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "11110", "10000", "11111"],
    "F": ["11111", "10000", "11110", "10000", "10000"],
    "G": ["01111", "10000", "10011", "10001", "01111"],
    "H": ["10001", "10001", "11111", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "11111"],
    "J": ["00111", "00001", "00001", "10001", "01110"],
    "K": ["10001", "10010", "11100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001"],
    "O": ["01110", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "11110", "10000", "10000"],
    "R": ["11110", "10001", "11110", "10010", "10001"],
    "S": ["01111", "10000", "01110", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10101", "11011", "10001"],
    "X": ["10001", "01010", "00100", "01010", "10001"],
    "Y": ["10001", "01010", "00100", "00100", "00100"],
    "Z": ["11111", "00010", "00100", "01000", "11111"],
    "!": ["00100", "00100", "00100", "00000", "00100"],
}


def letters(text, z0, cell=STEP):
    """A word spelled letter after letter along the road, each letter 5 x 5 balls."""
    spots = []
    z = z0
    for ch in reversed(text.upper()):  # the first letter is met first, so it lies nearest
        glyph = FONT.get(ch)
        if glyph is None:
            z += 3 * cell
            continue
        for r, bits in enumerate(glyph):
            for c, bit in enumerate(bits):
                if bit == "1":
                    # x mirrored so that the driver, looking towards +z, reads the letter the right way
                    spots.append({"x": (c - 2) * cell, "z": z + (4 - r) * cell})
        z += 7 * cell
    return spots


def lanes(z0, length, per_lane, lanes_x=(-1.6, 1.6), step=None):
    """Balls in columns along lanes; the catalog puts a hazard in the rich lane."""
    step = step or length / max(1, per_lane)
    return {x: [{"x": x, "z": z0 + i * step} for i in range(per_lane)] for x in lanes_x}


def scatter(rng, z0, z1, count, half_width=2.1):
    return [{"x": rng.uniform(-half_width, half_width), "z": rng.uniform(z0, z1)} for _ in range(count)]


def checker(z0, cols, nrows, step=STEP):
    return [s for i, s in enumerate(centred_grid(z0, cols, nrows, step))
            if ((i % cols) + (i // cols)) % 2 == 0]


def frange(a, b, step):
    out = []
    v = a
    while v < b - 1e-9:
        out.append(v)
        v += step
    return out
