// Workbook exports of a query tab's results from PostgreSQL and MariaDB: EXPORT EXCELFILE and
// the quick export, read back with openpyxl (dates, nulls, leading zeros, long text).
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/TabServerTest.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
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
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;
using WorkbookReadBack::TSheet;

class TabSpreadsheetExportDb : public TTabServerTest
{
protected:
    TabSpreadsheetExportDb() : TTabServerTest("tvm_xl") {}

    void SetUp() override
    {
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
        const QString insert = QStringLiteral("insert into %1 values (%2)").arg(table);
        DbTest::Ddl(*cm.ZConn(), insert.arg("1, '007', '1899-12-31', '2024-02-29 13:30:00', "
                                            "'line1\r\nline2', 1.5"));
        DbTest::Ddl(*cm.ZConn(),
                    insert.arg("2, null, '1900-01-15', '2024-02-29 00:00:00', null, null"));
        DbTest::Ddl(*cm.ZConn(),
                    insert.arg("3, '0042', '2024-01-02', null, repeat('ab', 10000), -2"));
    }
    QString Select() const
    {
        return QStringLiteral("select id, code, d, ts, note, amount from %1 order by id")
            .arg(table);
    }

    QString table;
};

TEST_P(TabSpreadsheetExportDb, ExportExcelFileWritesValuesDatesNullsAndTheQuery)
{
    const QString path = dir.filePath("rows.xlsx");
    Run(Select() +
        QStringLiteral(";\r\nEXPORT EXCELFILE NONE '%1' Data C5 SQLABOVEDATA;\r\n").arg(path));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
    READ_WORKBOOK_OR_SKIP(book, path);
    EXPECT_EQ(book.Sheets, QStringList{"Data"});
    const TSheet &s = book.Sheet("Data");

    // The query behind the result above the data, one empty row, then captions in row 7.
    EXPECT_EQ(s.Cell("C5").Value, Select());
    EXPECT_FALSE(s.Has("C6"));
    EXPECT_EQ(s.Cell("D7").Value.toString().toLower(), "code");
    EXPECT_EQ(s.Cell("C8").Value.toDouble(), 1);
    EXPECT_EQ(s.Cell("C8").Kind, "n");
    EXPECT_EQ(s.Cell("D8").Value, "007");
    EXPECT_EQ(s.Cell("D8").Format, "@");
    EXPECT_EQ(s.Cell("D10").Value, "0042");
    // A null text stays an empty cell of the text column.
    EXPECT_TRUE(s.Cell("D9").Value.isNull());
    EXPECT_EQ(s.Cell("D9").Format, "@");

    TSpreadCellReader formats(tab->GridManager);
    // 1899-12-31 is no workbook date: the text the grid shows.
    EXPECT_EQ(s.Cell("E8").Value, tab->GridManager.GetCellText(3, 1));
    EXPECT_EQ(s.Cell("E8").Kind, "s");
    EXPECT_EQ(s.Cell("E9").Value, "1900-01-15T00:00:00");
    EXPECT_EQ(s.Cell("E9").Format, formats.DateFormat());
    EXPECT_EQ(s.Cell("F8").Value, "2024-02-29T13:30:00");
    EXPECT_EQ(s.Cell("F8").Format, formats.DateTimeFormat());
    EXPECT_EQ(s.Cell("F9").Value, "2024-02-29T00:00:00");
    EXPECT_EQ(s.Cell("F9").Format, formats.DateFormat());
    EXPECT_FALSE(s.Has("F10")); // a null date

    EXPECT_EQ(s.Cell("G8").Value, "line1\nline2");
    EXPECT_EQ(s.Cell("G10").Value, QString(QStringLiteral("ab")).repeated(10000));
    EXPECT_EQ(s.Cell("H8").Value.toDouble(), 1.5);
    EXPECT_EQ(s.Cell("H10").Value.toDouble(), -2);
    EXPECT_FALSE(s.Has("H9"));
    EXPECT_EQ(s.Rows, 10);
}

TEST_P(TabSpreadsheetExportDb, QuickExportsAskForAWorkbookFileOrExplainLiveExcel)
{
    Run(Select() + QStringLiteral(";\r\n"));
    const QString path = dir.filePath("quick.xlsx");
    dialogs.AnswerFile(path);
    tab->ExportQuick(efDirectExcel);
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(dialogs.FileDialogs().at(0).defaultExtension, "xlsx");
    EXPECT_FALSE(dialogs.FileDialogs().at(0).useEncoding);
    READ_WORKBOOK_OR_SKIP(book, path);
    EXPECT_EQ(book.Sheet("Sheet1").Cell("B2").Value, "007");
    EXPECT_EQ(book.Sheet("Sheet1").Rows, 4);

    // Live Excel asks for nothing and says why it cannot run.
    try {
        tab->ExportQuick(efExcel);
        ADD_FAILURE() << "live Excel ran";
    } catch (const Exception &e) { // EExportError (its header clashes with the logins')
        EXPECT_TRUE(e.Message().contains("Use \"Export results to an Excel File\" instead."));
    }
    EXPECT_EQ(dialogs.FileDialogs().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, TabSpreadsheetExportDb,
                         testing::Values(TestSupport::kTestBackends[0],
                                         TestSupport::kTestBackends[1]),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
