#!/usr/bin/env python3
"""Build the 8 KB character ROM of the demo cartridge.

Background pattern table ($0000-$0FFF):
  $00        blank
  $01-$04    diamond, 2x2 tiles (top left, top right, bottom left, bottom right)
  $05        sparkle
  $06-$09    ring, 2x2 tiles
  $0A        dot
  $20-$7F    top halves of the 8x16 glyphs of codes $20-$7F of a DSF font
  $A0-$FF    bottom halves of the same glyphs (tile = code + $80)
Letters use colour 1 for the ink and colour 2 for a shadow one pixel to the
right and below.

Sprite pattern table ($1000-$1FFF):
  $00        blank
  $01-$04    the player's face, 2x2 tiles
  $05        ball

usage: make_demo_chr.py FONT.DSF OUTPUT.chr"""
import sys

DSF_HEADER = 50
GLYPH_BYTES = 16


def art(text):
    """Rows of '.', '1', '2', '3' as a list of lists of colour numbers."""
    rows = [line.strip() for line in text.strip().splitlines()]
    return [[0 if ch == "." else int(ch) for ch in row] for row in rows]


DIAMOND = art("""
.......22.......
......2112......
.....211112.....
....21133112....
...2113333112...
..211333333112..
.21133333333112.
2113333333333112
2113333333333112
.21133333333112.
..211333333112..
...2113333112...
....21133112....
.....211112.....
......2112......
.......22.......
""")

SPARKLE = art("""
....3...
....3...
...313..
.331113.
...313..
....3...
....3...
........
""")

DOT = art("""
........
........
...22...
..2332..
..2332..
...22...
........
........
""")

FACE = art("""
.....222222.....
...2211111122...
..211111111112..
.21111111111112.
.21133111133112.
2111332111332112
2111111111111112
2111111111111112
2111111111111112
2113111111113112
2111311111131112
.21113333331112.
.21111111111112.
..211111111112..
...2211111122...
.....222222.....
""")


def ring():
    """A 16x16 ring: dark edge, light inner rim, mid colour in between."""
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
            if d < 3.5:
                row.append(0)
            elif d < 4.6:
                row.append(3)
            elif d < 6.6:
                row.append(1)
            elif d < 7.9:
                row.append(2)
            else:
                row.append(0)
        rows.append(row)
    return rows


def ball():
    """An 8x8 ball with a highlight at the top left."""
    rows = []
    for y in range(8):
        row = []
        for x in range(8):
            d = ((x - 3.5) ** 2 + (y - 3.5) ** 2) ** 0.5
            h = ((x - 2.5) ** 2 + (y - 2.5) ** 2) ** 0.5
            if d >= 3.9:
                row.append(0)
            elif h < 1.2:
                row.append(3)
            elif d >= 3.0:
                row.append(2)
            else:
                row.append(1)
        rows.append(row)
    return rows


def tile(pixels):
    """16 bytes: bit plane 0 of rows 0-7, then bit plane 1; bit 7 is the
    leftmost pixel."""
    assert len(pixels) == 8 and all(len(row) == 8 for row in pixels)
    lo = [sum(((p & 1) << (7 - x)) for x, p in enumerate(row)) for row in pixels]
    hi = [sum((((p >> 1) & 1) << (7 - x)) for x, p in enumerate(row)) for row in pixels]
    return bytes(lo + hi)


def quarters(pixels):
    """The four 8x8 tiles of a 16x16 shape: top left, top right, bottom left,
    bottom right."""
    return [tile([row[cx:cx + 8] for row in pixels[cy:cy + 8]])
            for cy in (0, 8) for cx in (0, 8)]


def glyph_halves(rows):
    """Top and bottom tile of an 8x16 glyph, ink in colour 1 and a shadow
    offset by one pixel right and down in colour 2."""
    ink = [[(rows[y] >> (7 - x)) & 1 for x in range(8)] for y in range(16)]
    pixels = []
    for y in range(16):
        row = []
        for x in range(8):
            if ink[y][x]:
                row.append(1)
            elif y > 0 and x > 0 and ink[y - 1][x - 1]:
                row.append(2)
            else:
                row.append(0)
        pixels.append(row)
    return tile(pixels[:8]), tile(pixels[8:])


def build(font):
    if len(font) < DSF_HEADER + 256 * GLYPH_BYTES:
        sys.exit("font file too short")
    chr_rom = bytearray(8192)

    def put(table, index, data):
        offset = table * 4096 + index * 16
        chr_rom[offset:offset + 16] = data

    for i, data in enumerate(quarters(DIAMOND)):
        put(0, 0x01 + i, data)
    put(0, 0x05, tile(SPARKLE))
    for i, data in enumerate(quarters(ring())):
        put(0, 0x06 + i, data)
    put(0, 0x0A, tile(DOT))
    for code in range(0x20, 0x80):
        start = DSF_HEADER + code * GLYPH_BYTES
        top, bottom = glyph_halves(font[start:start + GLYPH_BYTES])
        put(0, code, top)
        put(0, code + 0x80, bottom)

    for i, data in enumerate(quarters(FACE)):
        put(1, 0x01 + i, data)
    put(1, 0x05, tile(ball()))
    return bytes(chr_rom)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        font = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(build(font))


if __name__ == "__main__":
    main()
