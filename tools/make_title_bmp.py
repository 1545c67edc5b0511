#!/usr/bin/env python3
"""Draw the title picture QUAZMIR.BMP: the name in large letters taken from
the glyphs of font 0, enlarged, with a shaded fill, a bevel, an outline and
a drop shadow, over a slate gradient, and a small subtitle in font 1.

The file is a 4-bit uncompressed bottom-up BMP with a 40-byte information
header, 320 x 118 pixels: at double size from the top-left corner it stays
above the title screen's first panel (y = 236), at actual size it fits the
debugger's picture panel. Only colours 0 to 11 are the picture's own (the
screens keep 12 to 15 for their greys); the letters are filled with colours
3, 4 and 5, which the title screen flashes and turns yellow.

Usage: make_title_bmp.py [FONT0000.DSF FONT0001.DSF OUTPUT.BMP]"""
import struct
import sys

WIDTH, HEIGHT = 320, 118

# Colour table (red, green, blue, 0..255). Texts of the title screen use
# 0 (black, on the grey box), 1 (the name frame) and 10 (version, notice,
# empty field) of these, so they must read well on grey and on black.
PALETTE = [
    (0, 0, 0),  # 0 black: shadow, texts on grey
    (164, 28, 24),  # 1 dark red: outline, the name frame
    (108, 56, 8),  # 2 bronze: the letters' lower bevel
    (220, 120, 16),  # 3 amber: fill, top (flashes)
    (232, 156, 24),  # 4 orange gold: fill, middle (flashes)
    (216, 184, 40),  # 5 gold: fill, bottom (flashes)
    (20, 24, 40),  # 6 slate, darkest
    (32, 38, 60),  # 7 slate
    (46, 54, 82),  # 8 slate
    (64, 74, 106),  # 9 slate, lightest
    (212, 196, 164),  # 10 cream: subtitle, texts of the screen
    (255, 244, 208),  # 11 highlight: the letters' upper bevel
    (64, 64, 64),  # 12-15 belong to the screens (panel greys and white)
    (128, 128, 128),
    (192, 192, 192),
    (252, 252, 252),
]

BLACK, RED, BRONZE, HIGHLIGHT, CREAM = 0, 1, 2, 11, 10
FILL = [3, 4, 5]
SLATE = [6, 7, 8, 9]

# 4x4 ordered dither thresholds, 0..15.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]

TITLE = "QUAZMIR"
SUBTITLE = "NES EMULATOR"
SCALE_X, SCALE_Y = 5, 8
LETTER_GAP = 1  # font columns between letters
SHADOW = 3


def read_font(path):
    data = open(path, "rb").read()
    return [data[50 + 16 * c: 50 + 16 * c + 16] for c in range(256)]


def glyph_bits(glyph):
    return [[(row >> (7 - i)) & 1 for i in range(8)] for row in glyph]


def ink_box(glyphs, text):
    """Rows and columns that hold ink in any glyph of the text."""
    rows = [r for ch in text for r, row in enumerate(glyph_bits(glyphs[ord(ch)])) if any(row)]
    cols = [i for ch in text for row in glyph_bits(glyphs[ord(ch)]) for i, bit in enumerate(row) if bit]
    return min(rows), max(rows), min(cols), max(cols)


def dithered(levels, t, x, y):
    """One of the colours in `levels` for a position t (0..1) along them."""
    t = min(max(t, 0.0), 1.0) * (len(levels) - 1)
    base = min(int(t), len(levels) - 2)
    frac = t - base
    return levels[base + 1] if frac * 16 > BAYER[y & 3][x & 3] + 0.5 else levels[base]


def title_mask(glyphs):
    """The enlarged name as a set of (x, y) pixels, and its size."""
    top, bottom, left, right = ink_box(glyphs, TITLE)
    cell = right - left + 1 + LETTER_GAP
    mask = set()
    for n, ch in enumerate(TITLE):
        bits = glyph_bits(glyphs[ord(ch)])
        for r in range(top, bottom + 1):
            for i in range(left, right + 1):
                if bits[r][i]:
                    x0 = (n * cell + i - left) * SCALE_X
                    y0 = (r - top) * SCALE_Y
                    for dy in range(SCALE_Y):
                        for dx in range(SCALE_X):
                            mask.add((x0 + dx, y0 + dy))
    width = (len(TITLE) * cell - LETTER_GAP) * SCALE_X
    height = (bottom - top + 1) * SCALE_Y
    return mask, width, height


def draw(font0, font1):
    pixels = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            pixels[y][x] = dithered(SLATE, y / (HEIGHT - 1), x, y)

    mask, width, height = title_mask(font0)
    ox = (WIDTH - width - SHADOW) // 2
    oy = 6

    def put(x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            pixels[y][x] = colour

    for (x, y) in mask:
        put(ox + x + SHADOW, oy + y + SHADOW, BLACK)
    for (x, y) in mask:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in mask:
                    put(ox + x + dx, oy + y + dy, RED)
    for (x, y) in mask:
        if (x - 1, y) not in mask or (x, y - 1) not in mask:
            colour = HIGHLIGHT
        elif (x + 1, y) not in mask or (x, y + 1) not in mask or (x + 1, y + 1) not in mask:
            colour = BRONZE
        else:
            colour = dithered(FILL, y / (height - 1), x, y)
        put(ox + x, oy + y, colour)

    # The subtitle at actual size, centred under the name.
    sx = (WIDTH - 8 * len(SUBTITLE)) // 2
    sy = oy + height + SHADOW + 4
    for n, ch in enumerate(SUBTITLE):
        for r, row in enumerate(glyph_bits(font1[ord(ch)])):
            for i, bit in enumerate(row):
                if bit:
                    put(sx + 8 * n + i + 1, sy + r + 1, BLACK)
                    put(sx + 8 * n + i, sy + r, CREAM)
    return pixels


def write_bmp(path, pixels):
    row_bytes = (WIDTH + 7) // 8 * 4
    table = b"".join(bytes([b, g, r, 0]) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(table)
    image = bytearray()
    for row in reversed(pixels):  # bottom row first
        packed = bytearray(row_bytes)
        for x in range(0, WIDTH, 2):
            packed[x // 2] = row[x] << 4 | row[x + 1]
        image += packed
    header = b"BM" + struct.pack("<IHHI", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(image), 2835, 2835, 16, 12)
    open(path, "wb").write(header + info + table + image)


def main():
    args = sys.argv[1:] or ["assets/FONT0000.DSF", "assets/FONT0001.DSF", "assets/QUAZMIR.BMP"]
    if len(args) != 3:
        sys.exit(__doc__)
    write_bmp(args[2], draw(read_font(args[0]), read_font(args[1])))


if __name__ == "__main__":
    main()
