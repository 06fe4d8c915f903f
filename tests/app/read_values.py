#!/usr/bin/env python3
"""Reads the exports of one result (<prefix>.csv, .txt, .html, .xml, .xlsx, .xls) back as
outside programs do: Python's csv, html.parser and ElementTree, openpyxl and xlrd. Prints JSON
{"csv": rows, ..., "xlsx": rows, "xls": rows}, header rows included. Workbook cells say what the
reader got: "f:" and the float's exact hex, "i:" an integer, "d:" a date and time, "s:" a text,
null for an empty cell. Exit code 3 when openpyxl or xlrd is missing."""
import datetime
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_exports import read_delimited, read_html, read_xml  # noqa: E402


def typed(v):
    if v is None:
        return None
    if isinstance(v, bool):
        return "b:" + str(v)
    if isinstance(v, int):
        return "i:" + str(v)
    if isinstance(v, float):
        return "f:" + v.hex()
    if isinstance(v, datetime.datetime):
        return "d:" + v.isoformat(sep=" ")
    return "s:" + str(v)


def read_xlsx(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [[typed(v) for v in row] for row in ws.iter_rows(values_only=True)]


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
            elif cell.ctype == xlrd.XL_CELL_DATE:
                row.append(typed(xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)))
            else:
                row.append(typed(cell.value))
        rows.append(row)
    return rows


prefix = sys.argv[1]
try:
    import openpyxl  # noqa: F401
    import xlrd  # noqa: F401
except ImportError as e:
    print(e, file=sys.stderr)
    sys.exit(3)
print(json.dumps({"csv": read_delimited(prefix + ".csv", ","),
                  "tab": read_delimited(prefix + ".txt", "\t"),
                  "html": read_html(prefix + ".html"), "xml": read_xml(prefix + ".xml"),
                  "xlsx": read_xlsx(prefix + ".xlsx"), "xls": read_xls(prefix + ".xls")}))
