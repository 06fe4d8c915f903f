// The tab's Reformat SQL command (Ctrl+Shift+F) on a tab logged in to a server: the layout
// follows the login's dialect, and what it leaves in the editor the server reads as the
// statement the user wrote.
#include "support/TabServerTest.h"

#include "platform/db/DbQuery.h"

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

class TabReformatServer : public TTabServerTest
{
protected:
    TabReformatServer() : TTabServerTest("tvm_fmt") {}

    // The statement as the command leaves it in the editor.
    QString Reformat(const QString &statement)
    {
        tab->Editor().SetText(statement);
        tab->ReformatSQL();
        return tab->Editor().Text();
    }
    // The first row of a query's answer, its values joined by "|", and its column count.
    QString FirstRow(const QString &sql, int *columns = nullptr)
    {
        TDbQuery q(&Conn());
        q.SetSQL(sql);
        q.Open();
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i)
            values << q.Fields(i)->AsString();
        if (columns)
            *columns = q.FieldCount();
        return values.join(QLatin1Char('|'));
    }
};

TEST_P(TabReformatServer, MariaDbHashCommentsAndBacktickNamesKeepTheirMeaning)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "MariaDB's forms";
    const QString table = DbTest::UniqueName("tvm_fmt");
    drops << DbTest::DropTable(B().kind, table);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id int primary key, a int, b int, "
                                       "`order  id` int)")
                            .arg(table));
    Conn().ExecuteDirect(QStringLiteral("insert into %1 values (1, 0, 0, 7)").arg(table));

    // The assignment after the comment's line break stays outside the comment.
    const QString update =
        QStringLiteral("update %1 set a = 1 # reset a\r\n, b = 2 where id = 1").arg(table);
    const QString updateLaidOut = Reformat(update);
    EXPECT_NE(updateLaidOut, update) << "laid out";
    Conn().ExecuteDirect(updateLaidOut);
    EXPECT_EQ(FirstRow(QStringLiteral("select a, b from %1").arg(table)), "1|2")
        << updateLaidOut.toStdString();

    // The column after the comment stays, and the blanks inside backticks too.
    const QString select =
        QStringLiteral("select a # first\r\n, b, `order  id` from %1 where id = 1").arg(table);
    const QString selectLaidOut = Reformat(select);
    EXPECT_NE(selectLaidOut, select) << "laid out";
    int columns = 0;
    EXPECT_EQ(FirstRow(selectLaidOut, &columns), "1|2|7") << selectLaidOut.toStdString();
    EXPECT_EQ(columns, 3);
}

TEST_P(TabReformatServer, StringConstantContinuedOnTheNextLineStaysOneConstant)
{
    if (B().kind != Kind::Pg)
        GTEST_SKIP() << "PostgreSQL's continued string constants";
    const QString select = QStringLiteral("select 'abc'\r\n   'def' as s, 1 as n where 1 = 1");
    const QString laidOut = Reformat(select);
    EXPECT_NE(laidOut, select) << "laid out";
    EXPECT_EQ(FirstRow(laidOut), "abcdef|1") << laidOut.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, TabReformatServer,
                         testing::Values(TestSupport::kTestBackends[0],
                                         TestSupport::kTestBackends[1]),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
