#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into tests/fuzz/corpus/.

Seeds named good-* are read through without the program ending, bad-* end
it (see corpus_test.cpp). Run from anywhere; the demo's program ROM is
taken from a built DEMO.NES when one is given:
    make_seeds.py [build/companion/DEMO.NES]"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def ines(banks, prg, chr_rom, flags=1):
    return b"NES\x1a" + bytes([banks, 1, flags, 0]) + bytes(8) + prg + chr_rom


def cartridges():
    prg = bytearray(16384)
    prg[0:3] = b"\x4c\x00\xc0"                   # $C000: JMP $C000
    prg[0x3FFA:0x4000] = b"\x00\xc0\x00\xc0\x00\xc0"
    put("cartridge", "good-16k.nes", ines(1, bytes(prg), bytes(range(256)) * 32, flags=0))
    put("cartridge", "truncated.nes", ines(2, bytes(100), b"", flags=9))
    put("cartridge", "bad-magic.nes", b"NES\x1b" + bytes(12))
    put("cartridge", "bad-empty.nes", b"")
    put("cartridge", "bad-short.nes", b"NE")


def bmp(width, height, pixels_per_row):
    row = (((width - 1) | 7) + 1) // 2
    table = b"".join(struct.pack("<BBBB", 16 * i, 255 - 16 * i, 8 * i, 0) for i in range(16))
    data = b"".join(bytes(pixels_per_row(y)[:row].ljust(row, b"\0")) for y in range(abs(height)))
    offset = 14 + 40 + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 0, 0, 16, 0)
    return header + info + table + data


def pictures():
    put("picture", "good-8x4.bmp", bmp(8, 4, lambda y: bytes([0x01, 0x23, 0x45, 0x67 + y])))
    put("picture", "odd-13x-3.bmp", bmp(13, -3, lambda y: bytes([0xFE] * 8)))
    put("picture", "bad-empty.bmp", b"")


def fonts():
    with open(os.path.join(ROOT, "assets", "FONT0001.DSF"), "rb") as f:
        font = f.read()
    put("font", "good-font1.dsf", font)
    put("font", "short.dsf", font[:1000])
    put("font", "header-only.dsf", font[:50])


def record(text, length=None):
    body = struct.pack("<H", len(text) if length is None else length) + text
    return body.ljust(128, b"\0")


def data_files():
    tag = record(b"QUAZMIR Data File")
    put("datafile", "good-installed.dat", tag + record(b"C:\\QUAZMIR"))
    put("datafile", "good-lower-case.dat", tag + record(b"c:\\quazmir"))
    put("datafile", "bad-nowhere.dat", tag + record(b"C:\\NOWHERE"))
    put("datafile", "bad-no-fonts.dat", tag + record(b"C:\\"))
    put("datafile", "bad-empty.dat", b"")
    put("datafile", "long-length.dat", tag + record(b"C:\\QUAZMIR", length=500))
    put("datafile", "one-record.dat", tag)


def scripts():
    put("script", "good-stop.txt",
        b"# start the demo\ntype DEMO.NES\nkey ENTER F2 UP m\npolls 3\n"
        b"key ALT+F4 CTRL+C ESC BACKSPACE PGDN\r\nstop\n")
    put("script", "bad-command.txt", b"jump 3\n")
    put("script", "bad-polls.txt", b"polls x\n")
    put("script", "bad-ran-out.txt", b"key A\n  # nothing more\n")


def processors(demo):
    loop = bytes.fromhex(
        "a200" "8a" "9d0002" "48" "68" "201080" "e8" "d0f4" "4c0080"
        "00" "8510" "e610" "60")
    put("processor", "good-loop.bin", loop)
    ppu = bytes.fromhex(
        "a93f" "8d0620" "a900" "8d0620" "a921" "8d0720"      # a palette byte
        "a988" "8d0020" "a918" "8d0120"                      # interrupt on, picture on
        "a902" "8d1440"                                      # sprite transfer
        "a901" "8d1640" "a900" "8d1640" "ad1640"             # joypad strobe and read
        "ad0220" "a905" "8d0520" "8d0520")                   # scroll
    ppu += bytes([0x4C, len(ppu), 0x80])                     # wait: JMP to itself
    put("processor", "good-ppu.bin", ppu)
    if demo:
        with open(demo, "rb") as f:
            image = f.read()
        put("processor", "demo.bin", image[16:16 + 0x8000 - 6])


def main():
    cartridges()
    pictures()
    fonts()
    data_files()
    scripts()
    processors(sys.argv[1] if len(sys.argv) > 1 else None)


if __name__ == "__main__":
    main()
