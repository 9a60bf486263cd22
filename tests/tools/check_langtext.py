#!/usr/bin/env python3
"""Checks the language table without the program's loader.

Usage: check_langtext.py <repo root>. Prints one line per problem and exits 1 when there is any.
"""
import json
import os
import re
import sys

ROW_COUNT = 627
# German texts given without the trailing blank their English has: kept as given.
QUOTED_WITHOUT_BLANK = {282, 416, 620, 649}
# English texts whose "&" is a word, not an access key, with German given without it.
QUOTED_WITHOUT_AMPERSAND = {503, 504}
PLACEHOLDER = re.compile(r'%[ds]|\[/?B\]|\[Page #\]|\[Total Pages\]')
SOURCE_DIRS = ('core', 'comm', 'control', 'export', 'report', 'setup', 'app', 'platform')


def items(text):
    """Items of a quoted comma text: "a","b, c" -> ['a', 'b, c']; None when it is not one."""
    if not text.startswith('"'):
        return None
    out, i = [], 0
    while i < len(text):
        if text[i] != '"':
            return None
        j, item = i + 1, ''
        while j < len(text):
            if text[j] == '"':
                if text[j + 1:j + 2] == '"':
                    item += '"'
                    j += 2
                    continue
                break
            item += text[j]
            j += 1
        else:
            return None
        out.append(item)
        i = j + 1
        if i < len(text):
            if text[i] != ',':
                return None
            i += 1
    return out


def check_rows(rows, problems):
    numbers = [r.get('n') for r in rows]
    # Rows up to 722 are the table's own; rows above it are texts the program adds.
    table_rows = [n for n in numbers if isinstance(n, int) and n <= 722]
    if len(table_rows) != ROW_COUNT:
        problems.append(f'{len(table_rows)} table rows, expected {ROW_COUNT}')
    if len(set(numbers)) != len(numbers):
        problems.append('text numbers repeat')
    if numbers != sorted(numbers):
        problems.append('rows are not in ascending order')
    if numbers and (min(numbers) != 2 or max(numbers) > 65535 or 722 not in numbers):
        problems.append(f'numbers run {min(numbers)}..{max(numbers)}, expected 2..722 and own rows up to 65535')
    for r in rows:
        n, en, de = r.get('n'), r.get('en'), r.get('de')
        if not isinstance(en, str) or not en or not isinstance(de, str) or not de:
            problems.append(f'{n}: English or German missing')
            continue
        if sorted(PLACEHOLDER.findall(en)) != sorted(PLACEHOLDER.findall(de)):
            problems.append(f'{n}: placeholders differ')
        if en.count('\n') != de.count('\n'):
            problems.append(f'{n}: line breaks differ')
        if n not in QUOTED_WITHOUT_BLANK and len(en) - len(en.rstrip(' ')) != len(de) - len(de.rstrip(' ')):
            problems.append(f'{n}: trailing blanks differ')
        if len(en) - len(en.lstrip(' ')) != len(de) - len(de.lstrip(' ')):
            problems.append(f'{n}: leading blanks differ')
        en_items, de_items = items(en), items(de)
        if (en_items is None) != (de_items is None):
            problems.append(f'{n}: only one language is an item list')
        elif en_items is not None and len(en_items) != len(de_items):
            problems.append(f'{n}: {len(en_items)} English items, {len(de_items)} German')
        if n not in QUOTED_WITHOUT_AMPERSAND and en.count('&') != de.count('&'):
            problems.append(f'{n}: access keys differ')


def header_constants(root):
    """name -> (number, base text) of the constants in core/uLangText.h."""
    text = open(os.path.join(root, 'core', 'uLangText.h'), encoding='utf-8').read()
    consts = {}
    for m in re.finditer(r'inline constexpr TLangRes (\w+)\{(\d+),((?:\s*"(?:[^"\\]|\\.)*")+)\};', text):
        parts = re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(3))
        base = ''.join(json.loads('"' + p + '"') for p in parts)
        consts[m.group(1)] = (int(m.group(2)), base)
    return consts


def check_code(root, by_number, problems):
    consts = header_constants(root)
    if len(consts) != len(by_number):
        problems.append(f'uLangText.h names {len(consts)} rows, the table has {len(by_number)}')
    for name, (n, base) in consts.items():
        if n not in by_number:
            problems.append(f'{name}: text {n} is not in the table')
        elif by_number[n]['en'] != base:
            problems.append(f'{name}: base text differs from the English of row {n}')
    used = re.compile(r'\blt[A-Z0-9]\w*')
    literal = re.compile(r'TLangRes\s*\{\s*(\d+)\s*,')
    for folder in SOURCE_DIRS + ('main.cpp',):
        path = os.path.join(root, folder)
        files = [path] if os.path.isfile(path) else [
            os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs if f.endswith(('.cpp', '.h'))]
        for f in files:
            if f.endswith(os.path.join('core', 'uLangText.h')):
                continue
            src = open(f, encoding='utf-8', errors='replace').read()
            for name in set(used.findall(src)):
                if name not in consts:
                    problems.append(f'{os.path.relpath(f, root)}: {name} names no text')
            for n in literal.findall(src):
                if int(n) != 0 and int(n) not in by_number:
                    problems.append(f'{os.path.relpath(f, root)}: text {n} is not in the table')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    problems = []
    with open(os.path.join(root, 'resources', 'langtext.json'), encoding='utf-8') as f:
        rows = json.load(f)
    check_rows(rows, problems)
    check_code(root, {r['n']: r for r in rows}, problems)
    for p in problems:
        print(p)
    print(f'{len(rows)} rows checked, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
