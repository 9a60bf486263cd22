#!/usr/bin/python3
"""Random logger memory pages of both families with the values a decoder must find.

  datafile_pages.py SEED COUNT OUTDIR

Writes OUTDIR/t2.bin and OUTDIR/n4.bin (COUNT pages of 1056 bytes each) and t2.json, n4.json:
one list per page of [channel, ns, value] ("abandoned" for a page that must yield nothing).
First-family values are the raw 16-bit numbers; second-family values are the float bit patterns.
Times use exact integer arithmetic, truncated toward zero, and are built independently of the
program.
"""
import json
import os
import random
import struct
import sys

PAGE = 1056


def ns(ticks, per_second):
    q = abs(ticks) * 1000000 // per_second
    return (q if ticks >= 0 else -q) * 1000


def header(flags, ticks):
    t = ticks & ((1 << 40) - 1)
    return bytes([flags, t >> 32]) + struct.pack("<I", t & 0xFFFFFFFF) + struct.pack("<H", 0)


def text6(rng):
    return bytes(rng.choice([32, 65, 66, 48, 1, 176, 200, 122]) for _ in range(6))


def extended(rng, flex_allowed):
    """An extended header with random blocks; returns (bytes, flex items)."""
    blocks, flex = b"", []
    for _ in range(rng.randrange(0, 4)):
        kind = rng.choice([1, 2, 3, 4] if flex_allowed else [1, 2])
        size = 18 if kind >= 3 else 10
        count = rng.randrange(0, 3)
        body = b""
        for _ in range(count):
            if kind >= 3:
                ch, sn = rng.randrange(0, 8), rng.randrange(1 << 32)
                body += bytes([ch, 0]) + struct.pack("<I", sn) + text6(rng) + text6(rng)
            else:
                body += struct.pack("<Hff", rng.randrange(65536), rng.random(), rng.random())
        if rng.random() < 0.5:
            body += bytes(2 * rng.randrange(0, 4))  # padding that holds no whole item
        if len(body) % 2:
            body += b"\0"
        blocks += struct.pack("<HH", kind, len(body) // 2) + body
    return struct.pack("<HH", 0x00E0, len(blocks) // 2) + blocks


def t2_page(rng):
    ticks = rng.randrange(1 << 38, 1 << 40)
    flags = rng.choice([0x00, 0x20, 0x10, 0x30])
    body = extended(rng, False) if flags & 0x10 else b""
    values, t = [], ticks
    while 8 + len(body) + 4 <= PAGE:
        r = rng.random()
        if r < 0.05:
            jump = rng.randrange(-(1 << 23), 1 << 23) << 8
            j = jump & 0xFFFFFFFF
            body += bytes([j >> 24, 0xF8, (j >> 8) & 0xFF, (j >> 16) & 0xFF])
            t += jump
        elif r < 0.06:
            break  # end of the page: erased bytes follow
        else:
            ch = rng.randrange(0, 31)
            step = rng.randrange(-512, 512)
            secs = rng.random() < 0.1
            raw = rng.randrange(-32768, 32768)
            s = step & 0x3FF
            body += bytes([s & 0xFF, ch << 3 | (4 if secs else 0) | s >> 8]) + struct.pack("<h", raw)
            t += step * (512 if secs else 1)
            values.append([ch, ns(t, 512), raw])
    page = header(flags, ticks) + body
    return page + b"\xFF" * (PAGE - len(page)), values


def n4_page(rng):
    ticks = rng.randrange(1 << 38, 1 << 40)
    flags = rng.choice([0x00, 0x20, 0x10, 0x30])
    body = extended(rng, True) if flags & 0x10 else b""
    values, t = [], ticks
    while 8 + len(body) + 4 <= PAGE:
        r = rng.random()
        if r < 0.1:
            step = rng.randrange(-4096, 4096)
            s = step & 0x1FFF
            body += bytes([0x80 | s >> 8, s & 0xFF])
            t += step
        elif r < 0.2:
            step = rng.randrange(-(1 << 28), 1 << 28)
            s = step & 0x1FFFFFFF
            body += bytes([0xA0 | s >> 24, (s >> 16) & 0xFF, s & 0xFF, (s >> 8) & 0xFF])
            t += step
        elif r < 0.21:
            break
        else:
            ch = rng.randrange(0, 128)
            bits = rng.randrange(1 << 24) << 8
            body += bytes([ch, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF, bits >> 24])
            values.append([ch, ns(t, 1024), bits])
    page = header(flags, ticks) + body
    # A last two-byte step with fewer than four bytes left is not read; neither is anything after.
    return page + b"\xFF" * (PAGE - len(page)), values


def damaged(rng, page):
    """Breaks the extended-header marker of a page that has one."""
    b = bytearray(page)
    b[0] |= 0x10
    b[8] = rng.choice([0x00, 0xE1, 0xFF])
    return bytes(b)


def main():
    seed, count, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    for name, make in (("t2", t2_page), ("n4", n4_page)):
        pages, expected = b"", []
        for i in range(count):
            page, values = make(rng)
            if i % 10 == 9:
                page, values = damaged(rng, page), "abandoned"
            pages += page
            expected.append(values)
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(pages)
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(expected, f)


if __name__ == "__main__":
    main()
