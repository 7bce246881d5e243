#!/usr/bin/env python3
"""The report templates of every language against the Russian ones.

  check_templates.py TEMPLATES_DIR

Each templates/<code>/*.xls must define the same named ranges over the same
cells as templates/ru/ of the same name (the plug-ins fill the ranges by
name), and a template other than the Russian one must hold no Cyrillic text
besides its report strings ("%%Скважина.номер": their names are the data's).
"""
import os
import re
import sys

import xlrd

CYRILLIC = re.compile("[\u0400-\u04ff]")


def ranges(book):
    found = {}
    for name in book.name_obj_list:
        sheet, rlo, rhi, clo, chi = name.area2d()
        found[name.name] = (sheet.number, rlo, rhi, clo, chi)
    return found


def texts(book):
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                value = sheet.cell_value(r, c)
                if isinstance(value, str) and value:
                    yield sheet.name, xlrd.cellname(r, c), value


def main():
    root = sys.argv[1]
    russian = os.path.join(root, "ru")
    failures, checked = [], 0
    for code in sorted(os.listdir(root)):
        if code == "ru" or not os.path.isdir(os.path.join(root, code)):
            continue
        for file in sorted(f for f in os.listdir(russian) if f.endswith(".xls")):
            mine = os.path.join(root, code, file)
            if not os.path.exists(mine):
                failures.append("%s/%s is missing" % (code, file))
                continue
            book, base = xlrd.open_workbook(mine), xlrd.open_workbook(os.path.join(russian, file))
            if ranges(book) != ranges(base):
                failures.append("%s/%s: named ranges %s, the Russian template's %s"
                                % (code, file, sorted(ranges(book).items()), sorted(ranges(base).items())))
            for sheet, cell, value in texts(book):
                if CYRILLIC.search(value) and "%%" not in value:
                    failures.append('%s/%s: %s!%s is Russian: "%s"' % (code, file, sheet, cell, value))
            checked += 1
    for f in failures:
        print(f)
    print("%d templates checked against the Russian ones" % checked)
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
