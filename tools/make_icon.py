#!/usr/bin/env python3
"""Make the desktop icon from the title picture QUAZMIR.BMP: the first letter
of the name, with its outline and shadow, centred on a square of the
picture's own slate background, scaled to SIZE x SIZE and written as a PNG.

The letter is found by its colours (0 to 5 and 11: shadow, outline, bevels,
fill; the background is 6 to 9, the subtitle 10): the rows holding any of
them, and the first run of columns holding any of them. The background of
each row is taken from the picture's right edge, four columns at a time, so
its dither pattern stays as it is.

Usage: make_icon.py QUAZMIR.BMP OUTPUT.PNG [SIZE]   (SIZE: default 128)"""
import os
import struct
import sys
import zlib

LETTER_COLOURS = {0, 1, 2, 3, 4, 5, 11}
MARGIN = 6  # picture pixels of background around the letter


def read_bmp(path):
    """The 4-bit uncompressed BMP as rows of colour indices (top row first)
    and its colour table of (red, green, blue)."""
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 4 or compression != 0 or height <= 0:
        sys.exit(f"{path}: not a 4-bit uncompressed bottom-up BMP")
    palette = [(data[14 + header + 4 * i + 2], data[14 + header + 4 * i + 1], data[14 + header + 4 * i])
               for i in range(16)]
    stride = (width * 4 + 31) // 32 * 4
    rows = []
    for y in range(height):
        line = data[offset + (height - 1 - y) * stride:]
        rows.append([(line[x // 2] >> (0 if x % 2 else 4)) & 15 for x in range(width)])
    return rows, palette


def first_letter(rows):
    """(left, top, right, bottom), inclusive, of the first letter."""
    width = len(rows[0])
    has_letter = [any(row[x] in LETTER_COLOURS for row in rows) for x in range(width)]
    if True not in has_letter:
        sys.exit("the picture holds no letter colours")
    left = has_letter.index(True)
    right = left
    while right + 1 < width and has_letter[right + 1]:
        right += 1
    lines = [y for y, row in enumerate(rows) if any(c in LETTER_COLOURS for c in row[left:right + 1])]
    return left, lines[0], right, lines[-1]


def square_around_letter(rows):
    left, top, right, bottom = first_letter(rows)
    width, height = len(rows[0]), len(rows)
    side = max(right - left, bottom - top) + 1 + 2 * MARGIN
    x0 = left - (side - (right - left + 1)) // 2
    y0 = top - (side - (bottom - top + 1)) // 2
    square = []
    for r in range(side):
        y = min(max(y0 + r, 0), height - 1)
        line = []
        for c in range(side):
            x = x0 + c
            inside = left <= x <= right and top <= y0 + r <= bottom
            line.append(rows[y][x] if inside else rows[y][width - 4 + c % 4])
        square.append(line)
    return square


def write_png(path, pixels, palette):
    """Writes PATH.new; the caller renames it into place."""
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(v for c in line for v in palette[c]) for line in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path + ".new", "wb") as out:
        out.write(png)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    size = int(sys.argv[3]) if len(sys.argv) == 4 else 128
    rows, palette = read_bmp(sys.argv[1])
    square = square_around_letter(rows)
    side = len(square)
    scaled = [[square[y * side // size][x * side // size] for x in range(size)] for y in range(size)]
    write_png(sys.argv[2], scaled, palette)
    os.replace(sys.argv[2] + ".new", sys.argv[2])


if __name__ == "__main__":
    main()
