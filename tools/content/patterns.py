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


# Three-by-five letters for a word laid in one lane, same reading.
NARROW_FONT = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "F": ["111", "100", "110", "100", "100"],
    "G": ["011", "100", "101", "101", "011"], "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"], "J": ["001", "001", "001", "101", "010"],
    "K": ["101", "101", "110", "101", "101"], "L": ["100", "100", "100", "100", "111"],
    "M": ["101", "111", "111", "101", "101"], "N": ["110", "101", "101", "101", "101"],
    "O": ["010", "101", "101", "101", "010"], "P": ["110", "101", "110", "100", "100"],
    "R": ["110", "101", "110", "101", "101"], "S": ["011", "100", "010", "001", "110"],
    "T": ["111", "010", "010", "010", "010"], "U": ["101", "101", "101", "101", "111"],
    "V": ["101", "101", "101", "101", "010"], "W": ["101", "101", "111", "111", "101"],
    "X": ["101", "101", "010", "101", "101"], "Y": ["101", "101", "010", "010", "010"],
    "Z": ["111", "001", "010", "100", "111"], "!": ["010", "010", "010", "000", "010"],
}


def letters(text, z0, cell=STEP, font=None):
    """A word spelled letter after letter along the road, each letter 5 balls tall (5 wide in FONT,
    3 in NARROW_FONT)."""
    font = font or FONT
    spots = []
    z = z0
    for ch in reversed(text.upper()):  # the first letter is met first, so it lies nearest
        glyph = font.get(ch)
        if glyph is None:
            z += 3 * cell
            continue
        mid = (len(glyph[0]) - 1) / 2
        for r, bits in enumerate(glyph):
            for c, bit in enumerate(bits):
                if bit == "1":
                    # x mirrored so that the driver, looking towards +z, reads the letter the right way
                    spots.append({"x": (c - mid) * cell, "z": z + (4 - r) * cell})
        z += 7 * cell
    return spots


# --- shapes for a lane: at most three balls abreast, LANE_STEP apart --------------------------
LANE_STEP = 0.4  # centre to centre across a lane group: a ball's width and a hair of air


def ellipse(cx, cz, ax, az, count, centre=False):
    """An oval ring, `ax` across and `az` along the road; `centre` adds a ball in its middle."""
    spots = [{"x": cx + ax * math.cos(2 * math.pi * i / count), "z": cz + az * math.sin(2 * math.pi * i / count)}
             for i in range(count)]
    return spots + ([{"x": cx, "z": cz}] if centre else [])


def hex_diamond(widths, step=LANE_STEP):
    """Rows of the given widths, each resting in the gaps of the row before: a diamond for 1,2,3,2,1."""
    dz = step * 0.87
    return [{"x": (c - (w - 1) / 2) * step, "z": r * dz} for r, w in enumerate(widths) for c in range(w)]


def small_heart(cz, step=LANE_STEP):
    """A heart three balls wide, its point towards the driver."""
    dz = step * 0.87
    rows = [(0.0, [0.0]), (dz, [-0.5, 0.5]), (2 * dz, [-1.0, 0.0, 1.0]), (2 * dz + step, [-1.0, 1.0])]
    return [{"x": k * step, "z": cz + z} for z, ks in rows for k in ks]


def snake(z0, length, count, amplitude=LANE_STEP, waves=2.0, phase=0.0):
    """A line of balls winding from side to side of its lane."""
    return [{"x": amplitude * math.sin(2 * math.pi * waves * i / count + phase), "z": z0 + length * i / count}
            for i in range(count)]


def twist(z0, length, count, amplitude=LANE_STEP):
    """Two snakes wound round each other (a spiral seen from above); they cross half a ball apart."""
    dz = length / count
    return snake(z0, length, count, amplitude, waves=length / 4) + \
        snake(z0 + dz / 2, length, count, amplitude, waves=length / 4, phase=math.pi)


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
