#!/usr/bin/python3
"""Independent reader and writer of Quvora data files (.qrec), for the tests.

  datafile_check.py dump FILE        print a JSON description of FILE
  datafile_check.py make FILE SPEC   write FILE from the JSON description in SPEC

Uses only zipfile, struct and zlib, so that it shares no code with the program.
"""
import json
import random
import struct
import sys
import zipfile
import zlib

TAGS = {"file": 0x46, "desc": 0x44, "index": 0x49, "data": 0x42}
FIXED = bytes([0x51, 0x5A, 0x52])
INDEX = struct.Struct("<qqIIqqffII")
VALUE = struct.Struct("<qf")


def check(content, kind):
    tag = bytes([TAGS[kind]])
    return zlib.crc32(content + tag + FIXED + tag) ^ 0xFFFFFFFF


def kind_of(name):
    low = name.lower()
    if low == "file":
        return "file"
    if "\\chdesc_" in low:
        return "desc"
    if "\\chinfo_" in low:
        return "index"
    return "data"


def pairs_of(content):
    texts, pos = [], 0
    while pos + 2 <= len(content):
        (n,) = struct.unpack_from("<H", content, pos)
        if pos + 2 + n > len(content):
            break
        texts.append(content[pos + 2:pos + 2 + n].decode("utf-8"))
        pos += 2 + n
    return [texts[i:i + 2] for i in range(0, len(texts) - 1, 2)], pos == len(content)


def clean(x):
    """JSON has no NaN: such values travel as the text "nan"."""
    if isinstance(x, float) and x != x:
        return "nan"
    if isinstance(x, dict):
        return {k: clean(v) for k, v in x.items()}
    if isinstance(x, list):
        return [clean(v) for v in x]
    return x


def dump(path):
    out = {"entries": [], "pairs": {}, "trailer_ok": {}, "random_ok": {}, "index": {}, "blocks": {},
           "pairs_whole": {}}
    with zipfile.ZipFile(path) as zf:
        out["testzip"] = zf.testzip()
        for info in zf.infolist():
            out["entries"].append({"name": info.filename, "deflated": info.compress_type == zipfile.ZIP_DEFLATED,
                                   "size": info.file_size})
            raw = zf.read(info.filename)
            kind = kind_of(info.filename)
            if kind == "data":
                values = [list(VALUE.unpack_from(raw, i)) for i in range(0, len(raw) - len(raw) % 12, 12)]
                out["blocks"][info.filename] = {
                    "count": len(values), "bytes": len(raw), "first": values[0] if values else None,
                    "last": values[-1] if values else None, "check": check(raw, "data")}
                continue
            content, trailer = raw[:-8], raw[-8:]
            crc, rnd = struct.unpack("<II", trailer)
            out["trailer_ok"][info.filename] = crc == check(content, kind)
            out["random_ok"][info.filename] = rnd < 1000000
            if kind == "index":
                out["index"][info.filename] = [
                    dict(zip(["ValueNo", "Values", "BlockNo", "BlockSize", "Tmin", "Tmax", "Ymin", "Ymax",
                              "cs", "reserve"], INDEX.unpack_from(content, i)))
                    for i in range(0, len(content), INDEX.size)]
                out["index_rest"] = len(content) % INDEX.size
            else:
                out["pairs"][info.filename], out["pairs_whole"][info.filename] = pairs_of(content)
    print(json.dumps(clean(out)))


def text(s):
    b = s.encode("utf-8")
    return struct.pack("<H", len(b)) + b


def with_trailer(content, kind, damage=False):
    crc = check(content, kind) ^ (1 if damage else 0)
    return content + struct.pack("<II", crc, random.randrange(1000000))


class LowerNames:
    """Writes every entry name in lower case: readers must look names up ignoring case."""
    def __init__(self, zf):
        self.zf = zf

    def writestr(self, name, data):
        self.zf.writestr(name.lower(), data)


def make(path, spec):
    """spec: {"file": [[name, value], ...], "damage_file": bool, "lower": bool,
              "channels": [{"n": 0, "desc": [[name, value], ...], "blocks": [[[t, v], ...], ...],
                            "raw_block": "hex", "raw_desc": "hex", "raw_index": "hex",
                            "zero_desc": bytes, "zero_index": bytes, "copies": k}]}
    zero_desc, zero_index: a description or index of that many zero bytes (a description of as
    many empty texts); copies: the same channel as channels n to n + k - 1."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as raw_zf:
        zf = LowerNames(raw_zf) if spec.get("lower") else raw_zf
        file_pairs = spec.get("file", [["FileType", "QUVZip"], ["FileRevision", "0"], ["FileCreator", "py"]])
        content = b"".join(text(n) + text(v) for n, v in file_pairs)
        zf.writestr("File", with_trailer(content, "file", spec.get("damage_file", False)))
        channels = [dict(ch, n=ch["n"] + k) for ch in spec.get("channels", []) for k in range(ch.get("copies", 1))]
        for ch in channels:
            prefix = "CHANNELS\\CHANNEL_%d\\" % ch["n"]
            index = b""
            before = 0
            for k, block in enumerate(ch.get("blocks", [])):
                data = b"".join(VALUE.pack(t, v) for t, v in block)
                zf.writestr(prefix + "ChData_%d" % k, data)
                ts = [t for t, _ in block]
                vs = [v for _, v in block]
                index += INDEX.pack(before, len(block), k, len(data), min(ts), max(ts), min(vs), max(vs),
                                    check(data, "data"), 0)
                before += len(block)
            if "raw_block" in ch:
                zf.writestr(prefix + "ChData_0", bytes.fromhex(ch["raw_block"]))
            if "raw_index" in ch:
                zf.writestr(prefix + "ChInfo_0", with_trailer(bytes.fromhex(ch["raw_index"]), "index"))
            elif "zero_index" in ch:
                zf.writestr(prefix + "ChInfo_0", with_trailer(bytes(ch["zero_index"]), "index"))
            elif ch.get("blocks"):
                zf.writestr(prefix + "ChInfo_0", with_trailer(index, "index"))
            if "raw_desc" in ch:
                desc = bytes.fromhex(ch["raw_desc"])
            elif "zero_desc" in ch:
                desc = bytes(ch["zero_desc"])
            else:
                desc = b"".join(text(n) + text(v) for n, v in ch.get("desc", []))
            zf.writestr(prefix + "ChDesc_0", with_trailer(desc, "desc"))


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "make":
        with open(sys.argv[3]) as f:
            make(sys.argv[2], json.load(f))
    else:
        sys.exit("unknown command")
