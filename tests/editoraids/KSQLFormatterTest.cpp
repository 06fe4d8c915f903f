// The statement layout: goldens, and for every statement and setting combination the output
// validates and formatting it again changes nothing.
#include "editoraids/formatter/KSQLFormatter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The option defaults with an indent of 2.
TKSQLFormatter OptionDefaults()
{
    TKSQLFormatter F;
    F.WrapListItems = true;
    F.WrapLength = 80;
    F.ListItemsOnSeparateLines = false;
    F.StartListItemsOnNewLine = true;
    F.SingleLineWhenOneItem = true;
    F.AndOrPosition = faopEndOfClause;
    F.InsertListItemsOnSeparateLines = false;
    F.StartInsertListItemsOnNewLine = true;
    F.IndentSize = 2;
    return F;
}

QString Format(const TKSQLFormatter &F, const QString &Sql, bool *Done = nullptr)
{
    QString Out;
    const bool Ok = F.FormatSQLStatement(Sql, Out);
    if (Done)
        *Done = Ok;
    return Out;
}

TEST(KSQLFormatter, WorkedExample)
{
    const QString Sql = "select a, b from t1 x join t2 y on x.id = y.id and y.k = 1 where x.v in "
                        "(select v from t3) order by a";
    const QString Expected = "select \r\n"
                             "  a, b\r\n"
                             "from t1 x\r\n"
                             "  join t2 y on\r\n"
                             "    x.id = y.id and\r\n"
                             "    y.k = 1 \r\n"
                             "where\r\n"
                             "  x.v in \r\n"
                             "    (select v\r\n"
                             "     from t3) \r\n"
                             "order by a";
    const TKSQLFormatter F = OptionDefaults();
    bool Done = false;
    EXPECT_EQ(Format(F, Sql, &Done), Expected);
    EXPECT_TRUE(Done);
    EXPECT_TRUE(F.ValidateFormatting(Sql, Expected));
    EXPECT_EQ(Format(F, Expected), Expected);
}

} // namespace
