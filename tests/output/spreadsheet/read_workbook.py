"""Prints a workbook as JSON for the export tests: its format, sheet names, the sheet it opens
on, and per sheet every cell that holds a value or a number format other than General (row,
column, value, kind, number format) and the column widths that were set.

Office Open XML is read with openpyxl, Excel 97-2003 with xlrd, an OpenDocument spreadsheet
(.ods) from its content.xml: texts whole (blanks, tabs and line breaks as the markup gives
them), numbers from their stored value, whose own text stands in the number format's place. Exit code 3 when the module needed is missing, so a
test can skip."""
import datetime
import json
import sys


def cell_value(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v


def read_xlsx(path):
    try:
        import openpyxl
    except ImportError:
        print("python3 has no openpyxl (package python3-openpyxl)", file=sys.stderr)
        sys.exit(3)
    wb = openpyxl.load_workbook(path)
    out = {"format": "xlsx", "sheets": wb.sheetnames, "active": wb.index(wb.active),
           "selected": [ws.title for ws in wb.worksheets if ws.sheet_view.tabSelected],
           "data": {}}
    for ws in wb.worksheets:
        cells = []
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and c.number_format == "General":
                    continue
                cells.append([c.row, c.column, cell_value(c.value), c.data_type,
                              c.number_format])
        widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
        out["data"][ws.title] = {"cells": cells, "widths": widths,
                                 "merged": [str(r) for r in ws.merged_cells.ranges]}
    out["defined_names"] = sorted(d.name for d in wb.defined_names.definedName)
    return out


def read_xls(path):
    try:
        import xlrd
    except ImportError:
        print("python3 has no xlrd (package python3-xlrd)", file=sys.stderr)
        sys.exit(3)
    book = xlrd.open_workbook(path, formatting_info=True)
    names = book.sheet_names()
    active = 0
    for i in range(book.nsheets):
        if book.sheet_by_index(i).sheet_visible:
            active = i
    out = {"format": "xls", "sheets": names, "active": active,
           "selected": [s.name for s in book.sheets() if s.sheet_selected], "data": {}}
    kinds = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "d",
             xlrd.XL_CELL_BOOLEAN: "b", xlrd.XL_CELL_ERROR: "e", xlrd.XL_CELL_BLANK: "n",
             xlrd.XL_CELL_EMPTY: "n"}
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) and fmt == "General":
                    continue
                value = cell.value
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    value = None
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    value = xlrd.xldate.xldate_as_datetime(value, book.datemode).isoformat()
                cells.append([r + 1, c + 1, value, kinds.get(cell.ctype, "?"), fmt])
        widths = {}
        for c, info in sheet.colinfo_map.items():
            letters = ""
            n = c + 1
            while n:
                n, rem = divmod(n - 1, 26)
                letters = chr(65 + rem) + letters
            widths[letters] = info.width / 256
        out["data"][sheet.name] = {"cells": cells, "widths": widths, "merged": []}
    out["defined_names"] = sorted(n.name for n in book.name_obj_list)
    return out


def read_ods(path):
    import xml.etree.ElementTree as ET
    import zipfile
    ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
          "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
          "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}

    def q(prefix, name):
        return "{%s}%s" % (ns[prefix], name)

    def text_of(element):
        out = element.text or ""
        for child in element:
            if child.tag == q("text", "s"):
                out += " " * int(child.get(q("text", "c"), "1"))
            elif child.tag == q("text", "tab"):
                out += "\t"
            elif child.tag == q("text", "line-break"):
                out += "\n"
            else:
                out += text_of(child)
            out += child.tail or ""
        return out

    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    out = {"format": "ods", "sheets": [], "active": 0, "selected": [], "data": {},
           "defined_names": []}
    kinds = {"float": "n", "percentage": "n", "currency": "n", "date": "d", "time": "d",
             "boolean": "b", "string": "s"}
    for table in root.iter(q("table", "table")):
        name = table.get(q("table", "name"))
        out["sheets"].append(name)
        cells = []
        row = 0
        for r in table.iter(q("table", "table-row")):
            for _ in range(int(r.get(q("table", "number-rows-repeated"), "1"))):
                row += 1
                col = 0
                for c in r:
                    repeat = int(c.get(q("table", "number-columns-repeated"), "1"))
                    kind = c.get(q("office", "value-type"))
                    for _ in range(repeat):
                        col += 1
                        if kind is None:
                            continue
                        if kind in ("float", "percentage", "currency"):
                            value = float(c.get(q("office", "value")))
                        elif kind == "date":
                            value = c.get(q("office", "date-value"))
                        else:
                            value = "\n".join(text_of(p) for p in c.findall(q("text", "p")))
                        cells.append([row, col, value, kinds.get(kind, "?"),
                                      c.get(q("office", "value"), "")])
                if row > 10000:
                    break
        out["data"][name] = {"cells": cells, "widths": {}, "merged": []}
    return out


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        head = f.read(8)
    if head.startswith(b"PK") and path.lower().endswith(".ods"):
        out = read_ods(path)
    elif head.startswith(b"PK"):
        out = read_xlsx(path)
    elif head.startswith(b"\xD0\xCF\x11\xE0"):
        out = read_xls(path)
    else:
        print("neither a zip nor a compound file: %r" % head, file=sys.stderr)
        sys.exit(2)
    json.dump(out, sys.stdout)


main()
