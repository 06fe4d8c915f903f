"""Writes three workbook templates a program must refuse: argv[1] with a sheet whose elements
nest 50,000 deep, argv[2] with a sheet whose zip entry says it unpacks to 3 GB, argv[3] with
a sheet whose rows are out of order (7, 1, 3)."""
import struct
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml."
SHEET = "xl/worksheets/sheet1.xml"


def book(path, sheet_data):
    parts = {
        "[Content_Types].xml":
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            f'<Override PartName="/xl/workbook.xml" ContentType="{TYPE}sheet.main+xml"/>'
            f'<Override PartName="/{SHEET}" ContentType="{TYPE}worksheet+xml"/></Types>',
        "_rels/.rels":
            f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
            f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml":
            f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
            '<sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
            f'Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
        SHEET: f'<worksheet xmlns="{MAIN}"><sheetData>{sheet_data}</sheetData></worksheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


book(sys.argv[1], '<row r="1">' + "<x>" * 50000 + "</x>" * 50000 + "</row>")

book(sys.argv[2], '<row r="1"><c r="A1"><v>1</v></c></row>')
# The sheet's unpacked size in its local header and in the central directory: 3 GB.
data = bytearray(open(sys.argv[2], "rb").read())
name = SHEET.encode()
for signature, name_at, size_at in ((b"PK\x03\x04", 30, 22), (b"PK\x01\x02", 46, 24)):
    at = data.find(signature)
    while at >= 0:
        if data[at + name_at:at + name_at + len(name)] == name:
            struct.pack_into("<I", data, at + size_at, 3 << 30)
        at = data.find(signature, at + 4)
open(sys.argv[2], "wb").write(data)

book(sys.argv[3], "".join(f'<row r="{r}"><c r="E{r}" t="inlineStr"><is><t>row {r}</t></is></c></row>'
                          for r in (7, 1, 3)))
