"""Makes a template workbook with openpyxl: shared strings, a formula, merged cells, a
workbook-wide and a sheet-local defined name, and three sheets (the last one named "SQL").
Texts are shared strings, as the spreadsheet programs store them (openpyxl itself writes them inline).
The captions in row 1 are bold. Options after the file name: "calcchain" adds a calculation chain
naming the formula cell; "implicit" leaves the row numbers out of the "Other" sheet's rows and
its first cell's reference out (the format allows both); "sharedformula" makes C2:C4 one shared formula defined in C2 (openpyxl
writes none itself); "macros" adds a macro project and the macro-enabled content type;
"applist" gives the extended properties the list of sheets and names a spreadsheet program
writes, with a localised name for the worksheet group."""
import re
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName

path = sys.argv[1]
options = sys.argv[2:]

wb = openpyxl.Workbook()
data = wb.active
data.title = "Data"
data["A1"] = "Name"
data["B1"] = "Amount"
data["A1"].font = Font(bold=True)
data["B1"].font = Font(bold=True)
for i, (name, amount) in enumerate([("alpha", 1), ("beta", 2), ("gamma", 3)], start=2):
    data.cell(row=i, column=1, value=name)
    data.cell(row=i, column=2, value=amount)
data["A5"] = "Total"
data["B5"] = "=SUM(B2:B4)"
data["A7"] = "merged title"
data.merge_cells("A7:C7")
data.column_dimensions["D"].width = 30
other = wb.create_sheet("Other")
other["A1"] = "kept"
other["B2"] = 42
sql = wb.create_sheet("SQL")
sql["A1"] = "select 1"
wb.defined_names.append(DefinedName("Total", attr_text="Data!$B$5"))
wb.defined_names.append(DefinedName("Local", attr_text="Other!$B$2", localSheetId=1))
if path.lower().endswith((".xltx", ".xltm")):
    wb.template = True
wb.active = 0
wb.save(path)

with zipfile.ZipFile(path) as z:
    parts = {n: z.read(n) for n in z.namelist()}

shared = []
def to_shared(match):
    shared.append(match.group(2))
    return '%s t="s"><v>%d</v></c>' % (match.group(1), len(shared) - 1)
for name in [n for n in parts if n.startswith("xl/worksheets/sheet")]:
    parts[name] = re.sub(r'(<c [^>]*?) t="inlineStr"><is><t>([^<]*)</t></is></c>', to_shared,
                         parts[name].decode("utf-8")).encode("utf-8")
parts["xl/sharedStrings.xml"] = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" '
    'uniqueCount="%d">%s</sst>' % (len(shared), len(shared),
                                   "".join("<si><t>%s</t></si>" % t for t in shared))
).encode("utf-8")
parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
    b"</Types>",
    b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
    b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
    b"</Relationships>",
    b'<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/officeDocument/'
    b'2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
if "sharedformula" in options:
    sheet = parts["xl/worksheets/sheet1.xml"].decode("utf-8")
    for row, cell in ((2, '<c r="C2"><f t="shared" ref="C2:C4" si="0">B2*2</f><v>2</v></c>'),
                      (3, '<c r="C3"><f t="shared" si="0"/><v>4</v></c>'),
                      (4, '<c r="C4"><f t="shared" si="0"/><v>6</v></c>')):
        start = sheet.index('<row r="%d"' % row)
        end = sheet.index("</row>", start)
        sheet = sheet[:end] + cell + sheet[end:]
    parts["xl/worksheets/sheet1.xml"] = sheet.encode("utf-8")
if "implicit" in options:
    sheet = parts["xl/worksheets/sheet2.xml"].decode("utf-8")
    sheet = re.sub(r'<row r="\d+"', "<row", sheet)
    sheet = sheet.replace('<c r="A1"', "<c")
    parts["xl/worksheets/sheet2.xml"] = sheet.encode("utf-8")
if "macros" in options:
    parts["xl/vbaProject.bin"] = b"not really a macro project"
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        b"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        b"application/vnd.ms-excel.sheet.macroEnabled.main+xml").replace(
        b"</Types>",
        b'<Override PartName="/xl/vbaProject.bin" '
        b'ContentType="application/vnd.ms-office.vbaProject"/></Types>')
    parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
        b"</Relationships>",
        b'<Relationship Id="rIdVba" Type="http://schemas.microsoft.com/office/2006/'
        b'relationships/vbaProject" Target="vbaProject.bin"/></Relationships>')
if "calcchain" in options:
    parts["xl/calcChain.xml"] = (
        b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        b'<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        b'<c r="B5" i="1"/></calcChain>')
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        b"</Types>",
        b'<Override PartName="/xl/calcChain.xml" ContentType="application/'
        b'vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>')
    parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
        b"</Relationships>",
        b'<Relationship Id="rIdChain" Type="http://schemas.openxmlformats.org/officeDocument/'
        b'2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>')
if "applist" in options:
    parts["docProps/app.xml"] = (
        b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        b'<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
        b'extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/'
        b'2006/docPropsVTypes"><Application>Microsoft Excel</Application>'
        b'<HeadingPairs><vt:vector size="4" baseType="variant">'
        b'<vt:variant><vt:lpstr>Arbeitsbl\xc3\xa4tter</vt:lpstr></vt:variant>'
        b'<vt:variant><vt:i4>3</vt:i4></vt:variant>'
        b'<vt:variant><vt:lpstr>Benannte Bereiche</vt:lpstr></vt:variant>'
        b'<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>'
        b'<TitlesOfParts><vt:vector size="4" baseType="lpstr"><vt:lpstr>Data</vt:lpstr>'
        b'<vt:lpstr>Other</vt:lpstr><vt:lpstr>SQL</vt:lpstr><vt:lpstr>Total</vt:lpstr>'
        b'</vt:vector></TitlesOfParts><AppVersion>16.0300</AppVersion></Properties>')
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, content in parts.items():
        z.writestr(name, content)
