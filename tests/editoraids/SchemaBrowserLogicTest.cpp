// The schema browser's widget-free rules: object lists from metadata rows, the system filter,
// captions and tips, database details, the detail order, bind names, generated statements and
// paste separators.
#include "editoraids/schemabrowser/DetailRowOrder.h"
#include "editoraids/schemabrowser/SchemaCaptions.h"
#include "editoraids/schemabrowser/SchemaObjectLists.h"
#include "editoraids/schemabrowser/SchemaSqlSamples.h"

#include "platform/db/DbDataSet.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSqlLexRules.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SchemaObjectLists;

namespace {

// A table list as the driver gives it.
std::shared_ptr<TDbDataSet> TableRows(const QList<QStringList> &rows)
{
    auto ds = std::make_shared<TDbDataSet>();
    QVector<TDbColumnDesc> cols;
    // The order of these names must match the order of the values in AppendRecord below.
    for (const char *n : {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}) {
        TDbColumnDesc d;
        d.Name = QString::fromLatin1(n);
        d.DataType = ftString;
        cols << d;
    }
    ds->SetupColumns(cols);
    // A row is schema, name, type and, if wanted, a remark. The first three must be there, while
    // value(3) gives an empty text when the remark is left out.
    for (const QStringList &r : rows)
        ds->AppendRecord({QString(), r[0], r[1], r[2], r.value(3)});
    return ds;
}

TIdentCaseRules LowerStoring()
{
    TIdentCaseRules r;
    // With this rule a name in lower case needs no quotes, while one with a capital does.
    r.StoresLower = true;
    return r;
}

QStringList Raw(const TDisplayList &l)
{
    QStringList out;
    for (const TSchemaObject *o : l)
        out << o->ObjNameRaw;
    return out;
}

TEST(SchemaObjectListsTest, TablesSkipSequencesRenameBaseTableQuoteAndSortIgnoringAsciiCase)
{
    // Seven rows go in and five objects come out: both sequences are dropped, whichever case their
    // type is written in.
    auto ds = TableRows({{"public", "zeta", "BASE TABLE", "last"},
                         {"public", "seq1", "SEQUENCE"},
                         {"public", "Mixed", "VIEW"},
                         {"public", "alpha", "TABLE"},
                         {"public", "my tab", "BASE TABLE"},
                         {"public", "s2", "sequence"},
                         {"public", "Beta", "SYSTEM TABLE"}});
    const TObjectList list = BuildTableObjects(*ds, LowerStoring());
    QStringList names, quoted, types;
    for (const auto &o : list)
        names << o->ObjNameRaw, quoted << o->ObjName, types << o->ObjType;
    // A case-sensitive sort would put "Beta" and "Mixed" before "alpha". "Mixed" comes before "my
    // tab" because i sorts before y.
    EXPECT_EQ(names, QStringList({"alpha", "Beta", "Mixed", "my tab", "zeta"}));
    // A capital letter or a blank calls for quotes; "alpha" and "zeta" go without.
    EXPECT_EQ(quoted, QStringList({"alpha", "\"Beta\"", "\"Mixed\"", "\"my tab\"", "zeta"}));
    EXPECT_EQ(types, QStringList({"TABLE", "SYSTEM TABLE", "VIEW", "TABLE", "TABLE"}));
    // The remark belongs to "zeta", the first row given and the last one sorted, so it must move
    // along with its object.
    EXPECT_EQ(list.back()->Comment, "last");
}

TEST(SchemaObjectListsTest, StoppedBuildEndsEarly)
{
    QList<QStringList> rows;
    for (int i = 0; i < 2000; ++i)
        rows << QStringList{"s", QStringLiteral("t%1").arg(i), "TABLE"};
    auto ds = TableRows(rows);
    // A callback that returns true stops the build. Only "fewer than 2000" is required, which
    // leaves open how many rows pass between two calls of it.
    EXPECT_LT(BuildTableObjects(*ds, {}, [] { return true; }).size(), 2000u);
    EXPECT_EQ(BuildTableObjects(*ds, {}, [] { return false; }).size(), 2000u);
}

TEST(SchemaObjectListsTest, SystemFilter)
{
    struct Case
    {
        QList<QStringList> rows;
        bool showSys;
        QStringList shown;
    };
    const Case cases[] = {
        {{{"s", "a", "TABLE"},
          {"s", "b", "SYSTEM TABLE"},
          {"s", "c", "SYSTEM VIEW"},
          {"s", "d", "VIEW"}},
         false,
         {"a", "d"}},
        {{{"s", "a", "TABLE"}, {"s", "b", "SYSTEM TABLE"}}, true, {"a", "b"}},
        // A schema of system objects only is shown whole.
        {{{"s", "b", "SYSTEM TABLE"}, {"s", "c", "SYSTEM VIEW"}}, false, {"b", "c"}},
        // The test is case-sensitive.
        {{{"s", "a", "system table"}}, false, {"a"}},
        {{}, false, {}},
    };
    for (const Case &c : cases) {
        auto ds = TableRows(c.rows);
        // Kept in a variable so that the objects are still alive while Raw walks the filtered list
        // by pointer.
        const TObjectList list = BuildTableObjects(*ds, {});
        EXPECT_EQ(Raw(FilterSystemObjects(list, c.showSys)), c.shown) << c.rows.size();
    }
}

TEST(SchemaCaptionsTest, CaptionsPerUseSchemaAndCaseMode)
{
    TSchemaObject obj;
    obj.Schema = QStringLiteral("Sales");
    obj.ObjNameRaw = QStringLiteral("orders");
    TSchemaObject odd;
    odd.Schema = QStringLiteral("hr");
    odd.ObjNameRaw = QStringLiteral("Emp Data");
    TSchemaObject noSchema;
    noSchema.ObjNameRaw = QStringLiteral("t1");
    struct Case
    {
        const TSchemaObject *obj;
        TKvMetaType kind;
        bool useSchema;
        TCaseChange change;
        QString caption;
    };
    // The case change touches only the parts that need no quotes. With ccUpper, "Sales" keeps its
    // case inside quotes while orders turns into ORDERS; hr turns into HR while "Emp Data" stays.
    // Each part is judged alone, and an object without a schema gets no leading dot.
    const Case cases[] = {
        {&obj, zolTables, false, ccUnchanged, "orders"},
        {&obj, zolTables, true, ccUnchanged, "\"Sales\".orders"},
        {&obj, zolTables, true, ccUpper, "\"Sales\".ORDERS"},
        {&obj, zolSProcs, true, ccLower, "\"Sales\".orders"},
        {&odd, zolTables, true, ccUpper, "HR.\"Emp Data\""},
        {&noSchema, zolTables, true, ccUpper, "T1"},
        // Details, catalogs and schemas show the raw name.
        {&obj, zolDatabaseInfo, true, ccUpper, "orders"},
        {&odd, zolSchemas, true, ccUpper, "Emp Data"},
    };
    for (const Case &c : cases) {
        SchemaCaptions::TCaptionRules rules;
        rules.UseSchema = c.useSchema;
        rules.CaseChange = c.change;
        rules.Ident = LowerStoring();
        EXPECT_EQ(SchemaCaptions::ObjectCaption(c.kind, *c.obj, rules), c.caption)
            << c.caption.toStdString();
    }
    // The type is shown in lower case, and the caption passed in follows it unchanged.
    obj.ObjType = QStringLiteral("BASE VIEW");
    EXPECT_EQ(SchemaCaptions::ObjectSubItems(zolTables, obj, "o"), QStringList({"base view", "o"}));
}

TEST(SchemaCaptionsTest, CommentTipCutAt500)
{
    EXPECT_EQ(SchemaCaptions::CommentTip(QString()), QString());
    EXPECT_EQ(SchemaCaptions::CommentTip("x"), "Comment: x");
    // Exactly 500 characters is the longest comment shown whole.
    const QString five(500, QLatin1Char('a'));
    EXPECT_EQ(SchemaCaptions::CommentTip(five), "Comment: " + five);
    // 490 + 11 = 501, one over the limit. The letters change just where the cut must fall, so a
    // single "c" in the tip would show that too much was kept.
    const QString longer = QString(490, QLatin1Char('b')) + QString(11, QLatin1Char('c'));
    EXPECT_EQ(SchemaCaptions::CommentTip(longer),
              "Comment: " + QString(490, QLatin1Char('b')) + "...");
}

TEST(SchemaObjectListsTest, DatabaseDetails)
{
    // Flattens each detail to "name=value": the raw name holds the label and ObjName holds the
    // value.
    const auto props = [](const TObjectList &l) {
        QStringList out;
        for (const auto &o : l)
            out << o->ObjNameRaw + "=" + o->ObjName;
        return out;
    };
    TDbDatabaseInfo info;
    // The word "unknown" counts as no product name, so the second argument is shown instead.
    info.ProductName = QStringLiteral("unknown");
    info.ProductVersion = QStringLiteral("16.1");
    info.DriverName = QStringLiteral("libpq");
    info.DriverVersion = QStringLiteral("15");
    // Both flags are set at once to show that each adds its own "Schema Info Case" row; labels may
    // therefore repeat in the list.
    info.StoresLowerCaseIdentifiers = true;
    info.StoresMixedCaseIdentifiers = true;
    EXPECT_EQ(props(DatabaseDetails(info, "POSTGRESQL")),
              QStringList({"DbProduct=POSTGRESQL", "DbVersion=16.1", "ServerVersion=16.1",
                           "Client Version=libpq 15", "Server Version=16.1",
                           "Identifier Case=Insensitive", "Schema Info Case=Lower",
                           "Schema Info Case=Mixed"}));
    // A real product name wins over the second argument.
    info.ProductName = QStringLiteral("PostgreSQL");
    info.SupportsMixedCaseIdentifiers = true;
    // With neither flag set the "Schema Info Case" row is left out, not shown empty.
    info.StoresLowerCaseIdentifiers = info.StoresMixedCaseIdentifiers = false;
    const QStringList p = props(DatabaseDetails(info, "POSTGRESQL"));
    EXPECT_EQ(p.first(), "DbProduct=PostgreSQL");
    EXPECT_TRUE(p.contains("Identifier Case=Sensitive"));
    EXPECT_FALSE(p.join(',').contains("Schema Info Case"));
    // An empty name is handled like "unknown".
    info.ProductName.clear();
    EXPECT_EQ(props(DatabaseDetails(info, "FIREBIRD")).first(), "DbProduct=FIREBIRD");
}

TEST(DetailRowOrderTest, NumbersAndTextsAreAStrictWeakOrder)
{
    // The order made with 0 compares numbers, so "2" comes before "10"; the one made with 1
    // compares texts without regard to case.
    const TDetailRowOrder byNumber(0), byText(1);
    EXPECT_TRUE(byNumber.Less("2", "10"));
    EXPECT_FALSE(byNumber.Less("10", "2"));
    EXPECT_FALSE(byNumber.Less("3", "3")); // equal rows are equal, both ways
    EXPECT_TRUE(byText.Less("abc", "ABD"));
    EXPECT_FALSE(byText.Less("ABC", "abc"));
    EXPECT_FALSE(byText.Less("abc", "ABC"));
    // An empty text sorts after every other, so "z" is less than it. Two empty ones must still be
    // equal, or the order would contradict itself.
    EXPECT_TRUE(byText.Less("z", ""));
    EXPECT_FALSE(byText.Less("", "a"));
    EXPECT_FALSE(byText.Less("", ""));

    // Sorting many equal keys keeps the rows' order and never runs past the ends.
    QStringList rows;
    // The keys repeat as 0, 1, 2, which gives 67, 67 and 66 equal rows.
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("%1").arg(i % 3);
    // Row numbers are sorted instead of the rows, so the starting place of each equal key can
    // still be read afterwards.
    QList<int> idx;
    for (int i = 0; i < rows.size(); ++i)
        idx << i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](int a, int b) { return byNumber.Less(rows[a], rows[b]); });
    for (int i = 1; i < idx.size(); ++i) {
        ASSERT_LE(rows[idx[i - 1]].toInt(), rows[idx[i]].toInt());
        // Equal neighbours must keep rising row numbers. If Less said true both ways for equal
        // keys, stable_sort could not promise this.
        if (rows[idx[i - 1]] == rows[idx[i]]) {
            ASSERT_LT(idx[i - 1], idx[i]);
        }
    }
}

TEST(SchemaSqlSamplesTest, BindNames)
{
    // Only ASCII letters, digits and the underscore are kept; quotes, blanks, "#", "$" and
    // accented letters drop out.
    EXPECT_EQ(SchemaSqlSamples::MakeBindName("\"Emp Name\""), "EmpName");
    EXPECT_EQ(SchemaSqlSamples::MakeBindName("a#$_9z"), "a_9z");
    EXPECT_EQ(SchemaSqlSamples::MakeBindName(QString::fromUtf8("Größe")), "Gre");
    // Nothing usable may be left of a name. BindNames below then takes "col" and the column's
    // place counted from 1, here col4. It also tells repeats apart without regard to case, so "AB"
    // after "ab" becomes AB_3.
    EXPECT_EQ(SchemaSqlSamples::MakeBindName("\"äö\""), "");
    // Empty and repeated bind names would give broken SQL.
    EXPECT_EQ(
        SchemaSqlSamples::BindNames({"\"a b\"", "ab", "\"AB\"", QString::fromUtf8("\"äö\""), "id"}),
        QStringList({"ab", "ab_2", "AB_3", "col4", "id"}));
}

// Every bind of a sample insert is read back as the bind it was written as, under each
// server's rules: a "#" (a comment on MariaDB) or "$" kept from a column's name cut it short.
TEST(SchemaSqlSamplesTest, SampleBindsAreReadBackWhole)
{
    // The binds to be read back are ab, cd, id and col4, the last because nothing of "#" is left.
    const QStringList columns = {"`a#b`", "\"c$d\"", "id", "`#`"};
    const QString sql = SchemaSqlSamples::SampleInsert("t", columns);
    for (const char *protocol : {"postgresql", "mysql", "firebird", "odbc_w"}) {
        QStringList names;
        // The parser collects the bind names in names; the rewritten statement it returns is not
        // needed. The literal rules change with the protocol, as they decide what is a comment or
        // a quoted text.
        TDbQuery::ParseParams(sql, &names, [](int) { return QStringLiteral("?"); },
                              TSqlLiteralRules::ForProtocol(QLatin1String(protocol)));
        EXPECT_EQ(names, SchemaSqlSamples::BindNames(columns)) << protocol << sql.toStdString();
    }
}

TEST(SchemaSqlSamplesTest, WorkedExampleAndAliases)
{
    using namespace SchemaSqlSamples;
    const QStringList cols = {"id", "name"};
    // The samples break lines with CR LF, and the comma stands at the end of each line but the
    // last.
    EXPECT_EQ(SampleInsert("emp", cols),
              "insert into emp\r\n  (id, name)\r\nvalues\r\n  (:id, :name);");
    EXPECT_EQ(SampleUpdate("emp", cols),
              "update emp set \r\n  id = :id,\r\n  name = :name\r\nwhere ...;");
    // With an empty alias the table name is followed directly by the semicolon, with no blank left
    // over.
    EXPECT_EQ(SampleSelect("emp", cols, ""), "select\r\n  id,\r\n  name\r\nfrom emp;");

    const QStringList aliased = {"e.id", "e.name"};
    // The alias is added only after the table. The columns must arrive with their "e." already in
    // place, since SampleSelect does not add it.
    EXPECT_EQ(SampleSelect("emp", aliased, "e"), "select\r\n  e.id,\r\n  e.name\r\nfrom emp e;");
    // The prefix is removed when the flag is on and an alias is given: "e.id" becomes "id".
    EXPECT_EQ(NamesWithoutAlias(aliased, true, "e"), cols);
    EXPECT_EQ(NamesWithoutAlias(cols, false, "e"), cols); // typed but "Use Alias" off
    EXPECT_EQ(NamesWithoutAlias(cols, true, ""), cols);
    EXPECT_EQ(FormattedColumnList(cols), "  id,\r\n  name");
    // The column list keeps the quoted name, while the bind made from it loses both quotes and
    // blank.
    EXPECT_EQ(SampleInsert("t", {"\"A B\""}), "insert into t\r\n  (\"A B\")\r\nvalues\r\n  (:AB);");
}

TEST(SchemaSqlSamplesTest, PasteSeparators)
{
    using namespace SchemaSqlSamples;
    struct Case
    {
        bool smart, fromList, atStart, selection;
        QChar before;
        QString text, separator;
    };
    // A default QChar is U+0000 and stands for no character before the caret.
    const QChar nul;
    // Smart mode gives ", " only for a list item, away from the start, with no selection, and not
    // after a blank, "(", "." or "|": "b" after "a" reads "a, b". Otherwise it adds nothing. Plain
    // mode gives one blank whatever the source, but nothing at the start, after a blank or comma,
    // or before text that opens with a line break.
    const Case cases[] = {
        {true, true, false, false, 'a', "b", ", "},
        {true, true, false, false, ' ', "b", ""},
        {true, true, false, false, '(', "b", ""},
        {true, true, false, false, '.', "b", ""},
        {true, true, false, false, '|', "b", ""},
        {true, true, false, false, nul, "b", ", "}, // an empty line
        {true, true, true, false, nul, "b", ""},
        {true, true, false, true, 'a', "b", ""},
        {true, false, false, false, 'a', "b", ""}, // from a menu item
        {false, true, false, false, 'a', "b", " "},
        {false, false, false, false, 'a', "b", " "},
        {false, true, false, false, ',', "b", ""},
        {false, true, false, false, ' ', "b", ""},
        {false, true, false, false, 'a', "\r\nb", ""},
        {false, true, true, false, nul, "b", ""},
    };
    for (const Case &c : cases) {
        // Made anew for each case, so no setting carries over from the one before.
        TPasteContext at;
        at.SmartFormat = c.smart;
        at.FromList = c.fromList;
        at.CaretAtStart = c.atStart;
        at.HasSelection = c.selection;
        at.Before = c.before;
        EXPECT_EQ(PasteSeparator(at, c.text), c.separator)
            << c.smart << c.fromList << c.atStart << c.selection << QString(c.before).toStdString();
    }
}

} // namespace
