"""Prints an .xls workbook as JSON, read independently of the office:
sheets with cell values and types, bold and colour of each cell, the whole
format of each cell as one text, row heights, and the defined names with
their areas (row and column from 0, end exclusive)."""
import json
import sys

import xlrd


def format_text(xf):
    """Everything a cell's format record says, as one comparable text."""
    f = book.font_list[xf.font_index]
    b, a = xf.border, xf.alignment
    return "|".join(str(x) for x in (
        f.name, f.height, f.weight, f.italic, f.underline_type, book.colour_map.get(f.colour_index),
        book.format_map[xf.format_key].format_str,
        xf.background.fill_pattern, book.colour_map.get(xf.background.pattern_colour_index),
        b.top_line_style, b.bottom_line_style, b.left_line_style, b.right_line_style,
        a.hor_align, a.vert_align, a.text_wrapped))


book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": [], "names": {}}
for sh in book.sheets():
    cells, types, bold, color, formats = [], [], [], [], []
    for r in range(sh.nrows):
        cells.append([sh.cell_value(r, c) for c in range(sh.ncols)])
        types.append([sh.cell_type(r, c) for c in range(sh.ncols)])
        xfs = [book.xf_list[sh.cell_xf_index(r, c)] for c in range(sh.ncols)]
        fonts = [book.font_list[xf.font_index] for xf in xfs]
        bold.append([int(f.weight >= 700) for f in fonts])
        color.append([book.colour_map.get(f.colour_index) for f in fonts])
        formats.append([format_text(xf) for xf in xfs])
    heights = [sh.rowinfo_map[r].height if r in sh.rowinfo_map else None for r in range(sh.nrows)]
    out["sheets"].append({"name": sh.name, "cells": cells, "types": types, "bold": bold,
                          "color": color, "formats": formats, "heights": heights})
for name in book.name_obj_list:
    if name.result is None or not name.result.value:
        continue
    sheet, _, r0, r1, c0, c1 = name.result.value[0].coords
    out["names"][name.name] = {"sheet": book.sheet_by_index(sheet).name, "rows": [r0, r1], "cols": [c0, c1]}
json.dump(out, sys.stdout, ensure_ascii=False)
