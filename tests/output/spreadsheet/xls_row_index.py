"""Follows an .xls file's row index the way a reader seeking one row does: from each sheet's
INDEX record to its DBCELL records, from each DBCELL back to the block's ROW records and to
the first cell of every row. Prints JSON: per sheet the rows reached through the index, the
rows holding cells as a plain walk finds them, and the faults found (an empty list when the
index is sound). Needs xlrd for the compound file."""
import json
import struct
import sys

ROW, INDEX, DBCELL, DEFCOLWIDTH, BOF, EOF, BOUNDSHEET = (
    0x0208, 0x020B, 0x00D7, 0x0055, 0x0809, 0x000A, 0x0085)
CELLS = {0x00FD, 0x0203, 0x0201, 0x027E, 0x0204, 0x0006, 0x00BD, 0x00BE, 0x0205}


def record(data, pos):
    rtype, size = struct.unpack_from("<HH", data, pos)
    return rtype, data[pos + 4:pos + 4 + size]


def sheet_offsets(data):
    pos, out = 0, []
    while pos < len(data):
        rtype, body = record(data, pos)
        if rtype == BOUNDSHEET:
            offset = struct.unpack_from("<I", body, 0)[0]
            length, flags = body[6], body[7]
            raw = body[8:8 + length * (2 if flags & 1 else 1)]
            out.append((raw.decode("utf-16-le" if flags & 1 else "latin-1"), offset))
        pos += 4 + len(body)
        if rtype == EOF:
            break
    return out


def check_sheet(data, start):
    faults = []
    # A plain walk: every record of the substream, the rows holding cells.
    records, pos = [], start
    while True:
        rtype, body = record(data, pos)
        records.append((pos, rtype, body))
        pos += 4 + len(body)
        if rtype == EOF:
            break
    index_of = {p: i for i, (p, _, _) in enumerate(records)}
    walked = sorted({struct.unpack_from("<H", b, 0)[0] for _, t, b in records if t in CELLS})
    if len(records) < 2 or records[1][1] != INDEX:
        return [], walked, ["no INDEX record right after BOF"]
    index = records[1][2]
    first, last, def_col_width = struct.unpack_from("<III", index, 4)
    if walked and (first, last) != (walked[0], walked[-1] + 1):
        faults.append("INDEX rows %d..%d, cells in %d..%d" % (first, last, walked[0], walked[-1] + 1))
    if def_col_width and record(data, def_col_width)[0] != DEFCOLWIDTH:
        faults.append("INDEX does not point at DEFCOLWIDTH")
    dbcells = struct.unpack_from("<%dI" % ((len(index) - 16) // 4), index, 16)
    if len(dbcells) != sum(1 for _, t, _ in records if t == DBCELL):
        faults.append("INDEX lists %d DBCELL records of %d" %
                      (len(dbcells), sum(1 for _, t, _ in records if t == DBCELL)))
    reached = []
    for at in dbcells:
        rtype, body = record(data, at)
        if rtype != DBCELL:
            faults.append("INDEX entry %d is not a DBCELL" % at)
            continue
        back = struct.unpack_from("<I", body, 0)[0]
        offsets = struct.unpack_from("<%dH" % ((len(body) - 4) // 2), body, 4)
        row_at = at - back
        rows = []
        for k in range(len(offsets)):
            rtype, row_body = record(data, row_at + 20 * k)
            if rtype != ROW:
                faults.append("DBCELL at %d: record %d of its block is not a ROW" % (at, k))
                break
            rows.append(struct.unpack_from("<H", row_body, 0)[0])
        if len(rows) != len(offsets):
            continue
        if record(data, row_at + 20 * len(rows))[0] == ROW:
            faults.append("DBCELL at %d names fewer rows than its block has" % at)
        if any(r // 32 != rows[0] // 32 for r in rows):
            faults.append("DBCELL at %d spans more than one block of 32 rows" % at)
        cell = row_at + 20
        for k, (row, step) in enumerate(zip(rows, offsets)):
            cell += step
            rtype, cell_body = record(data, cell) if cell in index_of else (None, b"")
            if rtype not in CELLS or struct.unpack_from("<H", cell_body, 0)[0] != row:
                faults.append("DBCELL at %d: row %d's first cell not found" % (at, row))
                break
            prev = records[index_of[cell] - 1]
            if prev[1] in CELLS and struct.unpack_from("<H", prev[2], 0)[0] == row:
                faults.append("DBCELL at %d: row %d points past its first cell" % (at, row))
            reached.append(row)
    return reached, walked, faults


def main():
    import xlrd.compdoc
    with open(sys.argv[1], "rb") as f:
        doc = xlrd.compdoc.CompDoc(f.read())
    data = bytes(doc.get_named_stream("Workbook"))
    out = {}
    for name, offset in sheet_offsets(data):
        reached, walked, faults = check_sheet(data, offset)
        out[name] = {"reached": reached, "walked": walked, "faults": faults}
    json.dump(out, sys.stdout)


main()
