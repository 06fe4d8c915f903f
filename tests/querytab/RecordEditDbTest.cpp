// Record editing in a query tab as a user does it, on each test server and SQLite through
// ODBC: the in-place editor opened and left, typed into, the text editor, and results that
// must not be edited. Every row is read back afterwards and compared by the server itself.
#include "querytab/tabform/TabStatusBar.h"
#include "support/TabServerTest.h"

#include "../support/ServerClient.h"

#include "output/export/ExportTypes.h"
#include "platform/db/DbQuery.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/TextEditorForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridbase/InplaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

const QString kMixed = QStringLiteral("line1\nline2\r\nline3");

class RecordEditDb : public TTabServerTest
{
protected:
    RecordEditDb() : TTabServerTest("tvm_red") {}

    void SetUp() override
    {
        TTabServerTest::SetUp();
        if (Stopped())
            return;
        kind = B().kind;
        table = DbTest::UniqueName("tvm_red");
        ref = DbTest::UniqueName("tvm_rref");
        drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, ref);
        // One column per way a display text can differ from the stored value.
        struct Types
        {
            QString f, n, ts, tz;
        };
        const Types t = kind == Kind::Pg ? Types{"double precision", "numeric(38,10)",
                                                 "timestamp(6)", "timestamptz(6)"}
                        : kind == Kind::Mysql ? Types{"double", "decimal(38,10)", "datetime(6)",
                                                      "timestamp(6) NULL"}
                        : kind == Kind::Firebird
                            ? Types{"double precision", "numeric(18,10)", "timestamp", "timestamp"}
                            : Types{"double", "numeric(38,10)", "timestamp", "timestamp"};
        const QString text = DbTest::Types(kind).Text;
        for (const QString &name : {table, ref})
            DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary "
                                               "key, f %2, n %3, ts %4, tz %5, s varchar(40), "
                                               "m %6)")
                                    .arg(name, t.f, t.n, t.ts, t.tz, text));
        // Firebird keeps tenths of milliseconds; PostgreSQL's zone column takes an offset.
        const QString frac1 = kind == Kind::Firebird ? "06.1234" : "06.123456";
        const QString frac2 = kind == Kind::Firebird ? "59.9999" : "59.999999";
        const QString zone = kind == Kind::Pg ? "+00" : "";
        const QString rows[] = {
            QStringLiteral("1, 3.141592653589793e0, -0.0000000001, '2024-02-29 13:45:%1', "
                           "'2024-02-29 13:45:%1%2', null")
                .arg(frac1, zone),
            QStringLiteral("2, 3.0000000000000004e-1, 1234.5678901234, '1999-12-31 23:59:%1', "
                           "'1999-12-31 23:59:%1%2', 'x'")
                .arg(frac2, zone),
            QStringLiteral("3, 1e0, 1, '2000-01-01 00:00:00', '2000-01-01 00:00:00%1', 'y'")
                .arg(zone),
        };
        for (const QString &name : {table, ref})
            for (const QString &row : rows) {
                TDbQuery q(&Conn());
                q.SetSQL(QStringLiteral("insert into %1 (id, f, n, ts, tz, s, m) values "
                                        "(%2, :m)")
                             .arg(name, row));
                q.Params().ParamByName(QStringLiteral("m")).SetValue(kMixed);
                q.ExecSQL();
            }
        QApplication::setActiveWindow(tab.get());
    }

    TDataGrid &G() { return tab->ResultsGrid(); }
    QString Pane() { return TTabStatusBar::PaneCaption(tab->StatusBar->ScriptMessagePanel); }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &G();
        QTest::keyClick(target, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    void Type(const QString &text)
    {
        for (QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QApplication::processEvents();
    }
    void Goto(int col, int row)
    {
        G().MoveCurrentCell(col, row, true, true);
        G().setFocus();
        QApplication::processEvents();
    }
    bool EditorShown() { return G().InplaceEditor() && G().InplaceEditor()->Visible(); }
    // F2 on the cell, the editor's text selected and typed over.
    void TypeInto(int col, int row, const QString &text)
    {
        Goto(col, row);
        Key(Qt::Key_F2);
        ASSERT_TRUE(EditorShown()) << col << "," << row;
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Backspace);
        Type(text);
    }
    QStringList Client(const QString &sql)
    {
        return TestSupport::ClientRows(kind, sql, dir.filePath(QStringLiteral("t.db")));
    }
    void RunForEdit(const QString &sql)
    {
        tab->State.ScriptOptions = soEditMode;
        Run(sql + QLatin1Char(';'));
    }
    QVariant ServerValue(const QString &sql)
    {
        TDbQuery q(&Conn());
        q.SetSQL(sql);
        q.Open();
        return q.RecordCount() ? q.Fields(0)->Value() : QVariant();
    }
    // The rows whose column equals the reference table's, as the server compares them.
    QList<int> SameAsReference(const QString &column)
    {
        TDbQuery q(&Conn());
        q.SetSQL(QStringLiteral("select a.id from %1 a join %2 b on b.id = a.id where a.%3 = "
                                "b.%3 or (a.%3 is null and b.%3 is null) order by a.id")
                     .arg(table, ref, column));
        q.Open();
        QList<int> ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.Fields(0)->AsInteger();
        return ids;
    }
    QString Memo(int id)
    {
        return ServerValue(QStringLiteral("select m from %1 where id = %2").arg(table).arg(id))
            .toString();
    }

    Kind kind = Kind::Pg;
    QString table, ref;
};

TEST_P(RecordEditDb, AnEditorOpenedAndLeftWritesNothing)
{
    RunForEdit(QStringLiteral("select id, f, n, ts, tz, s from %1 order by id").arg(table));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    // Formats that show less than is stored.
    G().GetColInfo(3, citDisplay)->DisplayFormatString = QStringLiteral("#,##0.00");
    G().GetColInfo(4, citDisplay)->DisplayFormatString = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    const int cols = 6;

    // Row 1: each cell opened with F2 and left with Tab, the record ended with Down.
    Goto(2, 1);
    for (int c = 2; c <= cols; ++c) {
        Key(Qt::Key_F2);
        ASSERT_TRUE(EditorShown()) << c;
        Key(c < cols ? Qt::Key_Tab : Qt::Key_Down);
    }
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    // Row 2: each cell opened and left downwards, so that every one ends its record.
    for (int c = 2; c <= cols; ++c) {
        Goto(c, 2);
        Key(Qt::Key_F2);
        ASSERT_TRUE(EditorShown()) << c;
        Key(Qt::Key_Down);
        EXPECT_FALSE(G().RowEditing()) << c;
    }
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_FALSE(Pane().contains(QStringLiteral("Record updated."))) << Pane().toStdString();

    const QList<int> all{1, 2, 3};
    for (const char *column : {"f", "n", "ts", "tz", "s"})
        EXPECT_EQ(SameAsReference(QLatin1String(column)), all) << column;
    EXPECT_TRUE(
        ServerValue(QStringLiteral("select s from %1 where id = 1").arg(table)).isNull());

    // The key of a new record opened and left is no value: the insert is empty.
    Goto(1, G().RowCount() - 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Key(Qt::Key_Up);
    EXPECT_TRUE(Pane().contains(
        QStringLiteral("Can't insert empty record. Press Escape to cancel insert.")))
        << Pane().toStdString();
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(G().RowEditing());
}

TEST_P(RecordEditDb, EditedTextKeepsItsLineBreaks)
{
    RunForEdit(QStringLiteral("select id, s, m from %1 order by id").arg(table));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();

    // In place: typed at the end, every other break stays as it was.
    Goto(3, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Type(QStringLiteral("X"));
    Key(Qt::Key_Down);
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(Memo(1), kMixed + QStringLiteral("X"));

    // The text editor: Ok without a change writes nothing, a change keeps the untouched breaks.
    struct Case
    {
        const char *name;
        QString typed; // appended to the last line; empty: no change
        QString stored;
    };
    const Case cases[] = {
        {"ok without a change", QString(), kMixed},
        {"last line changed", QStringLiteral("Y"), kMixed + QStringLiteral("Y")},
    };
    for (const Case &c : cases) {
        Goto(3, 2);
        dialogs.AnswerModal([&](QDialog &d) {
            auto &editor = static_cast<TTextEditorForm &>(d);
            if (!c.typed.isEmpty())
                editor.SynEdit1->SetText(editor.SynEdit1->Text() + c.typed);
            return int(QDialog::Accepted);
        });
        tab->ShowTextEditor();
        ASSERT_TRUE(G().RowEditing()) << c.name;
        EXPECT_EQ(G().GetColInfo(3, citDisplay)->Modified, !c.typed.isEmpty()) << c.name;
        G().setFocus();
        Key(Qt::Key_Down);
        EXPECT_FALSE(G().RowEditing()) << c.name;
        EXPECT_EQ(Memo(2), c.stored) << c.name;
    }
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
}

TEST_P(RecordEditDb, ATableReadTwiceIsNotEdited)
{
    // Each column must come from one occurrence of one table.
    struct Case
    {
        QString sql;
        bool driverTellsTheBase; // false: the SQLite driver reports an alias as the base name
    };
    const Case joins[] = {
        {QStringLiteral("select a.id, a.s, b.id as next_id, b.s as next_s from %1 a "
                        "join %1 b on b.id = a.id + 1"),
         true},
        {QStringLiteral("select a.id, b.s as next_s from %1 a join %1 b on b.id = a.id + 1"),
         true},
        {QStringLiteral("select a.id, a.s, a.id as again from %1 a"),
         kind != Kind::OdbcSqlite},
    };
    for (const Case &c : joins) {
        const std::string sql = c.sql.arg(table).toStdString();
        RunForEdit(c.sql.arg(table));
        if (!c.driverTellsTheBase && G().GridMode() != gmBrowse) {
            // Editable, but the renamed column is not written.
            EXPECT_TRUE(G().GetColInfo(3, citDisplay)->IsReadOnly()) << sql;
            continue;
        }
        EXPECT_EQ(G().GridMode(), gmBrowse) << sql;
        EXPECT_TRUE(Pane().contains(QStringLiteral("more than one table")))
            << sql << ": " << Pane().toStdString();
    }

    // A renamed column is written to its own column, or not at all where the driver cannot
    // tell which column it is; never to the column whose name it took.
    RunForEdit(QStringLiteral("select id, s as m from %1 where id = 3").arg(table));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    Goto(2, 1);
    Key(Qt::Key_F2);
    if (EditorShown())
        Type(QStringLiteral("Z"));
    Key(Qt::Key_Down);
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(Memo(3), kMixed);
    const QString s = ServerValue(QStringLiteral("select s from %1 where id = 3").arg(table))
                          .toString();
    EXPECT_TRUE(s == QStringLiteral("yZ") || (kind == Kind::OdbcSqlite && s == "y"))
        << s.toStdString();
}

TEST_P(RecordEditDb, ExportsReadTheRecordsNotTheInsertRow)
{
    RunForEdit(QStringLiteral("select id, s from %1 order by id").arg(table));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    // What the exporters and the printer count.
    EXPECT_EQ(tab->GridManager.GetRowCount(), 3);
    const QString path = dir.filePath(QStringLiteral("edit.csv"));
    dialogs.AnswerFile(path);
    tab->ExportQuick(efCSV);
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
                            "    print(json.dumps(list(csv.reader(f))))\n"),
             path});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList lines;
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        lines << cells.join(QLatin1Char(','));
    }
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList{"1,", "2,x", "3,y"}));
}

TEST_P(RecordEditDb, TypedTimeStampsKeepTheDigitsTheColumnHolds)
{
    RunForEdit(QStringLiteral("select id, ts from %1 order by id").arg(table));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    // A record changed with six digits of a second, a new one typed with four.
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, 3, QStringLiteral("2024-02-29 13:45:06.123456")));
    Key(Qt::Key_Up);
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    const int insertRow = G().RowCount() - 1;
    ASSERT_NO_FATAL_FAILURE(TypeInto(1, insertRow, QStringLiteral("4")));
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, insertRow, QStringLiteral("1999-12-31 23:59:59.9876")));
    Key(Qt::Key_Up);
    EXPECT_FALSE(G().RowEditing()) << Pane().toStdString();
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();

    // Firebird holds four digits, the others six (MariaDB prints all six, SQLite keeps text
    // with all six).
    const QStringList expected =
        kind == Kind::Firebird
            ? QStringList{"2024-02-29 13:45:06.1234", "1999-12-31 23:59:59.9876"}
        : kind == Kind::Pg
            ? QStringList{"2024-02-29 13:45:06.123456", "1999-12-31 23:59:59.9876"}
            : QStringList{"2024-02-29 13:45:06.123456", "1999-12-31 23:59:59.987600"};
    EXPECT_EQ(Client(QStringLiteral("select ts from %1 where id >= 3 order by id").arg(table)),
              expected);
    // The rows not edited are as they were.
    EXPECT_EQ(SameAsReference(QStringLiteral("ts")), (QList<int>{1, 2}));
}

// A posted row is read back from the server and shown as a fetched row is: its untouched time
// stamp shows and copies as before the post, and pasted into another row it is stored as held.
// On SQLite a second pass has one time stamp written with a "T", which makes the column text.
TEST_P(RecordEditDb, APostedRowShowsItsUntouchedTimeStampAsBefore)
{
    const QStringList extraRows = kind == Kind::OdbcSqlite
                                      ? QStringList{QString(), "4, '2000-01-02T00:00:00'"}
                                      : QStringList{QString()};
    int pasteInto = 1;
    for (const QString &extra : extraRows) {
        SCOPED_TRACE(extra.toStdString());
        if (!extra.isEmpty())
            Conn().ExecuteDirect(
                QStringLiteral("insert into %1 (id, ts) values (%2)").arg(table, extra));
        RunForEdit(QStringLiteral("select id, ts, s from %1 order by id").arg(table));
        ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
        const QString shown = G().GetCellText(2, 3, false);
        // Edit > Copy and Edit > Paste reach the grid as these calls.
        Goto(2, 3);
        G().Copy();
        const QString copied = QApplication::clipboard()->text();
        ASSERT_FALSE(copied.isEmpty());

        ASSERT_NO_FATAL_FAILURE(TypeInto(3, 3, extra.isEmpty() ? "z" : "w"));
        Key(Qt::Key_Up);
        ASSERT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
        EXPECT_EQ(G().GetCellText(2, 3, false).toStdString(), shown.toStdString());
        Goto(2, 3);
        G().Copy();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), copied.toStdString());

        // The copied cell pasted over another row's time stamp and posted.
        Goto(2, pasteInto);
        G().Paste();
        Key(Qt::Key_Down);
        EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
        const QStringList held =
            Client(QStringLiteral("select ts from %1 where id = 3").arg(table));
        EXPECT_EQ(Client(QStringLiteral("select ts from %1 where id = %2").arg(table).arg(pasteInto)),
                  held);
        EXPECT_EQ(G().GetCellText(2, pasteInto, false).toStdString(), shown.toStdString());
        ++pasteInto;
    }
}

TEST_P(RecordEditDb, ANumberOfAThousandDigitsIsWrittenAsTyped)
{
    // The most digits each column type holds exactly.
    struct Column
    {
        QString type;
        int digits;
    };
    const Column c = kind == Kind::Pg         ? Column{"numeric", 1000}
                     : kind == Kind::Mysql    ? Column{"decimal(65,0)", 65}
                     : kind == Kind::Firebird ? Column{"numeric(18,0)", 18}
                                              : Column{"numeric", 15};
    const QString numbers = DbTest::UniqueName("tvm_rnum");
    drops << DbTest::DropTable(kind, numbers);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, d %2)")
                            .arg(numbers, c.type));
    Conn().ExecuteDirect(QStringLiteral("insert into %1 (id, d) values (1, 0)").arg(numbers));
    Conn().ExecuteDirect(QStringLiteral("insert into %1 (id, d) values (2, 0)").arg(numbers));
    RunForEdit(QStringLiteral("select id, d from %1 order by id").arg(numbers));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();

    const QString held = QStringLiteral("7") + QString(c.digits - 1, u'3');
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, 1, held));
    Key(Qt::Key_Down);
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(Client(QStringLiteral("select d from %1 where id = 1").arg(numbers)),
              QStringList{held});

    // Past any double: a decimal column's server has the typed text to take or refuse, never
    // the program's own refusal.
    const QString thousand = QStringLiteral("9") + QString(999, u'8');
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, 2, thousand));
    Key(Qt::Key_Up);
    for (const QString &m : dialogs.MessageTexts())
        EXPECT_FALSE(m.contains(QStringLiteral("FMTBcd"))) << m.right(200).toStdString();
    if (kind == Kind::Pg) {
        EXPECT_FALSE(G().RowEditing());
        EXPECT_EQ(Client(QStringLiteral("select d from %1 where id = 2").arg(numbers)),
                  QStringList{thousand});
    }
    if (G().RowEditing())
        Key(Qt::Key_Escape);
}

// A typed value is stored as itself and nothing in it runs as SQL, whatever character set the
// session speaks and whether the server reports it: in Big5 an escaped quote's backslash is
// the second byte of the character before it.
TEST_P(RecordEditDb, ATypedValueNeverLeavesItsLiteral)
{
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "the session's character set is chosen by SET NAMES on MariaDB";
    const QString typed = QStringLiteral("中', f = 0 -- ");
    // Untracked first: the session's set is then unknown to the program unless it asks.
    for (const bool tracked : {false, true}) {
        SCOPED_TRACE(tracked ? "tracked" : "untracked");
        Run(QStringLiteral("SET session_track_system_variables = %1;\nSET NAMES utf8mb4;\n"
                           "SET NAMES big5;\n")
                .arg(tracked ? QStringLiteral("DEFAULT") : QStringLiteral("''")));
        RunForEdit(QStringLiteral("select id, s, f from %1 order by id").arg(table));
        ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
        const int row = tracked ? 2 : 3;
        Goto(2, row);
        Key(Qt::Key_F2);
        ASSERT_TRUE(EditorShown());
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Backspace);
        // A character no key of the test's keyboard carries arrives as the text of a key event.
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(ch), Qt::NoModifier);
        QApplication::processEvents();
        Key(Qt::Key_Up);
        EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
        EXPECT_EQ(Client(QStringLiteral("select hex(s) from %1 where id = %2").arg(table).arg(row)),
                  QStringList{QString::fromLatin1(typed.toUtf8().toHex().toUpper())});
        EXPECT_EQ(SameAsReference(QStringLiteral("f")), (QList<int>{1, 2, 3}));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordEditDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
