#!/usr/bin/env python3
"""Reads and makes logger configuration files without the program's code.

A configuration file is the Base64 text of an INI file (lines of 76 characters joined by CR LF),
then the CRC-32 of the INI bytes, little-endian.

Usage:
  configfile_check.py dump FILE          prints a JSON report of the file
  configfile_check.py make FILE INI      packs the INI file's bytes into FILE
  configfile_check.py make-bad FILE INI  the same with a wrong checksum
"""
import base64
import configparser
import json
import os
import stat
import sys
import zlib

LIST_KEYS = ('channel_list', 'task_list', 'ViewTableList', 'ViewGraphicList1', 'ViewGraphicList2')


def dump(path):
    data = open(path, 'rb').read()
    body, tail = data[:-4], data[-4:]
    lines = body.split(b'\r\n')
    lines_ok = all(len(l) == 76 for l in lines[:-1]) and 0 < len(lines[-1]) <= 76 and b'\n' not in body.replace(b'\r\n', b'')
    ini = base64.b64decode(body, validate=False)
    crc_ok = zlib.crc32(ini) == int.from_bytes(tail, 'little')
    text = ini.decode('utf-8')
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read_string(text)
    sections = []
    lists = {}
    for name in parser.sections():
        keys = list(parser[name].items())
        sections.append([name, keys])
        for key, value in keys:
            if key in LIST_KEYS:
                lists[name + '/' + key] = [json.loads(item) for item in json.loads(value)]
    report = {
        'crc_ok': crc_ok,
        'lines_ok': lines_ok,
        'mode': oct(stat.S_IMODE(os.stat(path).st_mode)),
        'size': len(data),
        'ini_size': len(ini),
        'sections': sections,
        'lists': lists,
    }
    print(json.dumps(report, ensure_ascii=False))


def make(path, ini_path, bad):
    ini = open(ini_path, 'rb').read()
    text = base64.b64encode(ini)
    lines = [text[i:i + 76] for i in range(0, len(text), 76)]
    crc = zlib.crc32(ini) ^ (0xFF if bad else 0)
    open(path, 'wb').write(b'\r\n'.join(lines) + crc.to_bytes(4, 'little'))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'dump':
        dump(sys.argv[2])
        return 0
    if len(sys.argv) == 4 and sys.argv[1] in ('make', 'make-bad'):
        make(sys.argv[2], sys.argv[3], sys.argv[1] == 'make-bad')
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main())
