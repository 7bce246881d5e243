"""Prints an .xls workbook as JSON, read independently of the office:
sheets with cell values and types, bold and colour of each cell, and the
defined names with their areas (row and column from 0, end exclusive)."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": [], "names": {}}
for sh in book.sheets():
    cells, types, bold, color = [], [], [], []
    for r in range(sh.nrows):
        cells.append([sh.cell_value(r, c) for c in range(sh.ncols)])
        types.append([sh.cell_type(r, c) for c in range(sh.ncols)])
        fonts = [book.font_list[book.xf_list[sh.cell_xf_index(r, c)].font_index] for c in range(sh.ncols)]
        bold.append([int(f.weight >= 700) for f in fonts])
        color.append([book.colour_map.get(f.colour_index) for f in fonts])
    heights = [sh.rowinfo_map[r].height if r in sh.rowinfo_map else None for r in range(sh.nrows)]
    out["sheets"].append({"name": sh.name, "cells": cells, "types": types, "bold": bold,
                          "color": color, "heights": heights})
for name in book.name_obj_list:
    if name.result is None or not name.result.value:
        continue
    sheet, _, r0, r1, c0, c1 = name.result.value[0].coords
    out["names"][name.name] = {"sheet": book.sheet_by_index(sheet).name, "rows": [r0, r1], "cols": [c0, c1]}
json.dump(out, sys.stdout, ensure_ascii=False)
