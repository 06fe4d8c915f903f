#!/usr/bin/env python3
"""Reads the exports of one result back as outside programs do and prints every file's cells
as JSON: {"csv": [[...], ...], "tab": ..., "html": ..., "xml": ...}, the header rows included."""
import csv
import io
import json
import re
import sys
import xml.etree.ElementTree as ET
from html.parser import HTMLParser


def read_delimited(path, delimiter):
    with open(path, "rb") as f:
        data = f.read()
    try:  # UTF-8 with or without its mark, else the ANSI code page
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError:
        text = data.decode("windows-1252")
    return [row for row in csv.reader(io.StringIO(text, newline=""), delimiter=delimiter)]


class Cells(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def html_encoding(data):
    """The encoding a browser reads the page in: its byte-order mark, else the charset its
    first 1024 bytes declare, else windows-1252."""
    for bom, name in ((b"\xef\xbb\xbf", "utf-8-sig"), (b"\xff\xfe", "utf-16"),
                      (b"\xfe\xff", "utf-16")):
        if data.startswith(bom):
            return name
    declared = re.search(rb"<meta[^>]*charset\s*=\s*[\"']?([-\w]+)", data[:1024], re.I)
    return declared.group(1).decode("ascii") if declared else "windows-1252"


def read_html(path):
    parser = Cells()
    with open(path, "rb") as f:
        data = f.read()
    parser.feed(data.decode(html_encoding(data)))
    return parser.rows


def read_xml(path):
    root = ET.parse(path).getroot()
    rows = [[child.tag for child in root[0]]] if len(root) else []
    rows += [[child.text or "" for child in row] for row in root]
    return rows


if __name__ == "__main__":
    csv_path, tab_path, html_path, xml_path = sys.argv[1:5]
    print(json.dumps({"csv": read_delimited(csv_path, ","), "tab": read_delimited(tab_path, "\t"),
                      "html": read_html(html_path), "xml": read_xml(xml_path)}))
