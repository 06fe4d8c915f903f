// Workbook exports of a query tab's results from PostgreSQL and MariaDB: EXPORT EXCELFILE and
// the quick export, read back with openpyxl (dates, nulls, leading zeros, long text).
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/TabServerTest.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
#include "../support/FullDisk.h"
#include "../support/TestLogins.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "output/export/ExportOptionHandler.h"
#include "output/export/ExportTypes.h"
#include "output/spreadsheet/SpreadCellReader.h"
#include "platform/DbTestBackends.h"
#include "platform/Exception.h"
#include "platform/registry/Registry.h"
#include "resultgrid/grid/DataGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;
using WorkbookReadBack::TSheet;

// Fixture for exporting one small table, made afresh for each test, whose three rows each carry
// different edge cases: row 1 a code with leading zeros, a date before 1900 and a note with a line
// break; row 2 nulls and a time stamp at midnight; row 3 a null time stamp and a very long note.
// The tests run a script in the tab, which writes a workbook under dir, and then compare the cells
// read back from it.
class TabSpreadsheetExportDb : public TTabServerTest
{
protected:
    TabSpreadsheetExportDb() : TTabServerTest("tvm_xl") {}

    void SetUp() override
    {
        // The base class may find that the test cannot go on, so Stopped() is asked before the
        // connection is used for the first time.
        TTabServerTest::SetUp();
        if (Stopped())
            return;
        const Kind kind = B().kind;
        table = DbTest::UniqueName("tvm_xls");
        drops << DbTest::DropTable(kind, table);
        DbTest::Ddl(*cm.ZConn(),
                    QStringLiteral("create table %1 (id integer, code varchar(10), d date, "
                                   "ts %2, note %3, amount %4)")
                        .arg(table, DbTest::Types(kind).Timestamp, DbTest::Types(kind).Text,
                             DbTest::Types(kind).Double));
        // arg() fills the lowest numbered marker left, so after the table name has taken %1 the
        // string still holds %2, and each insert below puts its row there.
        const QString insert = QStringLiteral("insert into %1 values (%2)").arg(table);
        DbTest::Ddl(*cm.ZConn(), insert.arg("1, '007', '1899-12-31', '2024-02-29 13:30:00', "
                                            "'line1\r\nline2', 1.5"));
        DbTest::Ddl(*cm.ZConn(),
                    insert.arg("2, null, '1900-01-15', '2024-02-29 00:00:00', null, null"));
        // repeat() gives 20000 characters, a long text that still fits under a workbook cell's
        // limit of 32767.
        DbTest::Ddl(*cm.ZConn(),
                    insert.arg("3, '0042', '2024-01-02', null, repeat('ab', 10000), -2"));
    }
    QString Select() const
    {
        // The column order fixes the letters the tests use: with a start in column C, id is C,
        // code D, d E, ts F, note G and amount H. The order by keeps each row's number the same on
        // both servers.
        return QStringLiteral("select id, code, d, ts, note, amount from %1 order by id")
            .arg(table);
    }

    QString table;
};

TEST_P(TabSpreadsheetExportDb, ExportExcelFileWritesValuesDatesNullsAndTheQuery)
{
    // From the start cell C5 the rows follow: the query in row 5, nothing in row 6, captions in
    // row 7 and the data of ids 1 to 3 in rows 8 to 10.
    const QString path = dir.filePath("rows.xlsx");
    Run(Select() +
        QStringLiteral(";\r\nEXPORT EXCELFILE NONE '%1' Data C5 SQLABOVEDATA;\r\n").arg(path));
    // An assertion that ends the test, because after a failed export the cell checks below would
    // only repeat the one failure.
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
    READ_WORKBOOK_OR_SKIP(book, path);
    EXPECT_EQ(book.Sheets, QStringList{"Data"});
    const TSheet &s = book.Sheet("Data");

    // The query behind the result above the data, one empty row, then captions in row 7.
    EXPECT_EQ(s.Cell("C5").Value, Select());
    // Has() asks whether the sheet holds the cell, which is more than an empty value: D9 below has
    // no value but is there with its text format, while C6 is not there.
    EXPECT_FALSE(s.Has("C6"));
    EXPECT_EQ(s.Cell("D7").Value.toString().toLower(), "code");
    EXPECT_EQ(s.Cell("C8").Value.toDouble(), 1);
    EXPECT_EQ(s.Cell("C8").Kind, "n");
    // The text kind of the column keeps the leading zeros; written as a number, 007 would read
    // back as 7. The format @ is the workbook's own code for text.
    EXPECT_EQ(s.Cell("D8").Value, "007");
    EXPECT_EQ(s.Cell("D8").Format, "@");
    EXPECT_EQ(s.Cell("D10").Value, "0042");
    // A null text stays an empty cell of the text column.
    EXPECT_TRUE(s.Cell("D9").Value.isNull());
    EXPECT_EQ(s.Cell("D9").Format, "@");

    // The expected formats are asked of a reader on the same grid, so the test fixes no format
    // string of its own. In the grid, columns and rows count from 1: GetCellText(3, 1) is column d
    // of the first row.
    TSpreadCellReader formats(tab->GridManager);
    // 1899-12-31 is no workbook date: the text the grid shows.
    EXPECT_EQ(s.Cell("E8").Value, tab->GridManager.GetCellText(3, 1));
    EXPECT_EQ(s.Cell("E8").Kind, "s");
    // An early date worth checking: workbooks count a 29 February 1900 that never was, so
    // 1900-01-15 is day 15, while counting back from later dates would give 16 and read back one
    // day off.
    EXPECT_EQ(s.Cell("E9").Value, "1900-01-15T00:00:00");
    EXPECT_EQ(s.Cell("E9").Format, formats.DateFormat());
    EXPECT_EQ(s.Cell("F8").Value, "2024-02-29T13:30:00");
    EXPECT_EQ(s.Cell("F8").Format, formats.DateTimeFormat());
    EXPECT_EQ(s.Cell("F9").Value, "2024-02-29T00:00:00");
    // Midnight in a time-stamp column keeps the column's format.
    EXPECT_EQ(s.Cell("F9").Format, formats.DateTimeFormat());
    EXPECT_FALSE(s.Has("F10")); // a null date

    EXPECT_EQ(s.Cell("G8").Value, "line1\r\nline2"); // the stored CR LF, kept
    EXPECT_EQ(s.Cell("G10").Value, QString(QStringLiteral("ab")).repeated(10000));
    EXPECT_EQ(s.Cell("H8").Value.toDouble(), 1.5);
    EXPECT_EQ(s.Cell("H10").Value.toDouble(), -2);
    EXPECT_FALSE(s.Has("H9"));
    // The last row in use: seven rows down to the captions and three of data.
    EXPECT_EQ(s.Rows, 10);
}

// Every value keeps its kind and its digits in both workbook formats: exact decimals and whole
// numbers a double holds are numbers, the others text; time stamps finer than a millisecond
// stay dates; doubles read back exactly, -DBL_MAX included.
TEST_P(TabSpreadsheetExportDb, NumbersDatesAndDecimalsReadBackExactly)
{
    // The table holds one column for each kind of number or date that could lose digits on its way
    // into a workbook, and the same rows go through both file formats.
    const Kind kind = B().kind;
    const QString edges = DbTest::UniqueName("tvm_xle");
    drops << DbTest::DropTable(kind, edges);
    // PostgreSQL has no unsigned 64-bit type, so a decimal of 20 digits without a fraction stands
    // in; it holds 18446744073709551615, the largest bigint unsigned.
    const QString unsignedType =
        kind == Kind::Mysql ? QStringLiteral("bigint unsigned") : QStringLiteral("numeric(20,0)");
    // Both types keep six fraction digits, so the microseconds reach the exporter and it is there
    // that they are rounded.
    const QString stampType =
        kind == Kind::Mysql ? QStringLiteral("datetime(6)") : QStringLiteral("timestamp(6)");
    DbTest::Ddl(*cm.ZConn(), QStringLiteral("create table %1 (id integer, n numeric(38,10), "
                                            "t %2, d %3, u %4)")
                                 .arg(edges, stampType, DbTest::Types(kind).Double, unsignedType));
    // The whole numbers sit around what a double can hold: 18446744073709551615 is 2^64 - 1 and
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so both must
    // become text. 4294967296 is 2^32, too large for 32 bits but exact in a double, so it stays a
    // number.
    const QString insert = QStringLiteral("insert into %1 values (%2)").arg(edges);
    DbTest::Ddl(*cm.ZConn(), insert.arg("1, 1234.5, '2024-02-29 13:30:00.123456', "
                                        "-1.7976931348623157e308, 18446744073709551615"));
    DbTest::Ddl(*cm.ZConn(),
                insert.arg("2, 12345678901234567890.1234567890, '2024-02-29 13:30:00.000001', "
                           "0.30000000000000004, 9007199254740993"));
    DbTest::Ddl(*cm.ZConn(), insert.arg("3, 0.1, '1999-12-31 23:59:59.5', 1e-300, 4294967296"));

    // Only the file name differs between the two exports, so its extension decides the workbook
    // format.
    for (const char *file : {"edges.xlsx", "edges.xls"}) {
        SCOPED_TRACE(file);
        const QString path = dir.filePath(QString::fromLatin1(file));
        Run(QStringLiteral("select id, n, t, d, u from %1 order by id;\r\n"
                           "EXPORT EXCELFILE NONE '%2' Data;\r\n")
                .arg(edges, path));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
        READ_WORKBOOK_OR_SKIP(book, path);
        const TSheet &s = book.Sheet("Data");
        const auto number = [&](const char *cell, double value) {
            EXPECT_EQ(s.Cell(cell).Kind, "n") << cell;
            EXPECT_EQ(s.Cell(cell).Value.toDouble(), value) << cell;
        };
        const auto text = [&](const char *cell, const char *value) {
            EXPECT_EQ(s.Cell(cell).Kind, "s") << cell;
            EXPECT_EQ(s.Cell(cell).Value, QString::fromLatin1(value)) << cell;
        };
        // Captions are in row 1 when no start cell is given, so ids 1 to 3 are in rows 2 to 4.
        number("B2", 1234.5);
        // More digits than a double holds, so the cell is text and keeps all ten decimals of the
        // column's scale, the last zero included.
        text("B3", "12345678901234567890.1234567890");
        number("B4", 0.1);
        // The readers round a date to the millisecond.
        for (const auto &[cell, value] :
             {std::pair{"C2", "2024-02-29T13:30:00.123000"},
              std::pair{"C3", "2024-02-29T13:30:00"}, std::pair{"C4", "1999-12-31T23:59:59.500000"}}) {
            // The .123456 seconds come back as .123000, and .000001 rounds to nothing, so C3 has
            // no fraction at all; the half second of C4 is kept whole.
            EXPECT_EQ(s.Cell(cell).Kind, "d") << cell;
            EXPECT_EQ(s.Cell(cell).Value, QString::fromLatin1(value)) << cell;
        }
        number("D2", -1.7976931348623157e308);
        number("D3", 0.30000000000000004);
        number("D4", 1e-300);
        text("E2", "18446744073709551615");
        text("E3", "9007199254740993");
        number("E4", 4294967296.0);
    }
}

// Under every DateStyle a session may set, dates and time stamps go into both workbook formats
// as the dates the ISO style gives, not as the texts the grid shows.
TEST_P(TabSpreadsheetExportDb, DatesAreWorkbookDatesUnderEveryDateStyle)
{
    if (B().kind != Kind::Pg)
        GTEST_SKIP() << "only PostgreSQL writes dates in a style the session sets";
    // The styles order day and month differently: 2024-01-02 is shown as 02/01/2024 under SQL, DMY
    // and as 01/02/2024 under SQL, MDY. An export that read the shown text by one fixed order
    // would swap them or fall back to text.
    for (const char *style : {"SQL, DMY", "SQL, MDY", "German", "Postgres, DMY", "Postgres, MDY"}) {
        for (const char *file : {"styled.xlsx", "styled.xls"}) {
            SCOPED_TRACE(std::string(style) + " " + file);
            const QString path = dir.filePath(QString::fromLatin1(file));
            // The style is set in the same script as the query, so it holds while the rows are
            // fetched, and the last statement puts ISO back for the next round. The condition id >
            // 1 leaves out 1899-12-31, which no workbook date can hold.
            Run(QStringLiteral("set DateStyle = '%1';\r\nselect d, ts from %2 where id > 1 "
                               "order by id;\r\nEXPORT EXCELFILE NONE '%3' Data;\r\n"
                               "set DateStyle = 'ISO, YMD';\r\n")
                    .arg(QLatin1String(style), table, path));
            ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
            READ_WORKBOOK_OR_SKIP(book, path);
            const TSheet &s = book.Sheet("Data");
            for (const auto &[cell, value] : {std::pair{"A2", "1900-01-15T00:00:00"},
                                              std::pair{"A3", "2024-01-02T00:00:00"},
                                              std::pair{"B2", "2024-02-29T00:00:00"}}) {
                EXPECT_EQ(s.Cell(cell).Kind, "d") << cell;
                EXPECT_EQ(s.Cell(cell).Value, QString::fromLatin1(value)) << cell;
            }
            EXPECT_FALSE(s.Has("B3")); // a null time stamp
        }
    }
}

TEST_P(TabSpreadsheetExportDb, WorkbookOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    // The disk has to be mounted for the test, and where that is not possible the test is skipped
    // with the reason.
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    const QString path = disk.FilePath("old.xlsx");
    {
        // The old file is written while there is still room, and the inner block closes it, so its
        // bytes are on the disk before Fill() takes the rest.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old workbook");
    }
    ASSERT_TRUE(disk.Fill());
    Run(Select() + QStringLiteral(";\r\nEXPORT EXCELFILE NONE '%1' Data;\r\n").arg(path));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old bytes must be unchanged, which an export that emptied the target before the new
    // workbook was complete would fail.
    EXPECT_EQ(old.readAll(), "old workbook");
    // The system's reason, in the language the process runs in.
    EXPECT_TRUE(Log().contains(QString::fromLocal8Bit(strerror(ENOSPC)))) << Log().toStdString();
}

TEST_P(TabSpreadsheetExportDb, QuickExportsAskForAWorkbookFileOrExplainLiveExcel)
{
    // The script has no export command; it only fills the grid, and the quick export takes its
    // rows from there.
    Run(Select() + QStringLiteral(";\r\n"));
    const QString path = dir.filePath("quick.xlsx");
    // The answer is laid ready before the export starts, because ExportQuick asks for the file
    // name while it runs.
    dialogs.AnswerFile(path);
    tab->ExportQuick(efDirectExcel);
    // Ends the test if no dialog was opened, as the next lines read the first one.
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(dialogs.FileDialogs().at(0).defaultExtension, "xlsx");
    EXPECT_FALSE(dialogs.FileDialogs().at(0).useEncoding);
    READ_WORKBOOK_OR_SKIP(book, path);
    // Captions in row 1 and three rows of data make four rows, and B2 is the code of the first
    // row.
    EXPECT_EQ(book.Sheet("Sheet1").Cell("B2").Value, "007");
    EXPECT_EQ(book.Sheet("Sheet1").Rows, 4);

    // Live Excel asks for nothing and says why it cannot run.
    try {
        tab->ExportQuick(efExcel);
        ADD_FAILURE() << "live Excel ran";
    } catch (const Exception &e) { // EExportError (its header clashes with the logins')
        EXPECT_TRUE(e.Message().contains("Use \"Export results to an Excel File\" instead."));
    }
    // Still the one dialog of the workbook export: live Excel failed before asking for a file.
    EXPECT_EQ(dialogs.FileDialogs().size(), 1);
}

// Each test runs once per server and carries the server's name in its own.
INSTANTIATE_TEST_SUITE_P(Servers, TabSpreadsheetExportDb,
                         testing::Values(TestSupport::kTestBackends[0],
                                         TestSupport::kTestBackends[1]),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
