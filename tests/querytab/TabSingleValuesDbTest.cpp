// Single-precision values in a query tab's grid on each server: the cells and a copy of them
// show the single's own digits as psql shows a real (0.1, not 0.100000001490116; the largest
// single 3.4028235E+38), for a query and a procedure's
// rows; on MariaDB a query over the binary protocol that fails while its rows are read puts the
// server's own words in the tab's log.
#include "querytab/tabform/TabForm.h"
#include "support/TabServerTest.h"

#include "platform/db/DbConnection.h"
#include "resultgrid/grid/DataGrid.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

class TabSingleValues : public TTabServerTest
{
protected:
    TabSingleValues() : TTabServerTest("tvm_sgl") {}

    void SetUp() override
    {
        TTabServerTest::SetUp();
        if (Stopped())
            return;
        table = DbTest::UniqueName("tvm_sglv");
        drops << DbTest::DropTable(B().kind, table);
        // Firebird refuses metadata changes that meet another test's; Ddl tries again.
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, f %2)")
                                .arg(table, B().kind == Kind::Pg ? "real" : "float"));
        const char *const values[] = {"0.1", "19.99", "16777217", "3.4028234e38", "-1234.567"};
        for (int i = 0; i < 5; ++i)
            Conn().ExecuteDirect(
                QStringLiteral("insert into %1 values (%2, %3)").arg(table).arg(i + 1).arg(values[i]));
    }
    // The texts the grid must show, in the locale's convention.
    static QStringList Shown()
    {
        QStringList shown;
        for (const char *s : {"0.1", "19.99", "1.6777216E+07", "3.4028235E+38", "-1234.567"}) {
            QString t = QString::fromLatin1(s);
            t.replace(u'.', QLocale().decimalPoint());
            shown << t;
        }
        return shown;
    }
    // Column 2 of the grid: each cell's text, then a copy of the column.
    void ExpectColumn(const char *what)
    {
        SCOPED_TRACE(what);
        TDataGrid &g = tab->ResultsGrid();
        ASSERT_EQ(g.DataRowCount(), 5) << Log().toStdString();
        QStringList cells;
        for (int row = 1; row <= 5; ++row)
            cells << g.GetCellText(2, row, false);
        const QStringList shown = Shown();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cells[i].toUpper().toStdString(), shown[i].toStdString());
        g.SelectAll();
        const QStringList copied = g.CopyToString(coData).split(QStringLiteral("\r\n"));
        ASSERT_GE(copied.size(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(copied[i].section(u'\t', 1, 1).toStdString(), cells[i].toStdString());
    }

    QString table;
};

TEST_P(TabSingleValues, GridAndCopyShowTheSinglesDigits)
{
    if (Stopped())
        return;
    Run(QStringLiteral("select id, f from %1 order by id;").arg(table));
    ExpectColumn("query");
    if (B().kind == Kind::Pg)
        return; // a function's rows are a query's
    const QString rows = table + QStringLiteral("_rows");
    DbTest::Ddl(
        Conn(),
        B().kind == Kind::Mysql
            ? QStringLiteral("create procedure %1() select id, f from %2 order by id").arg(rows, table)
            : QStringLiteral("create procedure %1 returns (id integer, f float) as begin for "
                             "select id, f from %2 order by id into :id, :f do suspend; end")
                  .arg(rows, table));
    drops.prepend(QStringLiteral("drop procedure %1").arg(rows));
    Run(QStringLiteral("CALLR %1;").arg(rows));
    ExpectColumn("procedure");
}

TEST_P(TabSingleValues, AnErrorAmongTheRowsShowsTheServersWords)
{
    if (Stopped())
        return;
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "the binary protocol is read for MariaDB's FLOAT results only";
    Run(QStringLiteral("select f, (select id from %1) as s from %1;").arg(table));
    EXPECT_TRUE(Log().contains(QLatin1String("Subquery returns more than 1 row"))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QLatin1String("Unknown MariaDB error"))) << Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, TabSingleValues,
                         testing::Values(TestSupport::kTestBackends[0],
                                         TestSupport::kTestBackends[1],
                                         TestSupport::kTestBackends[2]),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
