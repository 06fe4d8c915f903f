"""Prints what a workbook holds as JSON, read through openpyxl (.xlsx and relatives) or xlrd
(.xls), so the C++ tests check files the way another program reads them."""
import datetime
import json
import sys
import zipfile


def value_of(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v


def dump_app(xml):
    """The extended properties' groups (name and count in turn) and part titles."""
    import xml.etree.ElementTree as ET
    ep = "{http://schemas.openxmlformats.org/officeDocument/2006/extended-properties}"
    vt = "{http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes}"
    root = ET.fromstring(xml)
    out = {"app_application": root.findtext(ep + "Application")}
    pairs = root.find(ep + "HeadingPairs/" + vt + "vector")
    titles = root.find(ep + "TitlesOfParts/" + vt + "vector")
    if pairs is not None and titles is not None:
        out["app_headings"] = [v[0].text for v in pairs]
        out["app_titles"] = [t.text for t in titles]
        out["app_sizes"] = [pairs.get("size"), titles.get("size")]
    return out


def dump_xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out = {"sheets": wb.sheetnames, "active": wb.index(wb.active), "cells": {}, "widths": {},
           "merged": {}, "names": [], "entries": [], "workbook_type": ""}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and c.number_format == "General":
                    continue
                cells[c.coordinate] = {"v": value_of(c.value), "t": c.data_type,
                                       "fmt": c.number_format, "bold": bool(c.font.b)}
        out["cells"][ws.title] = cells
        out["widths"][ws.title] = {k: d.width for k, d in ws.column_dimensions.items()
                                   if d.customWidth}
        out["merged"][ws.title] = sorted(str(r) for r in ws.merged_cells.ranges)
        if ws.sheet_view.tabSelected:
            out.setdefault("selected", []).append(ws.title)
    for dn in wb.defined_names.definedName:
        out["names"].append({"name": dn.name, "value": dn.attr_text,
                             "sheet": dn.localSheetId})
    with zipfile.ZipFile(path) as z:
        out["entries"] = sorted(z.namelist())
        ct = z.read("[Content_Types].xml").decode("utf-8")
        out["content_types"] = ct
        out["workbook_xml"] = z.read("xl/workbook.xml").decode("utf-8")
        out["workbook_rels"] = z.read("xl/_rels/workbook.xml.rels").decode("utf-8")
        if "docProps/app.xml" in z.namelist():
            out.update(dump_app(z.read("docProps/app.xml")))
    return out


def dump_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    out = {"sheets": book.sheet_names(), "active": -1, "cells": {}, "widths": {}}
    for i, sh in enumerate(book.sheets()):
        if sh.sheet_visible:
            out["active"] = i
        cells = {}
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                v = cell.value
                t = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "d",
                     xlrd.XL_CELL_BLANK: "blank"}.get(cell.ctype, str(cell.ctype))
                if t == "d":
                    v = xlrd.xldate_as_datetime(v, book.datemode).isoformat()
                cells[xlrd.cellname(r, c)] = {"v": v, "t": t, "fmt": fmt}
        out["cells"][sh.name] = cells
        out["widths"][sh.name] = {xlrd.colname(c): info.width / 256.0
                                  for c, info in sh.colinfo_map.items()}
        out["rows"] = out.get("rows", {})
        out["rows"][sh.name] = sh.nrows
    return out


def main():
    path = sys.argv[1]
    data = dump_xlsx(path) if zipfile.is_zipfile(path) else dump_xls(path)
    json.dump(data, sys.stdout)


main()
