#!/usr/bin/env python3
"""Writes the hand-made skin picture seeds in fuzz/corpus/skin_image/: small BMP files in every
header version and pixel format the reader meets, each with magenta pixels to be keyed out.
Run from the repository root: python3 fuzz/make_bmp_seeds.py"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "skin_image")
M = (255, 0, 255)  # magenta, as (r, g, b)
W = (255, 255, 255)
K = (0, 0, 0)
R = (200, 30, 20)


def file_header(offset, size):
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset)


def info_header(w, h, bpp, compression=0, image_size=0, colours=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, w, h, 1, bpp, compression, image_size, 2835, 2835, colours, 0)


def rows24(pixels, top_down=False):
    out = b""
    rows = pixels if top_down else list(reversed(pixels))
    for row in rows:
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        out += line + b"\0" * ((4 - len(line) % 4) % 4)
    return out


def bmp(header, palette, data):
    offset = 14 + len(header) + len(palette)
    return file_header(offset, offset + len(data)) + header + palette + data


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    pic = [[M, W, R, M], [K, M, M, W], [R, R, M, K]]  # 4 x 3, rows top first
    write("rgb24_bottom_up.bmp", bmp(info_header(4, 3, 24), b"", rows24(pic)))
    write("rgb24_top_down.bmp", bmp(info_header(4, -3, 24), b"", rows24(pic, top_down=True)))
    # 3 wide: three bytes of padding per row.
    write("rgb24_padded.bmp", bmp(info_header(3, 2, 24), b"", rows24([[M, W, M], [R, M, K]])))

    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in (M, W, R, K))
    idx8 = bytes([0, 1, 2, 0]) + bytes([3, 0, 0, 1])  # two rows of 4, bottom-up
    write("pal8.bmp", bmp(info_header(4, 2, 8, colours=4), palette, idx8))
    idx4 = bytes([0x01, 0x20, 0, 0, 0x30, 0x01, 0, 0])
    write("pal4.bmp", bmp(info_header(4, 2, 4, colours=4), palette, idx4))
    idx1 = bytes([0b10100101, 0, 0, 0, 0b01011010, 0, 0, 0])
    write("pal1.bmp", bmp(info_header(8, 2, 1, colours=2), palette[:8], idx1))
    rle8 = bytes([2, 0, 1, 1, 1, 2, 0, 0, 4, 3, 0, 1])  # run, run, run, end of line, run, end
    write("rle8.bmp", bmp(info_header(4, 2, 8, compression=1, image_size=len(rle8), colours=4), palette, rle8))
    rle4 = bytes([4, 0x01, 0, 0, 4, 0x23, 0, 1])
    write("rle4.bmp", bmp(info_header(4, 2, 4, compression=2, image_size=len(rle4), colours=4), palette, rle4))

    masks32 = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    px32 = b"".join(struct.pack("<I", (r << 16) | (g << 8) | b) for (r, g, b) in (M, W, R, M))
    write("bitfields32.bmp", bmp(info_header(2, 2, 32, compression=3), masks32, px32))
    masks16 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    px16 = struct.pack("<HHHH", 0xF81F, 0xFFFF, 0xF81F, 0x0000)
    write("rgb565.bmp", bmp(info_header(2, 2, 16, compression=3), masks16, px16))
    px555 = struct.pack("<HHHH", 0x7C1F, 0x7FFF, 0x0000, 0x7C1F)
    write("rgb555.bmp", bmp(info_header(2, 2, 16), b"", px555))

    v5 = info_header(2, 2, 24, size=124) + b"\0" * (124 - 40)
    write("v5_header.bmp", bmp(v5, b"", rows24([[M, W], [R, M]])))
    core = struct.pack("<IHHHH", 12, 2, 2, 1, 24)  # OS/2 BITMAPCOREHEADER
    write("os2_core.bmp", bmp(core, b"", rows24([[M, W], [R, M]])))
    # Shapes that must be refused cleanly.
    write("truncated.bmp", bmp(info_header(64, 64, 24), b"", rows24(pic)))
    write("huge_dimensions.bmp", bmp(info_header(0x7FFF, 0x7FFF, 24), b"", rows24(pic)))
    write("not_bmp.bmp", b"\x89PNG\r\n\x1a\n" + b"\0" * 24)


if __name__ == "__main__":
    main()
