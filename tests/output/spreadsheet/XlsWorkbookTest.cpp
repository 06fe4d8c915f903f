/*
 * Checks the .xls writer from outside: tests fill a workbook made by NewXlsWorkbook, save it into
 * the fixture's temporary folder and have a Python script turn the file into JSON, which is
 * compared with what was written. Sheets are addressed by an index from 0, rows and columns from
 * 1, and rows of a sheet must be written in ascending order while the columns within a row may
 * come in any order. Two of the tests look at refusals and failed saves instead, through the
 * helpers shared by workbook writers.
 */
#include "WorkbookDump.h"
#include "WorkbookTestSupport.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/Workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using WorkbookDump::At;

class XlsWorkbookTest : public WorkbookFileTest
{
protected:
    // The skip inside RequirePython only leaves that function, but googletest does not run a
    // test's body once SetUp has skipped or failed fatally. So the bodies below can rely on Python
    // being set and Dir being valid.
    void SetUp() override { RequirePython("xlrd", "python3-xlrd"); }
};

TEST_F(XlsWorkbookTest, ValuesFormatsWidthsAndTheActiveSheetReadBack)
{
    const QString out = Dir.filePath(QStringLiteral("out.xls"));
    auto w = NewXlsWorkbook(out);
    EXPECT_TRUE(w->SheetNames().isEmpty());
    EXPECT_EQ(w->AddSheet(QStringLiteral("Data")), 0);
    EXPECT_EQ(w->AddSheet(QStringLiteral("SQL")), 1);
    // Inserting after sheet 0 gives the new sheet index 1 and moves "SQL" from 1 to 2. The calls
    // below with index 2 therefore reach "SQL", not "Früh".
    EXPECT_EQ(w->AddSheet(QStringLiteral("Früh"), 0), 1); // inserted after the first
    w->SetDateFormats(QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    w->SetCell(0, 1, 1, TSheetValue::Text(QStringLiteral("line1\nline2")), TSheetFormat::Text);
    // Column 3 goes in before column 2 to show that only rows have to ascend.
    w->SetCell(0, 1, 3, TSheetValue::Number(-1.5e-7));
    w->SetCell(0, 1, 2, TSheetValue::Text(QStringLiteral("ünïcödé ж")));
    w->SetCell(0, 2, 1, TSheetValue::Text(QStringLiteral("007")), TSheetFormat::Text);
    w->SetCell(0, 2, 2, TSheetValue::Blank(), TSheetFormat::Text);
    // Dates are day serials with the time as a fraction: 45366 is 2024-03-15, and .5625 of a day
    // is 13.5 hours, so the next cell reads back as 13:30.
    w->SetCell(0, 3, 1, TSheetValue::Date(45366), TSheetFormat::Date);
    w->SetCell(0, 3, 2, TSheetValue::Date(45366.5625), TSheetFormat::DateTime);
    // An infinite number is expected back as the text "Infinity", with type "s". Column 256 is the
    // last one of the sheet, IV: 9 * 26 + 22.
    w->SetCell(0, 40, 256, TSheetValue::Number(std::numeric_limits<double>::infinity()));
    w->SetCell(0, 65536, 1, TSheetValue::Text(QStringLiteral("last row")));
    w->SetCell(2, 1, 1, TSheetValue::Text(QStringLiteral("select 1")));
    w->SetColumnWidth(0, 1, 12);
    w->SetColumnWidth(2, 1, 30);
    w->SetActiveSheet(2);
    w->Save();

    // If the script fails, Dump records a test failure and returns an empty object, so the checks
    // below fail on missing values instead of crashing.
    const QJsonObject d = Dump(out);
    QStringList sheets;
    for (const QJsonValue s : d.value(QStringLiteral("sheets")).toArray())
        sheets.append(s.toString());
    EXPECT_EQ(sheets, (QStringList{"Data", "Früh", "SQL"}));
    EXPECT_EQ(d.value(QStringLiteral("active")).toInt(), 2);
    struct
    {
        const char *Sheet;
        const char *Ref;
        QJsonValue Value;
        const char *Type;
        const char *Format;
    } expected[] = {
        {"Data", "A1", QStringLiteral("line1\nline2"), "s", "@"},
        {"Data", "B1", QStringLiteral("ünïcödé ж"), "s", "General"},
        {"Data", "C1", -1.5e-7, "n", "General"},
        {"Data", "A2", QStringLiteral("007"), "s", "@"},
        {"Data", "B2", QStringLiteral(""), "blank", "@"},
        {"Data", "A3", QStringLiteral("2024-03-15T00:00:00"), "d", "dd.mm.yyyy"},
        {"Data", "B3", QStringLiteral("2024-03-15T13:30:00"), "d", "dd.mm.yyyy hh:mm:ss"},
        {"Data", "IV40", QStringLiteral("Infinity"), "s", "General"},
        {"Data", "A65536", QStringLiteral("last row"), "s", "General"},
        {"SQL", "A1", QStringLiteral("select 1"), "s", "General"},
    };
    for (const auto &e : expected) {
        // A key that is absent anywhere on the path ends as an empty object, whose "v" is
        // undefined. That differs even from the empty string expected for the blank B2, so a lost
        // cell cannot pass.
        const QJsonObject c =
            At(d, {QStringLiteral("cells"), QLatin1String(e.Sheet), QLatin1String(e.Ref)})
                .toObject();
        EXPECT_EQ(c.value(QStringLiteral("v")), e.Value) << e.Sheet << '!' << e.Ref;
        EXPECT_EQ(c.value(QStringLiteral("t")).toString(), QLatin1String(e.Type)) << e.Ref;
        EXPECT_EQ(c.value(QStringLiteral("fmt")).toString(), QLatin1String(e.Format)) << e.Ref;
    }
    EXPECT_EQ(At(d, {"rows", "Data"}).toInt(), 65536);
    // The same widths a new .xlsx stores: characters plus the cell padding.
    EXPECT_NEAR(At(d, {"widths", "Data", "A"}).toDouble(), 12.7109375, 1.0 / 256);
    // The padding of 0.7109375 is 182/256 of a character, and the tolerance is one such 256th, the
    // unit in which .xls stores column widths.
    EXPECT_NEAR(At(d, {"widths", "SQL", "A"}).toDouble(), 30.7109375, 1.0 / 256);
}

TEST_F(XlsWorkbookTest, AFullSheetOfRowsAndLargeSharedStringsReadBack)
{
    // Over 8,224 bytes of shared strings spill into CONTINUE records, some strings split
    // across two records in one-byte and two-byte forms.
    const QString out = Dir.filePath(QStringLiteral("big.xls"));
    auto w = NewXlsWorkbook(out);
    w->AddSheet(QStringLiteral("Rows"));
    // 20,000 two-byte characters take 40,000 bytes, so this text must run over several records.
    // The "end" on both long texts shows a tail that was lost or misplaced.
    const QString longWide = QString(20000, QChar(0x0436)) + QStringLiteral("end");
    const QString longNarrow = QString(30000, u'x') + QStringLiteral("end");
    for (int row = 1; row <= 65536; ++row) {
        w->SetCell(0, row, 1, TSheetValue::Number(row));
        if (row <= 3000)
            w->SetCell(0, row, 2, TSheetValue::Text(QStringLiteral("text number %1").arg(row)));
        if (row % 1000 == 0)
            w->SetCell(0, row, 3, TSheetValue::Text(QStringLiteral("repeated")));
    }
    // Row 65536 is still the current row after the loop, so further columns can be added to it.
    w->SetCell(0, 65536, 4, TSheetValue::Text(longWide));
    w->SetCell(0, 65536, 5, TSheetValue::Text(longNarrow));
    w->Save();

    const QJsonObject d = Dump(out);
    const QJsonObject cells = At(d, {"cells", "Rows"}).toObject();
    EXPECT_EQ(At(d, {"rows", "Rows"}).toInt(), 65536);
    for (const int row : {1, 2, 999, 1000, 2999, 3000})
        EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(row)).toObject().value("v").toString(),
                  QStringLiteral("text number %1").arg(row));
    EXPECT_EQ(cells.value("C65000").toObject().value("v").toString(), QStringLiteral("repeated"));
    EXPECT_EQ(cells.value("A65536").toObject().value("v").toDouble(), 65536);
    EXPECT_EQ(cells.value("D65536").toObject().value("v").toString(), longWide);
    EXPECT_EQ(cells.value("E65536").toObject().value("v").toString(), longNarrow);
}

TEST_F(XlsWorkbookTest, ALaterWriteOfTheSameCellWins)
{
    const QString out = Dir.filePath(QStringLiteral("again.xls"));
    auto w = NewXlsWorkbook(out);
    w->AddSheet(QStringLiteral("Data"));
    // The cell changes from text to number, so the later write has to replace the type as well as
    // the value.
    w->SetCell(0, 5, 2, TSheetValue::Text(QStringLiteral("first")));
    w->SetCell(0, 5, 1, TSheetValue::Number(1));
    w->SetCell(0, 5, 2, TSheetValue::Number(2));
    w->Save();
    const QJsonObject d = Dump(out);
    EXPECT_EQ(At(d, {"cells", "Data", "B5", "v"}).toDouble(), 2);
    EXPECT_EQ(At(d, {"cells", "Data", "A5", "v"}).toDouble(), 1);
}

TEST_F(XlsWorkbookTest, SharedStringsSplitAtEveryRecordEdgeReadBack)
{
    // The table's first record holds 8 bytes of counts, then each text as 3 bytes of length
    // and flags and its characters; records hold 8,224 bytes. The lengths below walk the
    // edges in turn (bytes used after each text in brackets).
    const QChar zhe(0x0436);
    // Traced: 8 + 3 + 8,210 is 8,221, and the empty text's 3 bytes fill the record. "ddd" would
    // have 3 bytes left but needs its 3-byte head and at least one character, so it opens a new
    // record with 6 bytes. The next text adds 3 + 4,107 * 2, giving 8,223; the odd byte cannot
    // hold half a character, so the ten digits continue in the next record as one flag byte and 20
    // bytes, 21. From there 3 + 8,200 ends exactly at 8,224, and "tail" follows as 1 + 4.
    const struct
    {
        const char *What;
        QString Text;
    } texts[] = {
        {"leaves 3 bytes", QString(8210, u'a')},                              // [8221]
        {"empty text in the last 3 bytes", QString()},                        // [8224]
        {"moves whole to the next record", QString(8218, u'b')},              // [8221]
        {"3 bytes left but a text needs 4", QStringLiteral("ddd")},           // [6]
        {"two-byte text split with 1 byte left",
         QString(4107, zhe) + QStringLiteral("0123456789")},                  // [8223] [21]
        {"one-byte text split exactly at the edge",
         QString(8200, u'é') + QStringLiteral("tail")},                       // [8224] [5]
        {"one-byte Latin-1 text", QStringLiteral("café ü")},
        {"repeat of the first", QString(8210, u'a')},
        {"repeat of a split text", QString(4107, zhe) + QStringLiteral("0123456789")},
    };
    const QString out = Dir.filePath(QStringLiteral("edges.xls"));
    auto w = NewXlsWorkbook(out);
    w->AddSheet(QStringLiteral("Texts"));
    int row = 1;
    for (const auto &t : texts)
        w->SetCell(0, row++, 1, TSheetValue::Text(t.Text), TSheetFormat::Text);
    w->Save();

    const QJsonObject d = Dump(out);
    row = 1;
    for (const auto &t : texts) {
        const QJsonObject c = At(d, {"cells", "Texts", QStringLiteral("A%1").arg(row++)}).toObject();
        const QString read = c.value("v").toString();
        // Compared with EXPECT_TRUE so that a failure prints a length and the first 12 characters,
        // not thousands of them.
        EXPECT_TRUE(read == t.Text) << t.What << ": " << read.size() << " characters read back, "
                                    << read.left(12).toStdString() << "…";
        // A blank cell also reads back with an empty value, so only the type shows that the empty
        // text stayed a text.
        EXPECT_EQ(c.value("t").toString(), "s") << t.What;
    }
}

TEST_F(XlsWorkbookTest, EachRowComesOutInColumnOrderWithTheLastWriteOfACell)
{
    // Rows on both sides of a 32-row block edge, columns out of order and written twice.
    const QString out = Dir.filePath(QStringLiteral("order.xls"));
    auto w = NewXlsWorkbook(out);
    w->AddSheet(QStringLiteral("Data"));
    // Rows 31 and 32 end the first block and row 33 opens the second. For row 31 the surviving
    // cells are A = 311, B = 312 and a blank C in place of 313.
    for (const int row : {31, 32, 33}) {
        w->SetCell(0, row, 3, TSheetValue::Number(row * 10 + 3));
        w->SetCell(0, row, 1, TSheetValue::Text(QStringLiteral("first")));
        w->SetCell(0, row, 2, TSheetValue::Number(row * 10 + 2));
        w->SetCell(0, row, 1, TSheetValue::Number(row * 10 + 1));
        w->SetCell(0, row, 3, TSheetValue::Blank(), TSheetFormat::Text);
    }
    w->SetCell(0, 34, 2, TSheetValue::Number(342));
    // Writing to row 34 closed row 33. The refused write must leave the workbook usable: Save
    // still succeeds below, and D33 is absent.
    EXPECT_THROW(w->SetCell(0, 33, 4, TSheetValue::Number(1)), EExportError);
    w->Save();

    const QJsonObject cells = At(Dump(out), {"cells", "Data"}).toObject();
    for (const int row : {31, 32, 33}) {
        EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(row)).toObject().value("v").toDouble(),
                  row * 10 + 1);
        EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(row)).toObject().value("v").toDouble(),
                  row * 10 + 2);
        EXPECT_EQ(cells.value(QStringLiteral("C%1").arg(row)).toObject().value("t").toString(),
                  "blank");
    }
    EXPECT_EQ(cells.value("B34").toObject().value("v").toDouble(), 342);
    EXPECT_FALSE(cells.contains("D33"));
}

TEST_F(XlsWorkbookTest, TheRowIndexLeadsToEveryRowsFirstCell)
{
    // Readers seek a row through INDEX and DBCELL; the script follows them as such a reader
    // does and compares with a plain walk of the records.
    const QString out = Dir.filePath(QStringLiteral("index.xls"));
    auto w = NewXlsWorkbook(out);
    w->AddSheet(QStringLiteral("Data"));
    w->AddSheet(QStringLiteral("Empty"));
    w->AddSheet(QStringLiteral("Sparse"));
    // Column widths take records of their own ahead of the rows, which shifts the file positions
    // the index has to give.
    w->SetColumnWidth(0, 2, 20);
    w->SetColumnWidth(0, 5, 9);
    for (int row = 3; row <= 2000; ++row) {
        if (row % 7 == 0)
            continue; // rows without cells inside a block
        // Rows get one to five cells, so their lengths differ and an offset cannot be right by a
        // fixed step. Going backwards, column A is written last yet has to be the first cell the
        // index leads to.
        const int cols = 1 + row % 5;
        for (int col = cols; col >= 1; --col) // columns backwards
            w->SetCell(0, row, col, col % 2 ? TSheetValue::Number(row)
                                            : TSheetValue::Text(QStringLiteral("r%1").arg(row)));
    }
    // Rows 33 and 64 are the first and last of the second block and 65 opens the third; the wide
    // gaps after it leave many blocks without rows.
    for (const int row : {1, 33, 64, 65, 40000, 65536}) // one row a block, blocks skipped
        w->SetCell(2, row, 256, TSheetValue::Number(row));
    w->Save();

    QString error;
    const QByteArray json = WorkbookDump::Run(Python, QStringLiteral("xls_row_index.py"), {out},
                                              &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QJsonObject sheets = QJsonDocument::fromJson(json).object();
    ASSERT_EQ(sheets.keys(), (QStringList{"Data", "Empty", "Sparse"}));
    for (const QString &name : sheets.keys()) {
        const QJsonObject s = sheets.value(name).toObject();
        EXPECT_EQ(s.value("faults").toArray(), QJsonArray()) << name.toStdString();
        // Two empty lists would also be equal, as they should be for "Empty"; the checks after the
        // loop pin down what the other two sheets must contain.
        EXPECT_EQ(s.value("reached").toArray(), s.value("walked").toArray()) << name.toStdString();
    }
    // Rows 3 to 2,000 less the 285 multiples of 7.
    EXPECT_EQ(At(sheets, {"Data", "reached"}).toArray().size(), 1713);
    // The script counts rows from 0, so row 1 is 0 and row 65536 is 65535.
    EXPECT_EQ(At(sheets, {"Sparse", "reached"}).toArray(),
              (QJsonArray{0, 32, 63, 64, 39999, 65535}));
}

TEST_F(XlsWorkbookTest, RefusesWhatAWorkbookCannotHold)
{
    // The helper calls this once for each case, so one refusal cannot affect the next. The sheet
    // has to be named "Data", since one case adds "DATA" and another expects the name in its
    // message. The limits are the last valid row and column; the cases try 65537 and 257.
    ExpectCommonRefusals(
        [&] {
            auto w = NewXlsWorkbook(Dir.filePath(QStringLiteral("refused.xls")));
            w->AddSheet(QStringLiteral("Data"));
            return w;
        },
        65536, 256);
}

TEST_F(XlsWorkbookTest, AFailedSaveLeavesTheOldFile)
{
    // The helper calls this with a folder as the target and, unless run as root, with a file in a
    // read-only folder. Creating and filling the workbook must not throw for either, because only
    // Save is expected to raise.
    ExpectFailedSaveKeepsTarget(
        [](const QString &Target) {
            auto w = NewXlsWorkbook(Target);
            w->AddSheet(QStringLiteral("Data"));
            w->SetCell(0, 1, 1, TSheetValue::Number(1));
            return w;
        },
        Dir.path());
}

} // namespace
