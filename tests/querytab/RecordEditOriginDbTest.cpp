// Which table row a record edit reaches, on each test server and SQLite through ODBC: results
// whose rows the server cannot trace to one table row (UNION, views, WITH queries with and
// without column lists, aliases, tables without a key) are refused with the reason, and the
// others change exactly the edited cell of the edited row, also where a table of the same name
// stands in another schema (an attached SQLite database, a TEMP table), and a key is compared
// as its unique index compares. Every table is read by
// the server's own client before and after, and compared in hex.
#include "querytab/tabform/TabStatusBar.h"
#include "support/TabServerTest.h"

#include "../support/ServerClient.h"

#include "platform/db/DbQuery.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridbase/InplaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// A table's rows as the test expects them: id -> the rest of the row, joined by "|".
using TExpectedRows = QMap<int, QString>;

class RecordEditOriginDb : public TTabServerTest
{
protected:
    RecordEditOriginDb() : TTabServerTest("tvm_reo") {}

    void SetUp() override
    {
        TTabServerTest::SetUp();
        if (Stopped())
            return;
        kind = B().kind;
        for (const char *name : {"other", "base", "nk", "nokey"})
            t[name] = DbTest::UniqueName("tvm_reo");
        for (const char *name : {"vals", "vals2"})
            t[name] = DbTest::UniqueName("tvm_rov");
        for (const char *view : {"vals", "vals2"})
            drops << QStringLiteral("DROP VIEW ") + t[view];
        for (const char *table : {"other", "base", "nk", "nokey"})
            drops << DbTest::DropTable(kind, t[table]);
        const QString text = QStringLiteral("varchar(20)");
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, "
                                           "v %2)")
                                .arg(t["other"], text));
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, "
                                           "w integer, v %2)")
                                .arg(t["base"], text));
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (u integer unique, v %2)")
                                .arg(t["nk"], text));
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (a integer, b %2)")
                                .arg(t["nokey"], text));
        DbTest::Ddl(Conn(), QStringLiteral("create view %1 as select w as id, v from %2")
                                .arg(t["vals"], t["base"]));
        DbTest::Ddl(Conn(), QStringLiteral("create view %1 (id, v) as select w, v from %2")
                                .arg(t["vals2"], t["base"]));
        if (kind == Kind::OdbcSqlite) {
            // A database attached beside main with a table of base's name, and a TEMP table
            // of other's name, both only in the program's session.
            attached = dir.filePath(QStringLiteral("lite2.db"));
            TestSupport::ClientRows(kind,
                                    QStringLiteral("create table %1 (id integer not null "
                                                   "primary key, w integer, v varchar(20))")
                                        .arg(t["base"]),
                                    attached);
            DbTest::Ddl(Conn(), QStringLiteral("attach database '%1' as o").arg(attached));
            DbTest::Ddl(Conn(), QStringLiteral("create temp table %1 (id integer not null "
                                               "primary key, v varchar(20))")
                                    .arg(t["other"]));
        }
        QApplication::setActiveWindow(tab.get());
    }

    // The fixture's rows, written afresh before each case.
    void Fill()
    {
        // (SQLite's TEMP table hides main's table of the same name from an unqualified one)
        const QString main = kind == Kind::OdbcSqlite ? QStringLiteral("main.") : QString();
        QStringList sql{
            QStringLiteral("delete from %1").arg(main + t["other"]),
            QStringLiteral("delete from %1").arg(t["base"]),
            QStringLiteral("delete from %1").arg(t["nk"]),
            QStringLiteral("delete from %1").arg(t["nokey"]),
            QStringLiteral("insert into %1 (id, v) values (1, 'o1')").arg(main + t["other"]),
            QStringLiteral("insert into %1 (id, v) values (2, 'o2')").arg(main + t["other"]),
            QStringLiteral("insert into %1 (id, v) values (3, 'o3')").arg(main + t["other"]),
            QStringLiteral("insert into %1 (id, w, v) values (1, 3, 'one')").arg(t["base"]),
            QStringLiteral("insert into %1 (id, w, v) values (2, 1, 'two')").arg(t["base"]),
            QStringLiteral("insert into %1 (id, w, v) values (3, 2, 'three')").arg(t["base"]),
            QStringLiteral("insert into %1 (u, v) values (null, 'n1')").arg(t["nk"]),
            QStringLiteral("insert into %1 (u, v) values (null, 'n2')").arg(t["nk"]),
            QStringLiteral("insert into %1 (u, v) values (1, 'n3')").arg(t["nk"]),
            QStringLiteral("insert into %1 (a, b) values (1, 'k1')").arg(t["nokey"]),
            QStringLiteral("insert into %1 (a, b) values (1, 'k1')").arg(t["nokey"]),
        };
        if (kind == Kind::OdbcSqlite)
            sql << QStringLiteral("delete from temp.%1").arg(t["other"])
                << QStringLiteral("insert into temp.%1 values (1, 't1')").arg(t["other"])
                << QStringLiteral("delete from o.%1").arg(t["base"])
                << QStringLiteral("insert into o.%1 values (1, 30, 'x1'), (2, 10, 'x2')")
                       .arg(t["base"]);
        for (const QString &s : sql)
            DbTest::Ddl(Conn(), s);
    }
    static QMap<QString, TExpectedRows> Fixture()
    {
        return {{"other", {{1, "o1"}, {2, "o2"}, {3, "o3"}}},
                {"base", {{1, "3|one"}, {2, "1|two"}, {3, "2|three"}}},
                {"nk", {{1, "-1|n1"}, {2, "-1|n2"}, {3, "1|n3"}}},
                {"nokey", {{1, "1|k1"}, {2, "1|k1"}}},
                {"o.base", {{1, "30|x1"}, {2, "10|x2"}}},
                {"temp.other", {{1, "t1"}}}};
    }
    // The values joined by "|" in one column, as each client concatenates.
    QString Joined(const QStringList &values) const
    {
        if (kind == Kind::Mysql)
            return QStringLiteral("concat_ws('|', %1)").arg(values.join(QStringLiteral(", ")));
        return values.join(QStringLiteral(" || '|' || "));
    }
    // Every table the cases touch, read by the server's own client (TEMP tables, which only
    // the program's session sees, by the program).
    QString Dump()
    {
        struct Read
        {
            const char *name;
            QString columns;
            QString order;
        };
        const Read reads[] = {
            {"other", Joined({"id", "v"}), "id"},
            {"base", Joined({"id", "w", "v"}), "id"},
            {"nk", Joined({"coalesce(u, -1)", "v"}), "v"},
            {"nokey", Joined({"a", "b"}), "b"},
        };
        QStringList out;
        for (const Read &r : reads)
            for (const QString &row : TestSupport::ClientRows(
                     kind, QStringLiteral("select %1 from %2 order by %3")
                               .arg(r.columns, t[r.name], r.order),
                     dir.filePath(QStringLiteral("t.db"))))
                out << QLatin1String(r.name) + QLatin1Char(':') + row;
        if (kind == Kind::OdbcSqlite) {
            for (const QString &row : TestSupport::ClientRows(
                     kind, QStringLiteral("select id || '|' || w || '|' || v from %1 order by id")
                               .arg(t["base"]),
                     attached))
                out << QStringLiteral("o.base:") + row;
            TDbQuery q(&Conn());
            q.SetSQL(QStringLiteral("select id || '|' || v from temp.%1 order by id")
                         .arg(t["other"]));
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                out << QStringLiteral("temp.other:") + q.Fields(0)->AsString();
        }
        return out.join(u'\n');
    }
    QString Render(const QMap<QString, TExpectedRows> &tables) const
    {
        QStringList out;
        for (const char *name : {"other", "base", "nk", "nokey", "o.base", "temp.other"}) {
            if (QLatin1String(name).contains(u'.') && kind != Kind::OdbcSqlite)
                continue;
            const bool ids = !QLatin1String(name).startsWith(QLatin1Char('n'));
            const TExpectedRows rows = tables[QLatin1String(name)];
            for (auto r = rows.begin(); r != rows.end(); ++r)
                out << QLatin1String(name) + QLatin1Char(':') +
                           (ids ? QString::number(r.key()) + QLatin1Char('|') : QString()) +
                           r.value();
        }
        return out.join(u'\n');
    }

    // A PL/pgSQL trigger function named %2 that runs body and returns the new row.
    static QString PgTriggerFunction(const char *body)
    {
        return QStringLiteral("create function %2() returns trigger language plpgsql as $$ "
                              "begin ") +
               QLatin1String(body) + QStringLiteral(" return new; end $$");
    }
    // Runs each statement with %1 the table and %2 the function.
    void DdlOn(const QStringList &ddl, const QString &table, const QString &function)
    {
        for (const QString &sql : ddl)
            DbTest::Ddl(Conn(), QString(sql)
                                    .replace(QStringLiteral("%1"), table)
                                    .replace(QStringLiteral("%2"), function));
    }
    // Removes what the test made so far, so that a case builds it afresh.
    void DropAll()
    {
        for (const QString &drop : drops)
            DbTest::Ddl(Conn(), drop);
    }

    TDataGrid &G() { return tab->ResultsGrid(); }
    QString Pane() { return TTabStatusBar::PaneCaption(tab->StatusBar->ScriptMessagePanel); }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &G();
        QTest::keyClick(target, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    // The grid row whose cells include text (0 when none).
    int RowOf(const QString &text)
    {
        for (int r = 1; r <= G().DataRowCount(); ++r)
            for (int c = 1; c < G().ColCount(); ++c)
                if (G().GetCellText(c, r, false) == text)
                    return r;
        return 0;
    }
    // Types over the cell as a user does and posts the row by leaving it.
    void Edit(int row, int col, const QString &typed)
    {
        G().MoveCurrentCell(col, row, true, true);
        G().setFocus();
        QApplication::processEvents();
        Key(Qt::Key_F2);
        if (!G().InplaceEditor() || !G().InplaceEditor()->Visible())
            return;
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Backspace);
        for (QChar ch : typed)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        Key(row > 1 ? Qt::Key_Up : Qt::Key_Down);
        if (G().RowEditing())
            Key(Qt::Key_Escape);
    }
    // The rows of sql read by the server's own client, joined by blanks, in hex.
    std::string ClientHex(const QString &sql)
    {
        return Hex(
            TestSupport::ClientRows(kind, sql, dir.filePath(QStringLiteral("t.db"))).join(u' '));
    }
    static std::string Hex(const QString &text) { return text.toUtf8().toHex(' ').toStdString(); }
    // The first value of sql's first row, as the program's session reads it.
    QString ServerText(const QString &sql)
    {
        TDbQuery q(&Conn());
        q.SetSQL(sql);
        q.Open();
        return q.RecordCount() ? q.Fields(0)->AsString() : QString();
    }
    // Adds a row through the insert row with the texts typed by grid column, and posts it.
    void Insert(std::initializer_list<std::pair<int, const char *>> typed)
    {
        tab->InsertRecordClick();
        ASSERT_TRUE(G().StartEdit(TEditContext::ecUser)) << Pane().toStdString();
        for (const auto &[col, value] : typed) {
            G().GetColInfo(col, citData)->NewEditValue = QLatin1String(value);
            G().GetColInfo(col, citData)->Modified = true;
        }
        tab->AcceptRecordClick();
    }
    void Delete(int row)
    {
        G().SelectRows(row, false, true, false);
        dialogs.AnswerMessage(mrYes);
        tab->DeleteRecordClick();
        QApplication::processEvents();
    }

    Kind kind = Kind::Pg;
    QMap<QString, QString> t; // the test's names of its tables and views
    QString attached;         // SQLite: the attached database's file
};

TEST_P(RecordEditOriginDb, AnEditReachesOnlyTheRowItCameFromOrIsRefused)
{
    // A string as an alias: SQLite and MariaDB take it, the others a quoted name.
    const QString quotedAlias = kind == Kind::OdbcSqlite || kind == Kind::Mysql
                                    ? QStringLiteral("'id'")
                                    : QStringLiteral("\"id\"");
    struct Change
    {
        QString table; // as Fixture() names it
        int id;
        QString row; // empty: the row is deleted
    };
    struct Case
    {
        QString sql;     // %1 other, %2 base, %3 vals, %4 vals2, %5 nk, %6 nokey
        QString edit;    // the text of the cell typed over
        QString remove;  // a text in the row deleted
        QString refusal; // what the status says when the result is refused; empty: editable
        QVector<Change> changes; // where it is editable
        bool sqliteOnly = false;
        QString typed = QStringLiteral("edited");
        // Refused only here; the other servers name the base table of its columns.
        QVector<Kind> refusingServers;
        QVector<Kind> onlyOn; // run on these servers alone (their own syntax); empty: all
    };
    const QString refused = QStringLiteral("The result cannot be modified");
    // SQLite and Firebird name the first SELECT's table for every row of a UNION.
    const QString compound = kind == Kind::OdbcSqlite || kind == Kind::Firebird
                                 ? QStringLiteral("UNION")
                                 : refused;
    const Case cases[] = {
        {"select v, id from %1 union all select v, id from %2", "one", "two", compound, {}},
        {"select v, id from %1 union select v, id from %2", "one", "two", compound, {}},
        {"select * from %3 order by v", "one", "two", refused, {}},
        {"select * from %4 order by v", "one", "two", refused, {}},
        {"with c(id, v) as (select w, v from %2) select * from c order by v", "one", "two",
         refused, {}},
        {"with c as (select v, id from %2) select v, id from c order by v",
         "one",
         "two",
         refused,
         {{"base", 1, "3|edited"}, {"base", 2, {}}},
         false,
         "edited",
         {Kind::Mysql}},
        {"select w as " + quotedAlias + ", v from %2 order by v", "one", "two", refused, {}},
        // A WITH query read twice: each reading is another occurrence of base.
        {"with c as (select v, id from %2) select a.id, b.v from c a join c b "
         "on b.id = a.id + 1 order by a.id",
         "two", "three", refused, {}},
        {"with c as (select v, id from %2) select id, (select v from c c2 where c2.id = "
         "c.id + 1) as v from c order by id",
         "two", "three", refused, {}},
        // SQLite reads a single-quoted string as a table's name here; other dialects hide a
        // second reading behind what our tokens take for a string or a comment, or behind a
        // table name that is a keyword.
        {"select a.id, b.v from %2 a join '%2' b on b.id = a.id + 1 order by a.id", "two",
         "three", "exactly once", {}, true},
        {"select a.id, b.v, $$'$$ as q from %2 a join %2 b on b.id = a.id + 1 where '' = '' "
         "order by a.id",
         "two", "three", "exactly once", {}, false, "edited", {}, {Kind::Pg}},
        {"select a.id, b.v, '\\'' as q from %2 a join %2 b on b.id = a.id + 1 where '' = '' "
         "order by a.id",
         "two", "three", "exactly once", {}, false, "edited", {}, {Kind::Mysql}},
        {"select a.id, b.v, q'{'}' as q from %2 a join %2 b on b.id = a.id + 1 where '' = '' "
         "order by a.id",
         "two", "three", "exactly once", {}, false, "edited", {}, {Kind::Firebird}},
        {"with next as (select v, id from %2) select a.id, b.v from next a join next b "
         "on b.id = a.id + 1 order by a.id",
         "two", "three", refused, {}},
        // A WITH query's definition behind a comment, a reading behind a commented-out OVER,
        // a second reading of base behind a quoted alias "." glued to it (or MariaDB's "#"),
        // and a MariaDB view beside its own table, which the server names as that table.
        {"with c /**/ as (select v, id from %2) select a.id, b.v from c a join c b "
         "on b.id = a.id + 1 order by a.id",
         "two", "three", "more than once", {}},
        {"with c as (select v, id from %2) select a.id, b.v from c a join -- over\n c b "
         "on b.id = a.id + 1 order by a.id",
         "two", "three", "more than once", {}},
        {"select a.id, \".\".v from %2 a join %2\".\" on \".\".id = a.id + 1 order by a.id",
         "two", "three", "more than one table", {}, false, "edited", {},
         {Kind::Pg, Kind::Firebird, Kind::OdbcSqlite}},
        {"select a.id, `.`.v from %2 a join %2`.` on `.`.id = a.id + 1 order by a.id", "two",
         "three", "more than one table", {}, false, "edited", {}, {Kind::Mysql}},
        {"select a.id, b.v from %2 a join %2#\n b on b.id = a.id + 1 order by a.id", "two",
         "three", "more than one table", {}, false, "edited", {}, {Kind::Mysql}},
        {"select a.id, b.v from %2 a join %4 b on b.id = a.id + 1 order by a.id", "one",
         "three", refused, {}},
        // PostgreSQL reads names past 63 bytes as their first 63: three spellings, one name.
        {"with " + QString(63, u'c') + "x as (select v, id from %2) select a.id, b.v from " +
             QString(63, u'c') + "y a join " + QString(63, u'c') +
             "z b on b.id = a.id + 1 order by a.id",
         "two", "three", "more than once", {}, false, "edited", {}, {Kind::Pg}},
        // Firebird's q'{'}' hid the UNION from our tokens.
        {"select v, id, q'{'}' as q from %1 union all select v, id, '' from %2", "one", "two",
         "UNION", {}, false, "edited", {}, {Kind::Firebird}},
        // A named window read twice reads no rows.
        {"select v, id, row_number() over w as rn, rank() over w as rk from %2 "
         "window w as (order by id) order by id",
         "one", "two", {}, {{"base", 1, "3|edited"}, {"base", 2, {}}}, false, "edited", {},
         {Kind::Pg, Kind::Mysql, Kind::OdbcSqlite}},
        {"select u, v from %5 order by v", "n3", "n1", "allows NULL", {}},
        {"select a, b from %6", "k1", "k1", "no unique key identifies its rows", {}},
        // Written back: each alias to the column it names.
        {"select v, id from %2 order by id", "one", "two", {},
         {{"base", 1, "3|edited"}, {"base", 2, {}}}},
        {"select id as v, v as id from %2 order by id", "one", "two", {},
         {{"base", 1, "3|edited"}, {"base", 2, {}}}},
        {"select v, w as id, id as w from %2 order by v", "3", "two", {},
         {{"base", 1, "7|one"}, {"base", 2, {}}}, false, "7"},
        {"select v, id from o.%2 order by id", "x1", "x2", {},
         {{"o.base", 1, "30|edited"}, {"o.base", 2, {}}}, true},
        {"select v, id from main.%1 order by id", "o1", "o2", {},
         {{"other", 1, "edited"}, {"other", 2, {}}}, true},
    };
    for (const Case &c : cases) {
        if ((c.sqliteOnly && kind != Kind::OdbcSqlite) ||
            (!c.onlyOn.isEmpty() && !c.onlyOn.contains(kind)))
            continue;
        QString sql = c.sql;
        const char *const names[] = {"other", "base", "vals", "vals2", "nk", "nokey"};
        for (int i = 0; i < 6; ++i)
            sql.replace(QStringLiteral("%%1").arg(i + 1), t[names[i]]);
        SCOPED_TRACE(sql.toStdString());
        Fill();
        tab->State.ScriptOptions = soEditMode;
        Run(sql + QLatin1Char(';'));
        ASSERT_GT(G().DataRowCount(), 0) << Log().toStdString();
        const bool editable = G().GridMode() != gmBrowse;
        const bool refusedHere = !c.refusal.isEmpty() && (c.refusingServers.isEmpty() ||
                                                          c.refusingServers.contains(kind));
        EXPECT_EQ(editable, !refusedHere) << Pane().toStdString();
        if (!editable)
            EXPECT_TRUE(Pane().contains(refused) && Pane().contains(c.refusal))
                << Pane().toStdString();
        // Edited as a user would even where it should have been refused, to show what it hit.
        if (editable) {
            const int row = RowOf(c.edit);
            ASSERT_GT(row, 0) << c.edit.toStdString();
            int col = 1;
            while (col < G().ColCount() && G().GetCellText(col, row, false) != c.edit)
                ++col;
            Edit(row, col, c.typed);
            if (const int gone = RowOf(c.remove))
                Delete(gone);
            tab->FinishEditingClick();
        }
        QMap<QString, TExpectedRows> want = Fixture();
        for (const Change &ch : refusedHere ? QVector<Change>() : c.changes) {
            if (ch.row.isEmpty())
                want[ch.table].remove(ch.id);
            else
                want[ch.table][ch.id] = ch.row;
        }
        const QString got = Dump();
        EXPECT_EQ(got.toUtf8().toHex(' ').toStdString(),
                  Render(want).toUtf8().toHex(' ').toStdString())
            << got.toStdString() << "\n--- want ---\n"
            << Render(want).toStdString() << "\n"
            << dialogs.MessageTexts().join("\n").toStdString();
    }
}

// SQLite: a key column whose own collation is looser than its unique index's ('a' and 'A'
// both stored) is compared as the index compares, so only the edited row changes and the
// row read back is that row.
TEST_P(RecordEditOriginDb, AKeyIsComparedByItsIndexCollation)
{
    if (kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite collations";
    const QString nc = DbTest::UniqueName("tvm_ren");
    drops << DbTest::DropTable(kind, nc);
    for (const QString &sql :
         {QStringLiteral("create table %1 (k text collate nocase not null, v text)"),
          QStringLiteral("create unique index %1_u on %1 (k collate binary)"),
          QStringLiteral("insert into %1 values ('a', 'lower'), ('A', 'upper')")})
        DbTest::Ddl(Conn(), sql.arg(nc));
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select k, v from %1 order by v;").arg(nc));
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    const int row = RowOf(QStringLiteral("upper"));
    ASSERT_GT(row, 0);
    Edit(row, 2, QStringLiteral("edited"));
    tab->FinishEditingClick();
    EXPECT_EQ(G().GetCellText(1, RowOf(QStringLiteral("edited")), false), QStringLiteral("A"))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(ClientHex(QStringLiteral("select k || '|' || v from %1 order by k collate binary")
                            .arg(nc)),
              Hex(QStringLiteral("A|edited a|lower")));
}

// SQLite: a key column declared BLOB keeps 1, '1' and X'31' apart, which the driver reads as
// the same bytes: an edit or a delete reaches the row of its own class.
TEST_P(RecordEditOriginDb, ABlobKeyReachesTheRowOfItsClass)
{
    if (kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite storage classes";
    const QString bk = DbTest::UniqueName("tvm_reb");
    drops << DbTest::DropTable(kind, bk);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (k blob primary key, v text)").arg(bk));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (1, 'int'), ('1', 'text'), "
                                       "(x'31', 'blob')")
                            .arg(bk));
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select k, v from %1 order by v;").arg(bk));
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    Edit(RowOf(QStringLiteral("int")), 2, QStringLiteral("edited"));
    Delete(RowOf(QStringLiteral("text")));
    tab->FinishEditingClick();
    EXPECT_EQ(ClientHex(QStringLiteral("select typeof(k) || '|' || quote(k) || '|' || v from %1 "
                                       "order by v")
                            .arg(bk)),
              Hex(QStringLiteral("blob|X'31'|blob integer|1|edited")))
        << dialogs.MessageTexts().join("\n").toStdString();
}

// A generated column declared NOT NULL UNIQUE as the key: an edit of the column it is computed
// from moves the key. PostgreSQL gives the written row back, so the grid row keeps the key that
// names it; SQLite's driver does not, so the result is refused (before, the grid row kept the
// old key, and a later edit of it changed the row that had come to hold that key).
TEST_P(RecordEditOriginDb, AGeneratedKeyFollowsTheEditThatMovesIt)
{
    if (kind != Kind::Pg && kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "no NOT NULL unique generated column";
    const QString gk = DbTest::UniqueName("tvm_reg");
    drops << DbTest::DropTable(kind, gk);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (a integer not null, g integer "
                                       "generated always as (a * 2) stored not null unique, "
                                       "v varchar(20))")
                            .arg(gk));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 (a, v) values (11, 'r1')").arg(gk));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 (a, v) values (12, 'r2')").arg(gk));
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select g, a, v from %1 order by v;").arg(gk));
    if (kind == Kind::OdbcSqlite) {
        EXPECT_EQ(G().GridMode(), gmBrowse);
        EXPECT_TRUE(Pane().contains(QStringLiteral("generated"))) << Pane().toStdString();
    } else {
        ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
        Edit(2, 2, QStringLiteral("15")); // r2: g 24 -> 30
        Edit(1, 2, QStringLiteral("12")); // r1: g 22 -> 24, r2's old key
        Edit(2, 3, QStringLiteral("X"));  // r2 again
        tab->FinishEditingClick();
    }
    const QString want = kind == Kind::OdbcSqlite ? QStringLiteral("22|11|r1 24|12|r2")
                                                  : QStringLiteral("24|12|r1 30|15|X");
    EXPECT_EQ(ClientHex(QStringLiteral("select g || '|' || a || '|' || v from %1 order by a")
                            .arg(gk)),
              Hex(want))
        << dialogs.MessageTexts().join("\n").toStdString();
}

// SQLite: a NUMERIC key keeps 2^53 + 1 an integer, which the driver gives a double's column.
// The edited row keeps its own key in the grid, so the row read back and a second edit of it
// reach that row, never its neighbour 2^53.
TEST_P(RecordEditOriginDb, AKeyPastADoubleStaysTheKeyOfItsRow)
{
    if (kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite NUMERIC affinity";
    const QString nk = DbTest::UniqueName("tvm_ren");
    drops << DbTest::DropTable(kind, nk);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (k numeric primary key, v text)").arg(nk));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (9007199254740993, 'odd'), "
                                       "(9007199254740992, 'even')")
                            .arg(nk));
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select k, v from %1 order by v desc;").arg(nk));
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    Edit(1, 2, QStringLiteral("edited"));
    EXPECT_EQ(G().GetCellText(1, 1, false) + u'|' + G().GetCellText(2, 1, false),
              QStringLiteral("9007199254740993|edited"));
    Edit(1, 2, QStringLiteral("again"));
    tab->FinishEditingClick();
    EXPECT_EQ(ClientHex(QStringLiteral("select quote(k) || '|' || v from %1 order by k").arg(nk)),
              Hex(QStringLiteral("9007199254740992|even 9007199254740993|again")))
        << dialogs.MessageTexts().join("\n").toStdString();
}

// A trigger that moves a row's key when its v is set to a text starting with "m": r2 2 -> 3,
// then r1 1 -> 2, r2's old key. A third edit of r2's grid row (still keyed 2) reached r1 while
// saying "Record updated.". Each write is read back under the key it left the row under: where
// the row is not there as written, the edit is undone with a message, and the third edit
// reaches r2. PostgreSQL gives back the key a BEFORE trigger leaves (RETURNING), and the grid
// row follows it; an AFTER trigger (also one of a partition or an inheritance child) moves the
// row past it.
TEST_P(RecordEditOriginDb, AKeyATriggerMovesIsUndoneByTheReadBack)
{
    const QString tk = DbTest::UniqueName("tvm_ret"), fn = tk + QStringLiteral("_f");
    const qsizetype fixtureDrops = drops.size();
    if (kind == Kind::Pg)
        drops << QStringLiteral("DROP TABLE IF EXISTS %1_c").arg(tk);
    drops << DbTest::DropTable(kind, tk);
    if (kind == Kind::Pg)
        drops << QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(fn);
    const QString undone = QStringLiteral("1|r1 2|X");
    struct Variant
    {
        QStringList ddl; // %1 the table, %2 the function
        QString after;   // the table after the three edits
        QStringList table{QStringLiteral("create table %1 (id integer not null primary key, "
                                         "v varchar(20))")};
        QString rowsInto = QStringLiteral("%1"); // where the rows are inserted
    };
    const QString moveAfter =
        PgTriggerFunction("if new.v like 'm%' and old.v not like 'm%' then update %1 set id = "
                          "id + 1 where id = new.id; end if;");
    QVector<Variant> variants;
    switch (kind) {
    case Kind::Pg:
        variants = {
            {{PgTriggerFunction("if new.v like 'm%' and old.v not like 'm%' then new.id = "
                                "new.id + 1; end if;"),
              "create trigger %1_t before update on %1 for each row execute function %2()"},
             QStringLiteral("2|m1 3|X")},
            {{moveAfter,
              "create trigger %1_t after update on %1 for each row execute function %2()"},
             undone},
            // The trigger of the partition the rows are in.
            {{moveAfter,
              "create trigger %1_t after update on %1_a for each row execute function %2()"},
             undone,
             {"create table %1 (id integer not null primary key, v varchar(20)) partition by "
              "range (id)",
              "create table %1_a partition of %1 for values from (minvalue) to (maxvalue)"}},
            // The trigger of the inheritance child the rows are in, read through its parent.
            {{moveAfter,
              "create trigger %1_t after update on %1_c for each row execute function %2()"},
             undone,
             {"create table %1 (id integer not null primary key, v varchar(20))",
              "create table %1_c () inherits (%1)"},
             QStringLiteral("%1_c")},
        };
        break;
    case Kind::Mysql:
        variants = {{{"create trigger %1_t before update on %1 for each row set new.id = "
                      "if(new.v like 'm%' and old.v not like 'm%', new.id + 1, new.id)"},
                     undone}};
        break;
    case Kind::Firebird:
        variants = {{{"create trigger %1_t for %1 before update as begin if (new.v starting "
                      "with 'm' and old.v not starting with 'm') then new.id = new.id + 1; end"},
                     undone},
                    {{"create trigger %1_t for %1 after update as begin if (new.v starting "
                      "with 'm' and old.v not starting with 'm') then update %1 set id = id + 1 "
                      "where id = new.id; end"},
                     undone}};
        break;
    case Kind::OdbcSqlite:
        variants = {{{"create trigger %1_t after update of v on %1 when new.v like 'm%' and "
                      "old.v not like 'm%' begin update %1 set id = id + 1 where id = new.id; "
                      "end"},
                     undone}};
        break;
    }
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.ddl.join(u'\n').toStdString());
        if (&v != &variants.front())
            for (const QString &drop : drops.mid(fixtureDrops))
                DbTest::Ddl(Conn(), drop);
        DdlOn(v.table, tk, fn);
        DdlOn(v.ddl, tk, fn);
        const QString into = QString(v.rowsInto).replace(QStringLiteral("%1"), tk);
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 (id, v) values (1, 'r1')").arg(into));
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 (id, v) values (2, 'r2')").arg(into));
        tab->State.ScriptOptions = soEditMode;
        Run(QStringLiteral("select id, v from %1 order by id;").arg(tk));
        ASSERT_EQ(G().DataRowCount(), 2) << Log().toStdString();
        ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
        const qsizetype seen = dialogs.MessageTexts().size();
        Edit(2, 2, QStringLiteral("m2"));
        Edit(1, 2, QStringLiteral("m1"));
        Edit(2, 2, QStringLiteral("X"));
        tab->FinishEditingClick();
        const QString said = dialogs.MessageTexts().mid(seen).join(u'\n');
        EXPECT_EQ(said.contains(QStringLiteral("the table's triggers or rules moved or changed "
                                               "the row")),
                  v.after == undone)
            << said.toStdString();
        EXPECT_EQ(
            ClientHex(QStringLiteral("select %1 from %2 order by id").arg(Joined({"id", "v"}), tk)),
            Hex(v.after))
            << said.toStdString();
    }
}

// A foreign key from the key to the table's own unique column, cascading updates: setting r1's
// u moves r1's key 1 -> 5, then setting r2's u to 1 moves r2's key 2 -> 1. The grid row of r1,
// still keyed 1 (PostgreSQL's RETURNING runs before the cascade), then reached r2. The row is
// not under its key as written: the first edit is undone with a message, the second collides
// with r1's u, and only the third, of r1's v alone, stands. (MariaDB refuses such a cascade as
// RESTRICT.)
TEST_P(RecordEditOriginDb, AKeyAForeignKeyCascadesIsUndoneByTheReadBack)
{
    if (kind == Kind::Mysql)
        GTEST_SKIP() << "no cascade within one table";
    const QString fk = DbTest::UniqueName("tvm_ref");
    drops << DbTest::DropTable(kind, fk);
    if (kind == Kind::OdbcSqlite)
        DbTest::Ddl(Conn(), QStringLiteral("pragma foreign_keys = on"));
    DbTest::Ddl(Conn(),
                QStringLiteral("create table %1 (id integer not null primary key, u integer "
                               "not null unique, v varchar(20), foreign key (id) "
                               "references %1 (u) on update cascade)")
                    .arg(fk));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 (id, u, v) values (1, 1, 'r1')").arg(fk));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 (id, u, v) values (2, 2, 'r2')").arg(fk));
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, u, v from %1 order by id;").arg(fk));
    ASSERT_EQ(G().DataRowCount(), 2) << Log().toStdString();
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    Edit(1, 2, QStringLiteral("5"));
    const QString said = dialogs.MessageTexts().join(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral("the table's triggers or rules moved or changed")))
        << said.toStdString();
    Edit(2, 2, QStringLiteral("1"));
    Edit(1, 3, QStringLiteral("X"));
    tab->FinishEditingClick();
    EXPECT_EQ(
        ClientHex(
            QStringLiteral("select %1 from %2 order by id").arg(Joined({"id", "u", "v"}), fk)),
        Hex(QStringLiteral("1|1|X 2|2|r2")))
        << dialogs.MessageTexts().join("\n").toStdString();
}

// A row added through the grid into a table whose insert trigger keys it anew: typed key 1
// (r1's), stored as 11. The grid row kept 1, so an edit of it changed r1 and its delete deleted
// r1. Where the server gives back the row it wrote (RETURNING: PostgreSQL, Firebird, MariaDB
// 10.5+, after BEFORE triggers), the grid row takes it, typed as a fetched row; where a trigger
// moves the key after that (an AFTER trigger, a cascade it starts), or no row comes back
// (SQLite), the row typed with key 3 is not under that key when read back: the insert is undone
// with a message, and nothing changes.
TEST_P(RecordEditOriginDb, ARowAnInsertTriggerKeysIsEditedUnderItsStoredKeyOrUndone)
{
    const QString tk = DbTest::UniqueName("tvm_rei"), fn = tk + QStringLiteral("_f");
    const qsizetype fixtureDrops = drops.size();
    drops << DbTest::DropTable(kind, tk);
    if (kind == Kind::Pg)
        drops << QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(fn);
    if (kind == Kind::Mysql)
        drops << DbTest::DropTable(kind, fn);
    struct Variant
    {
        QStringList ddl; // %1 the table, %2 the function (MariaDB: a table the key refers to)
        bool inserted;   // false: the insert is undone
        QStringList table{QStringLiteral("create table %1 (id integer not null primary key, "
                                         "n numeric(9,4), v varchar(20))")};
    };
    QVector<Variant> variants;
    switch (kind) {
    case Kind::Pg:
        variants = {
            {{PgTriggerFunction("new.id = new.id + 10;"),
              "create trigger %1_t before insert on %1 for each row execute function %2()"},
             true},
            {{PgTriggerFunction("update %1 set id = id + 10 where id = new.id;"),
              "create trigger %1_t after insert on %1 for each row execute function %2()"},
             false},
            // The trigger of the partition the row goes to.
            {{PgTriggerFunction("update %1 set id = id + 10 where id = new.id;"),
              "create trigger %1_t after insert on %1_a for each row execute function %2()"},
             false,
             {"create table %1 (id integer not null primary key, n numeric(9,4), v "
              "varchar(20)) partition by range (id)",
              "create table %1_a partition of %1 for values from (minvalue) to (maxvalue)"}},
        };
        break;
    case Kind::Mysql:
        // An AFTER trigger cannot write the table, but the cascade of a key it changes
        // moves the new row past what RETURNING gave back.
        variants = {{{"create trigger %1_t before insert on %1 for each row set new.id = "
                      "new.id + 10"},
                     true},
                    {{"create table %2 (id integer not null primary key)",
                      "insert into %2 values (1), (2), (3)",
                      "alter table %1 add foreign key (id) references %2 (id) on update cascade",
                      "create trigger %1_t after insert on %1 for each row update %2 set id = "
                      "id + 10 where id = new.id"},
                     false}};
        break;
    case Kind::Firebird:
        variants = {
            {{"create trigger %1_t for %1 before insert as begin new.id = new.id + 10; end"},
             true},
            {{"create trigger %1_t for %1 after insert as begin update %1 set id = id + 10 "
              "where id = new.id; end"},
             false},
        };
        break;
    case Kind::OdbcSqlite:
        variants = {{{"create trigger %1_t after insert on %1 begin insert into %1 select id + "
                      "10, n, v from %1 where id = new.id; delete from %1 where id = new.id; end"},
                     false}};
        break;
    }
    const QString select = QStringLiteral("select id, n, v from %1 order by id;").arg(tk);
    const QString dump =
        QStringLiteral("select %1 from %2 order by id").arg(Joined({"id", "v"}), tk);
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.ddl.join(u'\n').toStdString());
        // What the case made (the fixture's views stay).
        if (&v != &variants.front())
            for (const QString &drop : drops.mid(fixtureDrops))
                DbTest::Ddl(Conn(), drop);
        DdlOn(v.table, tk, fn);
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (1, 1, 'r1')").arg(tk));
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (2, 2, 'r2')").arg(tk));
        DdlOn(v.ddl, tk, fn);
        tab->State.ScriptOptions = soEditMode;
        Run(select);
        ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
        const qsizetype seen = dialogs.MessageTexts().size();
        // r1's key, which a BEFORE trigger moves away; a free key for an AFTER trigger.
        ASSERT_NO_FATAL_FAILURE(Insert({{1, v.inserted ? "1" : "3"}, {2, "1"}, {3, "n"}}));
        const QString said = dialogs.MessageTexts().mid(seen).join(u'\n');
        if (!v.inserted) {
            EXPECT_TRUE(said.contains(QStringLiteral("the table's triggers or rules moved")))
                << said.toStdString();
            if (G().RowEditing())
                G().EndEdit(true, TEditContext::ecUser);
            EXPECT_EQ(ClientHex(dump), Hex(QStringLiteral("1|r1 2|r2"))) << said.toStdString();
            continue;
        }
        ASSERT_FALSE(G().RowEditing()) << said.toStdString();
        // The new row as the server holds it, its number as the fetch shows r1's.
        EXPECT_EQ(G().GetCellText(1, 3, false), QStringLiteral("11"));
        EXPECT_EQ(G().GetCellText(2, 3, false), G().GetCellText(2, 1, false));
        Edit(3, 3, QStringLiteral("X"));
        EXPECT_EQ(ClientHex(dump), Hex(QStringLiteral("1|r1 2|r2 11|X")))
            << dialogs.MessageTexts().join("\n").toStdString();
        Delete(3);
        EXPECT_EQ(ClientHex(dump), Hex(QStringLiteral("1|r1 2|r2")))
            << dialogs.MessageTexts().join("\n").toStdString();
    }
}

// MariaDB: FOR SYSTEM_TIME ALL shows a row's history beside it under the same key, where an
// edit of the old row changed the current one: refused, and nothing changes.
TEST_P(RecordEditOriginDb, AHistoryRowIsNotWrittenAsTheCurrentRow)
{
    // History rows are read by FOR SYSTEM_TIME, by the session reading as of another time, and
    // by a history partition named; each shares its key with the current row, which an edit
    // once overwrote. The current partition named, or the setting back at DEFAULT, is edited.
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "MariaDB system versioning";
    const QString sv = DbTest::UniqueName("tvm_rev"), sv2 = DbTest::UniqueName("tvm_rev");
    drops << DbTest::DropTable(kind, sv) << DbTest::DropTable(kind, sv2);
    for (const QString &sql :
         {QStringLiteral("create table %1 (id int primary key, v varchar(20)) with system "
                         "versioning"),
          QStringLiteral("create table %2 (id int primary key, v varchar(20)) with system "
                         "versioning partition by system_time (partition p_hist history, "
                         "partition p_cur current)"),
          QStringLiteral("insert into %1 values (1, 'old')"),
          QStringLiteral("insert into %2 values (1, 'old')"),
          QStringLiteral("update %1 set v = 'cur' where id = 1"),
          QStringLiteral("update %2 set v = 'cur' where id = 1")})
        DbTest::Ddl(
            Conn(),
            QString(sql).replace(QStringLiteral("%1"), sv).replace(QStringLiteral("%2"), sv2));
    // The current row's end is the far end of time; now() would move past the old row's end
    // while the test runs.
    const QString history =
        QStringLiteral("select concat_ws('|', '%1', id, v, row_end > '2030-01-01') from %1 for "
                       "system_time all union all select concat_ws('|', '%2', id, v, row_end > "
                       "'2030-01-01') from %2 for system_time all order by 1");
    const auto read = [&] { return ClientHex(history.arg(sv, sv2)); };
    // A time at which the old rows of both tables were the current ones (sv2's was written
    // after sv's, and both were updated after that).
    const QString then = ServerText(
        QStringLiteral("select cast(row_start as char) from %1 for system_time all where v = 'old'")
            .arg(sv2));
    struct Case
    {
        QString script; // %1 sv, %2 sv2, %3 the old row's time
        QString refusal;
    };
    const Case cases[] = {
        {"select id, v from %1 for system_time as of timestamp'%3'", "SYSTEM_TIME"},
        {"set system_versioning_asof = '%3'; select id, v from %1", "system_versioning_asof"},
        {"set @@session.system_versioning_asof = timestamp'%3'; select id, v from %2",
         "system_versioning_asof"},
        {"set statement system_versioning_asof = '%3' for select id, v from %1",
         "The result cannot be modified"},
        {"set system_versioning_asof = default; select id, v from %2 partition (p_hist)",
         "\"p_hist\""},
        {"select id, v from %2 partition (`P_HIST`)", "\"p_hist\""},
    };
    const std::string before = read();
    for (const Case &c : cases) {
        const QString script = QString(c.script)
                                   .replace(QStringLiteral("%1"), sv)
                                   .replace(QStringLiteral("%2"), sv2)
                                   .replace(QStringLiteral("%3"), then);
        SCOPED_TRACE(script.toStdString());
        tab->State.ScriptOptions = soEditMode;
        Run(script + QLatin1Char(';'));
        ASSERT_EQ(G().DataRowCount(), 1) << Log().toStdString();
        ASSERT_EQ(G().GetCellText(2, 1, false), QStringLiteral("old"));
        EXPECT_EQ(G().GridMode(), gmBrowse);
        EXPECT_TRUE(Pane().contains(c.refusal)) << Pane().toStdString();
        if (G().GridMode() != gmBrowse)
            Edit(1, 2, QStringLiteral("edited"));
        tab->FinishEditingClick();
        EXPECT_EQ(read(), before);
    }
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("set system_versioning_asof = default; select id, v from %1 partition "
                       "(p_cur);")
            .arg(sv2));
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    Edit(1, 2, QStringLiteral("edited"));
    tab->FinishEditingClick();
    EXPECT_EQ(ClientHex(QStringLiteral("select v from %1").arg(sv2)), Hex("edited"));
    EXPECT_EQ(ClientHex(QStringLiteral("select count(*) from %1 for system_time all").arg(sv2)),
              Hex("3"));
}

// MariaDB: a TEMPORARY table hides the base table of its name from the session, though
// information_schema still describes the base table. Its rows are keyed by the temporary
// table's own unique key (or refused without one), never by the base table's, which once
// changed two MyISAM rows and called it undone.
TEST_P(RecordEditOriginDb, ATemporaryTableIsKeyedByItsOwnKeys)
{
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "MariaDB temporary tables beside a base table";
    const QString keyed = DbTest::UniqueName("tvm_ret"), keyless = DbTest::UniqueName("tvm_ret");
    for (const QString &name : {keyed, keyless}) {
        drops << QStringLiteral("drop temporary table if exists %1").arg(name)
              << DbTest::DropTable(kind, name);
        DbTest::Ddl(
            Conn(),
            QStringLiteral("create table %1 (id int primary key, v varchar(20))").arg(name));
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (1, 'b1'), (2, 'b2')").arg(name));
    }
    for (const QString &sql :
         {QStringLiteral("create temporary table %1 (id int, k int not null, v varchar(20), "
                         "unique key (k)) engine=MyISAM")
              .arg(keyed),
          QStringLiteral("insert into %1 values (1, 10, 't1'), (1, 20, 't2'), (1, 30, 't3')")
              .arg(keyed),
          QStringLiteral("create temporary table %1 (id int, v varchar(20)) engine=MyISAM")
              .arg(keyless),
          QStringLiteral("insert into %1 values (1, 't1'), (1, 't2')").arg(keyless)})
        DbTest::Ddl(Conn(), sql);
    // The base tables by the server's own client, the temporary ones by the program's session.
    const auto dump = [&] {
        QStringList out;
        for (const QString &name : {keyed, keyless}) {
            out << TestSupport::ClientRows(
                kind, QStringLiteral("select concat_ws('|', id, v) from %1 order by id").arg(name),
                QString());
            out << ServerText(QStringLiteral("select group_concat(concat_ws('|', id, v) order "
                                             "by v separator ' ') from %1")
                                  .arg(name));
        }
        return out.join(u'\n').toStdString();
    };
    const std::string before = dump();
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, v from %1 order by v;").arg(keyless));
    EXPECT_EQ(G().GridMode(), gmBrowse);
    EXPECT_TRUE(Pane().contains(QStringLiteral("no unique key"))) << Pane().toStdString();
    if (G().GridMode() != gmBrowse)
        Edit(1, 2, QStringLiteral("edited"));
    tab->FinishEditingClick();
    EXPECT_EQ(dump(), before);

    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, k, v from %1 order by k;").arg(keyed));
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    const qsizetype seen = dialogs.MessageTexts().size();
    Edit(1, 3, QStringLiteral("edited"));
    Delete(RowOf(QStringLiteral("t3")));
    tab->FinishEditingClick();
    const QString said = dialogs.MessageTexts().mid(seen).join(u'\n');
    EXPECT_FALSE(said.contains(QStringLiteral("rows"))) << said.toStdString();
    std::string want = before;
    want.replace(want.find("1|t1 1|t2 1|t3"), 14, "1|edited 1|t2");
    EXPECT_EQ(dump(), want);
}

// PostgreSQL: a parent's result holds its child table's rows, whose key may repeat the
// parent's. An edit that would change both is undone, and the grid keeps showing each row as
// it was fetched, never another row read again by the same key.
TEST_P(RecordEditOriginDb, ARowReadAgainByAKeyTwoRowsShareIsNotShown)
{
    if (kind != Kind::Pg)
        GTEST_SKIP() << "PostgreSQL table inheritance";
    const QString parent = DbTest::UniqueName("tvm_rep"), child = DbTest::UniqueName("tvm_rec");
    drops << DbTest::DropTable(kind, child) << DbTest::DropTable(kind, parent);
    for (const QString &sql :
         {QStringLiteral("create table %1 (id integer not null primary key, v text)").arg(parent),
          QStringLiteral("create table %1 () inherits (%2)").arg(child, parent),
          QStringLiteral("insert into %1 values (1, 'p1')").arg(parent),
          QStringLiteral("insert into %1 values (1, 'c1')").arg(child)})
        DbTest::Ddl(Conn(), sql);
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, v from %1 order by v;").arg(parent));
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    Edit(RowOf(QStringLiteral("c1")), 2, QStringLiteral("edited"));
    tab->FinishEditingClick();
    QStringList shown;
    for (int r = 1; r <= G().DataRowCount(); ++r)
        shown << G().GetCellText(2, r, false);
    EXPECT_EQ(shown.count(QStringLiteral("p1")), 1) << shown.join(u' ').toStdString();
    EXPECT_EQ(TestSupport::ClientRows(kind,
                                      QStringLiteral("select tableoid::regclass::text || '|' || v "
                                                     "from %1 order by v")
                                          .arg(parent),
                                      QString())
                  .join(u' ')
                  .toStdString(),
              (child + QStringLiteral("|c1 ") + parent + QStringLiteral("|p1")).toStdString())
        << dialogs.MessageTexts().join("\n").toStdString();
}

// A row added through the grid shows what the server stored (INSERT ... RETURNING): defaults,
// a BEFORE trigger's values, an identity, exact numbers past a double, in the result's order
// and under its aliases, the same as the row read again by the query. Firebird's RDB$DB_KEY
// in the result came back as the column "DB_KEY", which the insert named to return and the
// server refused ("Column unknown"); it is read-only, as PostgreSQL's ctid, and the insert
// goes.
TEST_P(RecordEditOriginDb, ARowInsertedThroughTheGridShowsAsItIsStored)
{
    const QString ti = DbTest::UniqueName("tvm_rit");
    drops << DbTest::DropTable(kind, ti);
    struct Case
    {
        QStringList ddl; // %1 the table
        QString select;  // %1 the table
        QVector<std::pair<int, const char *>> typed; // grid column, text typed
        int shownFrom = 1; // the first column the insert gives back (the others: read-only)
    };
    QVector<Case> cases;
    switch (kind) {
    case Kind::Pg:
        cases = {{{"create table %1 (id bigint not null primary key, n numeric(30,10) default "
                   "12345678901234567890.0123456789, ts timestamptz default '2020-01-02 "
                   "03:04:05.123456+02', b bit(5) default b'00101', f double precision default "
                   "0.1, r real default 1.1)"},
                  "select * from %1",
                  {{1, "9007199254740993"}}}};
        break;
    case Kind::Mysql:
        cases = {
            {{"create table %1 (id bigint not null primary key, d decimal(30,10) default "
              "12345678901234567890.0123456789, ts timestamp(6) null default '2020-01-02 "
              "03:04:05.123456', b bit(5) default b'101', e enum('a','b') default 'b', s "
              "set('x','y') default 'x,y', tx text default 'dflt', bn varbinary(4) default "
              "0x00ff, g bigint as (id * 2) virtual, f double default 0.1, u bigint unsigned "
              "default 18446744073709551615)"},
             "select * from %1",
             {{1, "9007199254740993"}}},
            {{"create table %1 (id int not null auto_increment primary key, v varchar(20), w "
              "varchar(20)) character set latin1",
              "create trigger %1_t before insert on %1 for each row set new.v = concat('t', "
              "new.w)"},
             "select w as alias, v, id from %1",
             {{1, "\u00e9"}}},
        };
        break;
    case Kind::Firebird:
        cases = {
            {{"create table %1 (id bigint not null primary key, n numeric(18,4) default "
              "12345678901234.5678, d double precision default 0.1, c char(5) default 'ab', tx "
              "blob sub_type text default 'dflt', ts timestamp default '2020-01-02 "
              "03:04:05.1234', cb computed by (id * 2), bo boolean default true, o varchar(4) "
              "character set octets default 'ab')"},
             "select * from %1",
             {{1, "9007199254740993"}}},
            {{"create table %1 (id integer generated by default as identity primary key, v "
              "varchar(20) character set none, w blob sub_type text character set utf8)",
              "create trigger %1_t for %1 before insert as begin new.v = 't' || new.w; end"},
             "select w as alias, v, id from %1",
             {{1, "\u00e9"}}},
            {{"create table %1 (id integer not null primary key, v varchar(20) default 'x')"},
             "select a.rdb$db_key, a.id, a.v from %1 a",
             {{2, "5"}},
             2},
        };
        break;
    case Kind::OdbcSqlite:
        cases = {{{"create table %1 (id integer not null primary key, n numeric default 1.5, v "
                   "text default 'x', a default 7)"},
                  "select * from %1",
                  {{1, "9007199254740993"}}}};
        break;
    }
    const auto rowShown = [&](int from) {
        QStringList cells;
        for (int col = from; col < G().ColCount(); ++col)
            cells << G().GetCellText(col, 1, false);
        return cells.join(u'|').toStdString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ddl.join(u'\n').toStdString());
        if (&c != &cases.front())
            DbTest::Ddl(Conn(), DbTest::DropTable(kind, ti));
        for (const QString &sql : c.ddl)
            DbTest::Ddl(Conn(), QString(sql).replace(QStringLiteral("%1"), ti));
        const QString select = QString(c.select).arg(ti) + QLatin1Char(';');
        tab->State.ScriptOptions = soEditMode;
        Run(select);
        ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
        const qsizetype seen = dialogs.MessageTexts().size();
        tab->InsertRecordClick();
        ASSERT_TRUE(G().StartEdit(TEditContext::ecUser)) << Pane().toStdString();
        for (const auto &[col, value] : c.typed) {
            G().GetColInfo(col, citData)->NewEditValue = QString::fromUtf8(value);
            G().GetColInfo(col, citData)->Modified = true;
        }
        tab->AcceptRecordClick();
        const QString said = dialogs.MessageTexts().mid(seen).join(u'\n');
        ASSERT_FALSE(G().RowEditing()) << said.toStdString();
        const std::string inserted = rowShown(c.shownFrom);
        Run(select);
        EXPECT_EQ(inserted, rowShown(c.shownFrom)) << said.toStdString();
    }
}

// SQLite: the ODBC driver gives no row of INSERT ... RETURNING. A row added with + or by
// paste into an INTEGER PRIMARY KEY table is read back by its rowid, so it shows the id and
// the default SQLite stored, and is edited and deleted at once, without running the query
// again.
TEST_P(RecordEditOriginDb, ANewSqliteRowShowsItsRowidAndIsEditedAtOnce)
{
    if (kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite rowid tables";
    const QString tn = DbTest::UniqueName("tvm_ren");
    drops << DbTest::DropTable(kind, tn);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer primary key, v text, d text "
                                       "default 'dflt')")
                            .arg(tn));
    DbTest::Ddl(Conn(),
                QStringLiteral("insert into %1 values (1, 'a', 'x'), (2, 'b', 'y')").arg(tn));
    const auto client = [&](const QString &where) {
        return TestSupport::ClientRows(kind,
                                       QStringLiteral("select id || '|' || v || '|' || d from %1 "
                                                      "where %2 order by id")
                                           .arg(tn, where),
                                       dir.filePath(QStringLiteral("t.db")))
            .join(u' ')
            .toStdString();
    };
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, v, d from %1 order by id;").arg(tn));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    const qsizetype seen = dialogs.MessageTexts().size();
    tab->InsertRecordClick();
    ASSERT_TRUE(G().StartEdit(TEditContext::ecUser)) << Pane().toStdString();
    G().GetColInfo(2, citData)->NewEditValue = QStringLiteral("new");
    G().GetColInfo(2, citData)->Modified = true;
    tab->AcceptRecordClick();
    ASSERT_FALSE(G().RowEditing());
    G().MoveCurrentCell(2, G().RowCount() - 1, true, true);
    QApplication::clipboard()->setText(QStringLiteral("p1\np2\n"));
    dialogs.AnswerMessage(mrYes);
    G().Paste();
    ASSERT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join(u'\n').toStdString();
    QStringList shown;
    for (int r = 3; r <= G().DataRowCount(); ++r)
        shown << G().GetCellText(1, r, false) + u'|' + G().GetCellText(2, r, false) + u'|' +
                     G().GetCellText(3, r, false);
    EXPECT_EQ(shown.join(u' ').toStdString(), client(QStringLiteral("id > 2")));
    EXPECT_EQ(client(QStringLiteral("id > 2")), "3|new|dflt 4|p1|dflt 5|p2|dflt");
    Edit(RowOf(QStringLiteral("new")), 2, QStringLiteral("changed"));
    Delete(RowOf(QStringLiteral("p1")));
    tab->FinishEditingClick();
    const QString said = dialogs.MessageTexts().mid(seen).join(u'\n');
    EXPECT_FALSE(said.contains(QStringLiteral("not known"))) << said.toStdString();
    EXPECT_EQ(client(QStringLiteral("1")), "1|a|x 2|b|y 3|changed|dflt 5|p2|dflt")
        << said.toStdString();
}

// Audit triggers of the kinds ordinary databases have: a log row written after an insert, update
// or delete, and a time stamp set before one. The result stays editable: an edit, a row added
// and a row deleted each change exactly their row, the log gets its rows, and a row edited or
// added shows the time stamp the server set, as read back. Only a table whose engine cannot undo
// a write (MariaDB's MyISAM) is refused where it has a trigger.
TEST_P(RecordEditOriginDb, ATableWithAuditTriggersIsEdited)
{
    const QString ta = DbTest::UniqueName("tvm_rea"), fn = ta + QStringLiteral("_f");
    drops << DbTest::DropTable(kind, ta) << DbTest::DropTable(kind, ta + QStringLiteral("_log"));
    if (kind == Kind::Pg)
        drops << QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(fn);
    const QString stamp = kind == Kind::Mysql ? QStringLiteral("timestamp null")
                                              : QStringLiteral("timestamp");
    DdlOn({QStringLiteral("create table %1 (id integer not null primary key, v varchar(20), ts ") +
               stamp + QLatin1Char(')'),
           "create table %1_log (op varchar(10))", "insert into %1 (id, v) values (1, 'r1')",
           "insert into %1 (id, v) values (2, 'r2')"},
          ta, fn);
    QStringList triggers;
    QString log; // the log's rows after the edit, the insert and the delete
    bool stamped = false;
    switch (kind) {
    case Kind::Pg:
        triggers = {PgTriggerFunction("insert into %1_log values (tg_op);"),
                    "create trigger %1_t after insert or update or delete on %1 for each row "
                    "execute function %2()"};
        log = QStringLiteral("DELETE INSERT UPDATE");
        break;
    case Kind::Mysql:
        triggers = {"create trigger %1_t after update on %1 for each row insert into %1_log "
                    "values ('UPDATE')"};
        log = QStringLiteral("UPDATE");
        break;
    case Kind::Firebird:
        triggers = {"create trigger %1_s for %1 before insert or update as begin new.ts = "
                    "current_timestamp; end",
                    "create trigger %1_t for %1 after update as begin insert into %1_log values "
                    "('UPDATE'); end"};
        log = QStringLiteral("UPDATE");
        stamped = true;
        break;
    case Kind::OdbcSqlite:
        triggers = {"create trigger %1_t after delete on %1 begin insert into %1_log values "
                    "('DELETE'); end"};
        log = QStringLiteral("DELETE");
        break;
    }
    DdlOn(triggers, ta, fn);
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, v, ts from %1 order by id;").arg(ta));
    ASSERT_EQ(G().DataRowCount(), 2) << Log().toStdString();
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    const QString dump =
        QStringLiteral("select %1 from %2 order by id").arg(Joined({"id", "v"}), ta);
    Edit(1, 2, QStringLiteral("e1"));
    EXPECT_EQ(ClientHex(dump), Hex(QStringLiteral("1|e1 2|r2")))
        << dialogs.MessageTexts().join("\n").toStdString();
    if (stamped)
        EXPECT_FALSE(G().GetCellText(3, 1, false).isEmpty()) << "the row as read back";
    ASSERT_NO_FATAL_FAILURE(Insert({{1, "3"}, {2, "n3"}}));
    ASSERT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(ClientHex(dump), Hex(QStringLiteral("1|e1 2|r2 3|n3")));
    if (stamped)
        EXPECT_FALSE(G().GetCellText(3, 3, false).isEmpty()) << "the row as the server wrote it";
    Delete(RowOf(QStringLiteral("r2")));
    tab->FinishEditingClick();
    EXPECT_EQ(ClientHex(dump), Hex(QStringLiteral("1|e1 3|n3")))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(ClientHex(QStringLiteral("select op from %1_log order by op").arg(ta)), Hex(log));
    EXPECT_FALSE(dialogs.MessageTexts().join(u'\n').contains(QStringLiteral("Couldn't")))
        << dialogs.MessageTexts().join("\n").toStdString();

    if (kind != Kind::Mysql)
        return;
    // A write MyISAM keeps whatever the transaction does cannot be undone when read back.
    const QString tm = DbTest::UniqueName("tvm_rem");
    drops << DbTest::DropTable(kind, tm);
    DdlOn({"create table %1 (id integer not null primary key, v varchar(20)) engine=MyISAM",
           "insert into %1 values (1, 'r1')",
           "create trigger %1_t after update on %1 for each row insert into %2_log values "
           "('UPDATE')"},
          tm, ta);
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, v from %1 order by id;").arg(tm));
    EXPECT_EQ(G().GridMode(), gmBrowse);
    EXPECT_TRUE(Pane().contains(QStringLiteral("cannot undo a change"))) << Pane().toStdString();
}

// The statement of an edit places its parameters by position: a table whose name holds the
// character that once stood for a parameter (U+0001) is written itself, never the table of the
// same name with "?" there, and the statement is not broken.
TEST_P(RecordEditOriginDb, ATableWhoseNameHoldsU0001IsEditedItself)
{
    if (kind == Kind::Firebird)
        GTEST_SKIP() << "a name with a control character is not a Firebird name";
    const QString base = DbTest::UniqueName("tvm_reu");
    const auto quoted = [&](const QString &name) {
        return kind == Kind::Mysql ? QLatin1Char('`') + name + QLatin1Char('`')
                                   : QLatin1Char('"') + name + QLatin1Char('"');
    };
    const QString odd = quoted(base + QChar(1) + QLatin1Char('x')),
                  twin = quoted(base + QStringLiteral("?x"));
    for (const QString &table : {odd, twin}) {
        drops << DbTest::DropTable(kind, table);
        DdlOn({"create table %1 (id integer not null primary key, v varchar(20))",
               "insert into %1 values (1, 'a')", "insert into %1 values (2, 'b')"},
              table, QString());
    }
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, v from %1 order by id;").arg(odd));
    ASSERT_EQ(G().DataRowCount(), 2) << Log().toStdString();
    ASSERT_NE(G().GridMode(), gmBrowse) << Pane().toStdString();
    Edit(1, 2, QStringLiteral("e1"));
    Delete(2);
    ASSERT_NO_FATAL_FAILURE(Insert({{1, "3"}, {2, "n3"}}));
    tab->FinishEditingClick();
    const QString said = dialogs.MessageTexts().join(u'\n');
    const auto rows = [&](const QString &table) {
        return ClientHex(
            QStringLiteral("select %1 from %2 order by id").arg(Joined({"id", "v"}), table));
    };
    EXPECT_EQ(rows(odd), Hex(QStringLiteral("1|e1 3|n3"))) << said.toStdString();
    EXPECT_EQ(rows(twin), Hex(QStringLiteral("1|a 2|b"))) << said.toStdString();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, RecordEditOriginDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
