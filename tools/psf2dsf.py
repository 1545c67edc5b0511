#!/usr/bin/env python3
"""Convert 8x16 PSF console fonts (v1 or v2, with their Unicode tables) into
a DSF font: 50 header bytes, then 256 glyphs of 16 bytes in code page 437
order.  With --cpp the 4096 glyph bytes are written as a C++ array instead.

Each code page 437 code is mapped to its Unicode character and looked up in
the fonts' Unicode tables, the first font given first. A font's table may
list a character on the glyph of a look-alike (the reduced sets draw the
double box lines with the single ones); a glyph's own character is the first
one listed for it, and a font that has the character as its own glyph wins
over one that only has a stand-in. A code no font has gets an empty glyph
and is listed on standard error."""
import argparse
import gzip
import sys

# Code page 437: Unicode for codes 0..255 (0 and the control range use the
# usual display symbols of the PC character set).
CP437 = (
    "\u0000\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
    + "".join(chr(c) for c in range(32, 127)) + "\u2302"
    "\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5"
    "\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192"
    "\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb"
    "\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510"
    "\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567"
    "\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580"
    "\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229"
    "\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0"
)
assert len(CP437) == 256

# Characters some fonts lack, with a close stand-in.
FALLBACK = {"\u2219": "\u00b7", "\u00a0": " ", "\u0000": " "}

# Shades and block elements drawn here when the font has none of its own.
SYNTHETIC = {
    "\u2591": bytes([0x22, 0x88] * 8),
    "\u2592": bytes([0x55, 0xAA] * 8),
    "\u2593": bytes([0xDD, 0x77] * 8),
    "\u2588": bytes([0xFF] * 16),
    "\u2580": bytes([0xFF] * 8 + [0] * 8),
    "\u2584": bytes([0] * 8 + [0xFF] * 8),
    "\u258c": bytes([0xF0] * 16),
    "\u2590": bytes([0x0F] * 16),
}


def read_psf(data):
    """Return (glyphs, unicode map, own characters) of an 8x16 PSF font."""
    if data[:2] == b"\x36\x04":  # PSF1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        size, offset = height, 4
        glyphs = [data[offset + i * size: offset + (i + 1) * size] for i in range(count)]
        table = data[offset + count * size:]
        umap, own = {}, set()
        if mode & 2:  # Unicode table of 16-bit values, 0xFFFF ends a glyph
            glyph, i, first = 0, 0, True
            while glyph < count and i + 1 < len(table):
                value = table[i] | table[i + 1] << 8
                i += 2
                if value == 0xFFFF:
                    glyph, first = glyph + 1, True
                elif value == 0xFFFE:
                    first = False
                else:
                    umap.setdefault(chr(value), glyph)
                    if first:
                        own.add(chr(value))
                        first = False
        width = 8
    elif data[:4] == b"\x72\xb5\x4a\x86":  # PSF2
        header = [int.from_bytes(data[i:i + 4], "little") for i in range(4, 32, 4)]
        _, headersize, flags, count, size, height, width = header
        glyphs = [data[headersize + i * size: headersize + (i + 1) * size] for i in range(count)]
        table = data[headersize + count * size:]
        umap, own = {}, set()
        if flags & 1:  # UTF-8 table, 0xFF ends a glyph, 0xFE starts sequences
            glyph = 0
            for entry in table.split(b"\xff")[:count]:
                singles = entry.split(b"\xfe")[0].decode("utf-8", "replace")
                for ch in singles:
                    umap.setdefault(ch, glyph)
                if singles:
                    own.add(singles[0])
                glyph += 1
    else:
        sys.exit("not a PSF font")
    if width != 8 or height != 16:
        sys.exit(f"font is {width}x{height}, 8x16 needed")
    return glyphs, umap, own


def load(path):
    raw = open(path, "rb").read()
    if raw[:2] == b"\x1f\x8b":
        raw = gzip.decompress(raw)
    return read_psf(raw)


def find(fonts, ch):
    """The glyph of a character: its own glyph in the first font that has
    one, else a stand-in from the first font that lists it."""
    for glyphs, umap, own in fonts:
        if ch in own:
            return glyphs[umap[ch]]
    for glyphs, umap, _ in fonts:
        if ch in umap:
            return glyphs[umap[ch]]
    return None


def convert(paths):
    fonts = [load(path) for path in paths]
    out = bytearray()
    for code, ch in enumerate(CP437):
        glyph = find(fonts, ch)
        if glyph is None and ch in FALLBACK:
            glyph = find(fonts, FALLBACK[ch])
        if glyph is None and ch in SYNTHETIC:
            glyph = SYNTHETIC[ch]
        if glyph is None:
            if code:
                print(f"code {code} (U+{ord(ch):04X}) missing", file=sys.stderr)
            glyph = bytes(16)
        out += glyph
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("psf", nargs="+", help="the fonts, the first one first")
    parser.add_argument("output")
    parser.add_argument("--cpp", metavar="NAME", help="write a C++ array named NAME")
    args = parser.parse_args()
    glyphs = convert(args.psf)
    if args.cpp:
        lines = ["// Generated by tools/psf2dsf.py from "
                 + ", ".join(path.split("/")[-1] for path in args.psf) + ".",
                 f"constexpr unsigned char {args.cpp}[4096] = {{"]
        for i in range(0, 4096, 16):
            lines.append("    " + ", ".join(f"0x{b:02x}" for b in glyphs[i:i + 16]) + ",")
        lines.append("};")
        open(args.output, "w").write("\n".join(lines) + "\n")
    else:
        header = b"DSF font, 8x16, code page 437".ljust(50, b"\0")
        open(args.output, "wb").write(header + glyphs)


if __name__ == "__main__":
    main()
