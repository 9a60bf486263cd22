#!/usr/bin/python3
"""Checks the JSON text of a device-model list without the program's own reader.

usage: model_json_check.py LIST_FILE EXPECT_FILE

LIST_FILE holds the list text: a JSON array whose elements are strings, each the JSON object text
of one item. EXPECT_FILE holds a JSON array with one object per item: the member names the item
must have, exactly and in this order; a nested object stands for a nested record, null accepts
any plain value, any other value must be equal. Prints "ok" or the first difference (exit 1).
"""
import json
import math
import sys


def pairs(items):
    return items  # keep the members as an ordered list of (name, value)


def compare(path, got, want):
    if not isinstance(got, list) or not isinstance(want, list):
        raise ValueError(f"{path}: not an object")
    got_names = [k for k, _ in got]
    want_names = [k for k, _ in want]
    if got_names != want_names:
        raise ValueError(f"{path}: members {got_names} instead of {want_names}")
    for (name, g), (_, w) in zip(got, want):
        where = f"{path}.{name}"
        if isinstance(w, list):
            compare(where, g, w)
        elif isinstance(g, list):
            raise ValueError(f"{where}: an object where a value belongs")
        elif w is None:
            continue
        elif isinstance(w, float) and isinstance(g, (int, float)):
            if not (g == w or (math.isnan(w) and math.isnan(g))):
                raise ValueError(f"{where}: {g!r} instead of {w!r}")
        elif type(g) is not type(w) or g != w:
            raise ValueError(f"{where}: {g!r} instead of {w!r}")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        outer = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        expect = json.load(f, object_pairs_hook=pairs)
    if not isinstance(outer, list):
        raise ValueError("list text is no array")
    if len(outer) != len(expect):
        raise ValueError(f"{len(outer)} items instead of {len(expect)}")
    for i, (element, want) in enumerate(zip(outer, expect)):
        if not isinstance(element, str):
            raise ValueError(f"item {i} is no string")
        compare(f"item {i}", json.loads(element, object_pairs_hook=pairs), want)
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # report, do not trace
        print(e)
        sys.exit(1)
