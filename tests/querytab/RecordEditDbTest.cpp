// Record editing in a query tab as a user does it, on each test server and SQLite through
// ODBC: the in-place editor opened and left, typed into, the text editor, and results that
// must not be edited. Every row is read back afterwards and compared by the server itself.
#include "querytab/tabform/TabStatusBar.h"
#include "support/TabServerTest.h"

#include "../support/DesktopZone.h"
#include "../support/KeptByteBoundaries.h"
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

#include <random>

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

// Columns sized from the first rows of a result: after Ctrl+End the last rows' longer numbers
// show whole, a column the user sized keeps its width, and the current cell (at the view's
// right edge, right of the widened column) stays where it was and in view, so F2, or a key
// typed into it, opens its editor there and the text is written as typed.
TEST_P(RecordEditDb, ColumnsWidenForTheLastRowsAndTheCellThereIsEdited)
{
    const int rows = 400;
    const QString wide = DbTest::UniqueName("tvm_rwid");
    drops << DbTest::DropTable(kind, wide);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, u "
                                       "varchar(40), n bigint, s varchar(40))")
                            .arg(wide));
    for (qint64 i = 1; i <= rows; ++i)
        Conn().ExecuteDirect(QStringLiteral("insert into %1 values (%2, 'u%3', %3, 'x')")
                                 .arg(wide)
                                 .arg(i)
                                 .arg(i * i * i * i * i));
    for (const bool f2 : {true, false}) {
        SCOPED_TRACE(f2 ? "F2" : "typed into the cell");
        if (!f2) { // a tab of its own: a tab run again keeps the widths it had
            tab = std::make_unique<TTabForm>(tabInfo, &cm);
            tab->resize(900, 600);
            tab->show();
            tab->TabInitialize();
            QApplication::setActiveWindow(tab.get());
        }
        RunForEdit(QStringLiteral("select id, u, n, s from %1 order by id").arg(wide));
        ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
        const QString widest = G().GetCellText(3, rows, false);
        ASSERT_LT(G().ColWidths(3), G().GetTextWidth(widest)) << "sized from the first rows";
        // Column u sized by the user, its caption's edge dragged: the last column now ends
        // at the view's right edge.
        const QRect caption = G().CellRect(2, 0);
        const QPoint edge(caption.right(), caption.center().y());
        const QPoint to =
            edge + QPoint(G().viewport()->width() - G().CellRect(4, 0).right() - 3, 0);
        QTest::mousePress(G().viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(G().viewport(), to);
        QTest::mouseRelease(G().viewport(), Qt::LeftButton, {}, to);
        const int given = G().ColWidths(2);
        ASSERT_GT(given, caption.width());
        ASSERT_EQ(G().LeftCol(), 1);
        ASSERT_EQ(G().VisibleColCount(), 4);

        G().setFocus();
        Key(Qt::Key_End, Qt::ControlModifier); // to the new record's row
        for (int i = 0; i < 5; ++i) // the paint, then the widening after it
            QApplication::processEvents();
        ASSERT_EQ(G().Row(), rows + 1);
        ASSERT_EQ(G().Col(), 4);
        EXPECT_GE(G().ColWidths(3), G().GetTextWidth(widest));
        EXPECT_EQ(G().ColWidths(2), given);
        EXPECT_TRUE(G().Col() >= G().LeftCol() &&
                    G().Col() < G().LeftCol() + G().VisibleColCount())
            << "left " << G().LeftCol() << ", " << G().VisibleColCount() << " in view";

        // The editor opens on the cell, there; then the new record is given up and the last
        // row written.
        const QString typed = f2 ? QStringLiteral("via f2") : QStringLiteral("k");
        for (const int row : {rows + 1, rows}) {
            if (row == rows)
                Key(Qt::Key_Up);
            if (f2) {
                Key(Qt::Key_F2);
                ASSERT_TRUE(EditorShown()) << row;
                Key(Qt::Key_A, Qt::ControlModifier);
                Key(Qt::Key_Backspace);
                Type(typed);
            } else {
                Type(typed);
                ASSERT_TRUE(EditorShown()) << row;
            }
            EXPECT_EQ(G().InplaceEditor()->geometry(), G().CellRect(4, row)) << row;
            if (row > rows)
                for (int k = 0; k < 2 && G().RowEditing(); ++k)
                    Key(Qt::Key_Escape);
        }
        Key(Qt::Key_Up);
        EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
        EXPECT_EQ(Client(QStringLiteral("select s from %1 where id = %2").arg(wide).arg(rows)),
                  QStringList{typed});
    }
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
    const QString joins[] = {
        QStringLiteral("select a.id, a.s, b.id as next_id, b.s as next_s from %1 a "
                       "join %1 b on b.id = a.id + 1"),
        QStringLiteral("select a.id, b.s as next_s from %1 a join %1 b on b.id = a.id + 1"),
        QStringLiteral("select a.id, a.s, a.id as again from %1 a"),
    };
    for (const QString &join : joins) {
        const std::string sql = join.arg(table).toStdString();
        RunForEdit(join.arg(table));
        EXPECT_EQ(G().GridMode(), gmBrowse) << sql;
        EXPECT_TRUE(Pane().contains(QStringLiteral("more than one table")))
            << sql << ": " << Pane().toStdString();
    }

    // A renamed column is written to its own column, never to the column whose name it took.
    RunForEdit(QStringLiteral("select id, s as m from %1 where id = 3").arg(table));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    Goto(2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Type(QStringLiteral("Z"));
    Key(Qt::Key_Down);
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(Memo(3), kMixed);
    EXPECT_EQ(ServerValue(QStringLiteral("select s from %1 where id = 3").arg(table)).toString(),
              QStringLiteral("yZ"));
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
    // A record changed with every digit of a second the column holds (Firebird, like its
    // client, refuses more than four), a new one typed with four.
    const QString six = kind == Kind::Firebird ? QStringLiteral("2024-02-29 13:45:06.1234")
                                               : QStringLiteral("2024-02-29 13:45:06.123456");
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, 3, six));
    Key(Qt::Key_Up);
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    const int insertRow = G().RowCount() - 1;
    ASSERT_NO_FATAL_FAILURE(TypeInto(1, insertRow, QStringLiteral("4")));
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, insertRow, QStringLiteral("1999-12-31 23:59:59.9876")));
    Key(Qt::Key_Up);
    EXPECT_FALSE(G().RowEditing()) << Pane().toStdString();
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();

    // MariaDB prints all six digits; SQLite keeps the text as typed.
    const QStringList expected = kind == Kind::Mysql
                                     ? QStringList{six, "1999-12-31 23:59:59.987600"}
                                     : QStringList{six, "1999-12-31 23:59:59.9876"};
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

// Each text is typed into its own row of a table in the grid and posted, and written by the
// server's own client into the same row of a twin table as the literal of
// `UPDATE ... SET col = <literal>`: the two must hold the same, a refusal included (the grid's
// row then stays pending with the server's message, and is cancelled). The desktop's zone has
// a spring gap at 2024-03-31 02:00.
TEST_P(RecordEditDb, TypedTextIsStoredAsTheClientStoresTheSameLiteral)
{
    TDesktopZone zone("Europe/Berlin");
    struct Case
    {
        const char *column;
        QString typed;
        QString literal;
    };
    QString columns;   // the table's columns after its key
    QString shown;     // how the client prints a column (%1) for comparison
    QString shownBits; // the same for MariaDB's BIT columns
    std::vector<Case> cases;
    QString session; // the program's session settings, for the client
    const QString gap = QStringLiteral("2024-03-31T02:30:00");
    auto quoted = [](const QString &t) { return QLatin1Char('\'') + t + QLatin1Char('\''); };
    auto text = [&](const char *column, const QString &t) {
        cases.push_back({column, t, quoted(t)});
    };
    switch (kind) {
    case Kind::Pg:
        columns = "d date, ts timestamp(6), tz timestamptz(6), m money, f float8, t time(6), "
                  "u uuid, vb varbit default B'101', bo boolean, iv interval, nu numeric, "
                  "n2 numeric(9,2), t0 timestamp(0)";
        shown = "coalesce('[' || %1::text || ']', '<null>')";
        session = QStringLiteral("SET DateStyle = 'ISO, YMD'; SET TimeZone = '%1';")
                      .arg(ServerValue("select current_setting('TimeZone')").toString());
        text("d", "0044-03-15 BC");
        text("d", "1/2/2024");
        text("ts", "0044-03-15 10:00:00 BC");
        text("ts", gap);
        text("tz", "2024-06-01 12:00:00 +05");
        text("tz", "2024-06-01 12:00:00 UTC");
        text("tz", "2024-06-01T12:00:00Z");
        text("m", "1234567890123456.78");
        text("m", "92233720368547758.07");
        text("m", "$1,234.56");
        text("f", "Infinity");
        text("f", "-Infinity");
        text("t", "23:59:59.9999995");
        text("u", "a0eebc999c0b4ef8bb6d6bb9bd380a11");
        text("vb", "");
        for (const char *t : {"yes", "off", "0", " t ", "2"})
            text("bo", t);
        text("tz", "2024-10-27 02:30:00");
        text("tz", "2024-03-31 02:30:00");
        text("iv", "1 day 25:00:00.5");
        text("iv", "P1Y2M3DT4H5M6S");
        text("nu", "NaN");
        text("nu", "1e3");
        text("nu", "-0");
        text("d", "infinity");
        text("ts", "epoch");
        // Stored rounded to the column's scale, and read back as stored.
        text("n2", "1.005");
        text("t0", "2024-01-02 03:04:05.6");
        break;
    case Kind::Mysql:
        columns = "dt datetime(6), ts timestamp(6) null, b64 bit(64), b8 bit(8), tm time(6), "
                  "de decimal(10,2), da date, bo boolean, fl float";
        shown = "coalesce(%1, '<null>')";
        shownBits = "coalesce(hex(%1), '<null>')";
        text("dt", "2024-06-01 12:00:00 UTC");
        text("dt", gap);
        text("dt", "20240331023000");
        text("ts", "2024-06-01 12:00:00+05:00");
        text("ts", gap);
        for (const char *n : {"5", "0", "18446744073709551615"})
            cases.push_back({"b64", n, n});
        cases.push_back({"b8", "5", "5"});
        text("tm", "-00:00:01.5");
        text("tm", "1 10:00");
        text("de", "1e3");
        text("de", "1.005");
        text("da", "2024-02-30");
        text("da", "24-2-3");
        text("bo", "true");
        text("fl", "0.1");
        text("fl", "3.4e38");
        break;
    case Kind::Firebird:
        columns = "ts timestamp, t time, bo boolean, d date, n numeric(18,4)";
        shown = "coalesce(cast(%1 as varchar(40)), '<null>')";
        text("ts", gap);
        text("ts", "2024-03-31 02:30:00");
        text("t", "12:00:00.12345");
        text("t", "23:59:59.99995");
        for (const char *t : {"yes", "TRUE", " false ", "1"})
            text("bo", t);
        text("d", "31.12.2023");
        text("d", "12/31/2023");
        text("d", "TODAY");
        text("n", "1.23456");
        text("n", "1e3");
        break;
    default:
        columns = "i integer, r real, n numeric, a";
        // (quote() shows a real's 15 digits, too few to tell neighbouring doubles apart)
        shown = "typeof(%1) || ':' || quote(%1) || ':' || printf('%!.18e', %1)";
        for (const char *column : {"i", "r", "n"}) {
            for (const char *n : {"2.5", "1e3", "0x1F", "1e999", "9223372036854775808", "- 5",
                                  "- -0x10", "-0x8000000000000000", "0.74285260501"})
                cases.push_back({column, n, n});
            text(column, "abc");
        }
        for (const char *n : {"0x1F", "1e999", " 8", "+ 3.0", "-0x8000000000000000"})
            cases.push_back({"a", n, n});
        break;
    }
    const QString edited = DbTest::UniqueName("tvm_rtyp");
    const QString twin = DbTest::UniqueName("tvm_rtwn");
    drops << DbTest::DropTable(kind, edited) << DbTest::DropTable(kind, twin);
    const QStringList names = [&] {
        QStringList n;
        for (const QString &c : columns.split(QStringLiteral(", ")))
            n << c.section(u' ', 0, 0);
        return n;
    }();
    for (const QString &name : {edited, twin}) {
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, %2)")
                                .arg(name, columns));
        for (size_t i = 0; i < cases.size(); ++i)
            Conn().ExecuteDirect(
                QStringLiteral("insert into %1 (id) values (%2)").arg(name).arg(i + 1));
    }
    RunForEdit(QStringLiteral("select id, %1 from %2 order by id").arg(names.join(", "), edited));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const int row = int(i) + 1;
        ASSERT_NO_FATAL_FAILURE(TypeInto(int(names.indexOf(c.column)) + 2, row, c.typed));
        const qsizetype told = dialogs.MessageTexts().size();
        Key(Qt::Key_Down);
        if (G().RowEditing()) {
            EXPECT_GT(dialogs.MessageTexts().size(), told) << c.typed.toStdString();
            for (int k = 0; k < 2 && G().RowEditing(); ++k)
                Key(Qt::Key_Escape);
        }
        Client(session + QStringLiteral("UPDATE %1 SET %2 = %3 WHERE id = %4")
                             .arg(twin, QLatin1String(c.column), c.literal)
                             .arg(row));
    }
    for (const QString &column : names) {
        const QString read =
            QStringLiteral("select %1 from %2 order by id")
                .arg(QString(!shownBits.isEmpty() && column.startsWith(u'b') ? shownBits : shown)
                         .replace(QStringLiteral("%1"), column));
        const QStringList want = Client(session + read.arg(twin));
        const QStringList got = Client(session + read.arg(edited));
        ASSERT_EQ(want.size(), int(cases.size())) << want.join("\n").toStdString();
        for (size_t i = 0; i < cases.size(); ++i)
            if (cases[i].column == column)
                EXPECT_EQ(got.value(int(i)).toStdString(), want.value(int(i)).toStdString())
                    << column.toStdString() << " typed '" << cases[i].typed.toStdString() << "'";
    }
}

// SQLite reads a decimal typed into a number column (REAL, NUMERIC, none) as it reads the
// same literal written in SQL: a random sample of 3000 decimals (its reader lands some of
// them one unit in the last place away from a correctly rounding one), each posted through
// the record edit and compared with sqlite3's own UPDATE of a twin table.
TEST_P(RecordEditDb, TypedDecimalsAreReadAsSqliteReadsTheirLiteral)
{
    if (kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite's own reading of numbers";
    const int sample = 3000;
    std::mt19937 random(20261216);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution(from, to)(random); };
    QStringList typed;
    for (int i = 0; i < sample; ++i) {
        QString digits;
        const int count = pick(1, 18);
        for (int d = 0; d < count; ++d)
            digits += QChar(u'0' + pick(d == 0 ? 1 : 0, 9));
        QString t =
            pick(0, 1) ? QStringLiteral("0.") + digits : digits.insert(pick(1, count), u'.');
        if (pick(0, 3) == 0)
            t += QStringLiteral("e%1").arg(pick(-30, 30));
        typed << (pick(0, 4) == 0 ? u'-' + t : t);
    }
    const QString edited = DbTest::UniqueName("tvm_rdec");
    const QString twin = DbTest::UniqueName("tvm_rdtw");
    drops << DbTest::DropTable(kind, edited) << DbTest::DropTable(kind, twin);
    QString script = QStringLiteral("begin;\n");
    for (const QString &name : {edited, twin}) {
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer primary key, r real, "
                                           "n numeric, a)")
                                .arg(name));
        Client(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c "
                              "where x < %2) insert into %1 (id) select x from c")
                   .arg(name)
                   .arg(sample));
    }
    Conn().ExecuteDirect(QStringLiteral("pragma synchronous = off"));
    TDbQuery q(&Conn());
    q.SetSQL(QStringLiteral("select id, r, n, a from %1 order by id").arg(edited));
    q.Open();
    ASSERT_TRUE(q.CanModify()) << q.ReadOnlyReason().toStdString();
    for (int i = 0; i < sample; ++i) {
        q.SetRecNo(i + 1);
        q.Edit();
        for (int f = 1; f <= 3; ++f)
            q.Fields(f)->SetAsTypedText(typed[i]);
        q.Post();
        script += QStringLiteral("update %1 set r = %2, n = %2, a = %2 where id = %3;\n")
                      .arg(twin, typed[i])
                      .arg(i + 1);
    }
    script += QStringLiteral("commit;\n");
    const TestSupport::TClientOutput run =
        TestSupport::ClientRun(Kind::OdbcSqlite, dir.filePath(QStringLiteral("t.db")), script);
    ASSERT_TRUE(run.Ok) << run.Text.toStdString();
    QStringList differ;
    for (const char *c : {"r", "n", "a"})
        differ << Client(QStringLiteral("select e.id || ' %3: ' || printf('%!.20e', e.%3) || ' ' "
                                        "|| typeof(e.%3) || ', sqlite3: ' || printf('%!.20e', "
                                        "t.%3) || ' ' || typeof(t.%3) from %1 e join %2 t using "
                                        "(id) where e.%3 is not t.%3 or typeof(e.%3) <> "
                                        "typeof(t.%3)")
                             .arg(edited, twin, QLatin1String(c)));
    differ.removeAll(QString());
    for (QString &row : differ)
        row += QStringLiteral(" (typed %1)").arg(typed.value(row.section(u' ', 0, 0).toInt() - 1));
    EXPECT_EQ(differ, QStringList());
}

// A posted record is read back from the server: every text export of it then holds what the
// same export of the record fetched afresh holds (a money amount past a double's digits,
// MariaDB's FLOAT(7,2) 1.50, an SQLite integer column's 1e999), never the value as a double.
TEST_P(RecordEditDb, APostedRecordExportsAsWhenFetchedAfresh)
{
    const QString column = kind == Kind::Pg         ? "m money"
                           : kind == Kind::Mysql    ? "f float(7,2)"
                           : kind == Kind::Firebird ? "n numeric(18,4)"
                                                    : "i integer";
    const QStringList typed = kind == Kind::Pg
                                  ? QStringList{"1234567890123456.78", "92233720368547758.07"}
                              : kind == Kind::OdbcSqlite
                                  ? QStringList{"1e999", "9223372036854775808", "1e3"}
                                  : QStringList{"1.5", "2.25", "0001.50"};
    const QString edited = DbTest::UniqueName("tvm_rexp");
    drops << DbTest::DropTable(kind, edited);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, %2)")
                            .arg(edited, column));
    for (int i = 1; i <= typed.size(); ++i)
        Conn().ExecuteDirect(QStringLiteral("insert into %1 (id) values (%2)").arg(edited).arg(i));
    const QString select = QStringLiteral("select * from %1 order by id").arg(edited);
    RunForEdit(select);
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    for (int i = 0; i < typed.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(TypeInto(2, i + 1, typed[i]));
        Key(Qt::Key_Down);
        ASSERT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    }
    auto exported = [&](const char *name) {
        const QString path = dir.filePath(QLatin1String(name));
        dialogs.AnswerFile(path);
        tab->ExportQuick(efCSV);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    };
    const std::string posted = exported("posted.csv");
    RunForEdit(select);
    EXPECT_EQ(posted, exported("fetched.csv"));
}

// A record posted by typing into one of its cells is held as a fresh fetch holds it: every
// other cell (doubles of 17 digits, wide exact numbers, unsigned maxima, zoned stamps, blobs,
// NULLs, the classes of an untyped column) exports (CSV, INSERT statements), copies and sorts
// to the same bytes, after one edit and after a second edit of the same record.
TEST_P(RecordEditDb, APostedRecordIsHeldAsAFreshFetchHoldsIt)
{
    TDesktopZone desktop("Europe/Berlin");
    struct Layout
    {
        QString columns, values;
    };
    const Layout l =
        kind == Kind::Pg
            ? Layout{"d double precision, n numeric(40,0), w numeric(40,20), tz timestamptz(6), "
                     "b bytea, z text",
                     "0.30000000000000004, 1234567890123456789012345678901234567890, "
                     "12345678901234567890.12345678901234567890, '2024-03-31 02:30:00.123456+05:30', "
                     "'\\x00ff0a'::bytea, null"}
        : kind == Kind::Mysql
            ? Layout{"d double, n decimal(40,0), u bigint unsigned, ts timestamp(6) null, "
                     "b blob, z text",
                     "0.30000000000000004, 1234567890123456789012345678901234567890, "
                     "18446744073709551615, '2024-03-31 02:30:00.123456', x'00ff0a', null"}
        : kind == Kind::Firebird
            ? Layout{"d double precision, n numeric(18,4), w numeric(18,4), "
                     "tz timestamp, b blob, z varchar(10)",
                     "0.30000000000000004, 922337203685477.5807, -922337203685477.5808, "
                     "'2024-03-31 02:30:00.1234', x'00ff0a', null"}
            : Layout{"d double, a, c, e, b blob, z", "0.30000000000000004, '1', 1.0, "
                     "9223372036854775807, x'00ff0a', null"};
    const QString posted = DbTest::UniqueName("tvm_rpst");
    drops << DbTest::DropTable(kind, posted);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, "
                                       "s varchar(20), %2)")
                            .arg(posted, l.columns));
    for (int id : {1, 2})
        Conn().ExecuteDirect(QStringLiteral("insert into %1 values (%2, 'a', %3)")
                                 .arg(posted)
                                 .arg(id)
                                 .arg(l.values));
    const QString select = QStringLiteral("select * from %1 order by id").arg(posted);
    auto held = [&](const char *name) {
        std::string all;
        for (int format : {int(efCSV), int(efInsertStmts)}) {
            const QString path = dir.filePath(QLatin1String(name) + QString::number(format));
            dialogs.AnswerFile(path);
            tab->ExportQuick(format);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << format;
            all += file.readAll().replace(posted.toUtf8(), "T").toHex(' ').toStdString() + "\n";
        }
        G().SelectAll();
        G().Copy();
        all += QApplication::clipboard()->text().toUtf8().toHex(' ').toStdString();
        return all;
    };
    RunForEdit(select);
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, 1, QStringLiteral("b")));
    Key(Qt::Key_Down);
    ASSERT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    const std::string once = held("once");
    // The same record edited a second time, then sorted by a column the edit read back.
    ASSERT_NO_FATAL_FAILURE(TypeInto(2, 1, QStringLiteral("a")));
    Key(Qt::Key_Down);
    ASSERT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    G().SortColumn(1, sdDesc, false, false);
    const std::string twice = held("twice");
    RunForEdit(select);
    G().SortColumn(1, sdDesc, false, false);
    const std::string fetched = held("fetched");
    Conn().ExecuteDirect(QStringLiteral("update %1 set s = 'b' where id = 1").arg(posted));
    RunForEdit(select);
    EXPECT_EQ(once, held("fetchedb"));
    EXPECT_EQ(twice, fetched);
}

// Edit > Select All (which makes the first record's first cell the current one) and then
// typing, from a key cell and from a large-object cell of the third record: no cell of
// another record is written.
TEST_P(RecordEditDb, TypingAfterSelectAllWritesNoOtherRecord)
{
    const QString blobs = DbTest::UniqueName("tvm_rblb");
    drops << DbTest::DropTable(kind, blobs);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, b %2)")
                            .arg(blobs, DbTest::Types(kind).Blob));
    for (int id = 1; id <= 4; ++id)
        Conn().ExecuteDirect(QStringLiteral("insert into %1 (id) values (%2)").arg(blobs).arg(id));
    RunForEdit(QStringLiteral("select id, b from %1 order by id").arg(blobs));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    for (int col : {1, 2}) {
        Goto(col, 3);
        G().SelectAll();
        Type(QStringLiteral("99"));
        Key(Qt::Key_Down);
        if (G().RowEditing())
            Key(Qt::Key_Escape);
        EXPECT_EQ(Client(QStringLiteral("select id from %1 order by id").arg(blobs)),
                  (QStringList{"1", "2", "3", "4"}))
            << col;
    }
}

// Under formats that show neither the century nor the seconds, the editor opens with the whole
// value: a one-minute change of a time stamp and a one-day change of a date keep the rest.
TEST_P(RecordEditDb, AnEditorOpensWithTheWholeValueUnderAnyFormat)
{
    const QString dates = DbTest::UniqueName("tvm_rdat");
    drops << DbTest::DropTable(kind, dates);
    const bool fb = kind == Kind::Firebird;
    const QString fraction = fb ? "45.1234" : "45.123456";
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, ts %2, "
                                       "d date)")
                            .arg(dates, kind == Kind::Mysql ? "datetime(6)"
                                        : fb                ? "timestamp"
                                                            : "timestamp(6)"));
    Conn().ExecuteDirect(QStringLiteral("insert into %1 (id, ts, d) values (1, '2067-03-15 "
                                        "10:30:%2', '1899-12-30')")
                             .arg(dates, fraction));
    RunForEdit(QStringLiteral("select id, ts, d from %1").arg(dates));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    G().GetColInfo(2, citDisplay)->DisplayFormatString = QStringLiteral("dd/mm/yy hh:nn");
    G().GetColInfo(3, citDisplay)->DisplayFormatString = QStringLiteral("dd/mm/yy");
    Goto(2, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    // "2067-03-15 10:30": the minute's last digit.
    Key(Qt::Key_Home);
    for (int i = 0; i < 16; ++i)
        Key(Qt::Key_Right);
    Key(Qt::Key_Backspace);
    Type(QStringLiteral("1"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace);
    Type(QStringLiteral("1"));
    Key(Qt::Key_Down);
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    const QString cast = kind == Kind::Pg         ? "%1::text"
                         : kind == Kind::Firebird ? "cast(%1 as varchar(40))"
                                                  : "%1";
    const QString read =
        QStringLiteral("select %1 || ' ' || %2 from %3").arg(cast.arg("ts"), cast.arg("d"), dates);
    EXPECT_EQ(Client(kind == Kind::Mysql
                         ? QStringLiteral("select concat(ts, ' ', d) from %1").arg(dates)
                         : read),
              QStringList{QStringLiteral("2067-03-15 10:31:%1 1899-12-31").arg(fraction)});
}

// The grid's own copy of rows holding the values each server shows in a text of its own
// (infinities, NaN, dates before Christ, zoned time stamps, the edges of its number and time
// types, blanks around a text), pasted into the insert row of another table, stores the same
// values: compared by the server column by column and as the client prints them.
TEST_P(RecordEditDb, CopiedRowsPasteBackAsTheSameValues)
{
    TDesktopZone desktop("Europe/Berlin");
    QString columns; // after the key
    QStringList rows;
    QString shown = QStringLiteral("%1"); // how the client prints a column (%1)
    QString session;
    switch (kind) {
    case Kind::Pg:
        columns = "f float8, d date, ts timestamp, tz timestamptz, s varchar(20)";
        rows = {"'Infinity', '0044-03-15 BC', '0044-03-15 10:00:00.5 BC', "
                "'2024-06-01 12:00:00+05', ' x '",
                "'-Infinity', '2024-02-29', '2024-03-31 02:30:00', "
                "'2024-10-27 02:30:00.123456+02', 'a\"b'",
                "'NaN', null, null, null, 'z'"};
        shown = "coalesce('[' || %1::text || ']', '<null>')";
        session = "SET TimeZone = 'UTC';";
        break;
    case Kind::Mysql:
        columns = "f double, dt datetime(6), t time(6), n decimal(65,30), u bigint unsigned, "
                  "b bit(64), y year, s varchar(20)";
        rows = {"0.30000000000000004, '2024-03-31 02:30:00.000001', '838:59:59', "
                "'12345678901234567890123456789012345.123456789012345678901234567891', "
                "18446744073709551615, b'1000000000000000000000000000000000000000000000000000000"
                "000000001', 2155, ' x '",
                "1.7976931348623157e308, '0001-01-01 00:00:00', '-00:00:00.5', "
                "-0.000000000000000000000000000001, 0, 5, 1901, 'a\"b'",
                "5e-324, '9999-12-31 23:59:59.999999', '-838:59:59', 0, 1, 0, 0, 'z'"};
        shown = "coalesce(concat('[', %1, ']'), '<null>')";
        break;
    case Kind::Firebird:
        columns = "f double precision, ts timestamp, d date, t time, n numeric(18,4), "
                  "i bigint, s varchar(20)";
        rows = {"0.30000000000000004, '2024-03-31 02:30:00.1234', '0001-01-01', "
                "'23:59:59.9999', -922337203685477.5807, -9223372036854775807, ' x '",
                "1.7976931348623157e308, '9999-12-31 23:59:59.9999', '9999-12-31', "
                "'00:00:00.0001', 922337203685477.5807, 9223372036854775807, 'a\"b'",
                "1e-300, '1899-12-30 00:00:00', '1899-12-30', '12:00:00', 0, 0, 'z'"};
        shown = "coalesce('[' || cast(%1 as varchar(60)) || ']', '<null>')";
        break;
    default:
        columns = "i integer, r real, a, s text";
        rows = {"9223372036854775807, 9e999, 31, ' x '",
                "-9223372036854775808, -9e999, 2.5, '0x1F'",
                "0, 0.30000000000000004, 'abc', 'z'"};
        shown = "typeof(%1) || ':' || quote(%1)";
        break;
    }
    QStringList names{QStringLiteral("id")};
    for (const QString &c : columns.split(QStringLiteral(", ")))
        names << c.section(u' ', 0, 0);
    const QString from = DbTest::UniqueName("tvm_rsrc");
    const QString to = DbTest::UniqueName("tvm_rdst");
    drops << DbTest::DropTable(kind, from) << DbTest::DropTable(kind, to);
    for (const QString &name : {from, to})
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, %2)")
                                .arg(name, columns));
    for (int i = 0; i < rows.size(); ++i)
        Conn().ExecuteDirect(
            QStringLiteral("insert into %1 values (%2, %3)").arg(from).arg(i + 1).arg(rows[i]));
    const QString select =
        QStringLiteral("select %1 from %2 order by id").arg(names.join(QStringLiteral(", ")));
    RunForEdit(select.arg(from));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    G().SelectAll();
    G().Copy();
    const QString copied = QApplication::clipboard()->text();
    RunForEdit(select.arg(to));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    Goto(1, G().RowCount() - 1);
    dialogs.AnswerMessage(mrYes);
    G().Paste();
    EXPECT_FALSE(G().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    SCOPED_TRACE(copied.toStdString());
    for (const QString &column : names.mid(1)) {
        const QString read = session + QStringLiteral("select %1 from %2 order by id")
                                           .arg(QString(shown).replace("%1", column));
        EXPECT_EQ(Client(read.arg(to)), Client(read.arg(from))) << column.toStdString();
        // Equal as the server compares them (a double's every bit; PostgreSQL's NaN equals NaN).
        TDbQuery q(&Conn());
        q.SetSQL(QStringLiteral("select count(*) from %1 a join %2 b on b.id = a.id where a.%3 = "
                                "b.%3 or (a.%3 is null and b.%3 is null)")
                     .arg(from, to, column));
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), rows.size()) << column.toStdString();
    }
}

// A refused edit is never told as a success: after "Record updated." of row 1, an edit and a
// delete of row 2, which another session deleted, are refused, and the status pane no longer
// says the record was updated. A pasted row that hits a duplicate key shows the server's error
// once, and the rows before it stay.
TEST_P(RecordEditDb, ARefusedEditIsToldOnceAndNotAsASuccess)
{
    const char *writes[] = {"update", "delete"};
    for (const char *write : writes) {
        SCOPED_TRACE(write);
        DbTest::Ddl(Conn(), QStringLiteral("delete from %1 where id > 3").arg(table));
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 (id, s) values (4, 'd')").arg(table));
        RunForEdit(QStringLiteral("select id, s from %1 order by id").arg(table));
        ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
        TypeInto(2, 1, QLatin1String(write));
        Key(Qt::Key_Down);
        ASSERT_TRUE(Pane().contains(QStringLiteral("Record updated."))) << Pane().toStdString();
        Client(QStringLiteral("delete from %1 where id = 4").arg(table));
        const qsizetype seen = dialogs.MessageTexts().size();
        if (QLatin1String(write) == QLatin1String("update")) {
            TypeInto(2, 4, QStringLiteral("b"));
            Key(Qt::Key_Up);
        } else {
            G().SelectRows(4, false, true, false);
            dialogs.AnswerMessage(mrYes);
            tab->DeleteRecordClick();
        }
        const QStringList told = dialogs.MessageTexts().mid(seen);
        EXPECT_TRUE(told.join(u'\n').contains(QStringLiteral("another user")))
            << told.join(u'\n').toStdString();
        // The pane tells the failure, or that nothing was deleted.
        EXPECT_TRUE(Pane().contains(QStringLiteral("Couldn't update record.")) ||
                    Pane().contains(QStringLiteral("Deleted 0 records.")))
            << Pane().toStdString();
        if (G().RowEditing())
            Key(Qt::Key_Escape);
    }

    RunForEdit(QStringLiteral("select id, s from %1 order by id").arg(table));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    QApplication::clipboard()->setText(QStringLiteral("10\tp1\r\n1\tp2\r\n11\tp3\r\n"));
    Goto(1, G().RowCount() - 1);
    const qsizetype seen = dialogs.MessageTexts().size();
    dialogs.AnswerMessage(mrYes);
    G().Paste();
    const QStringList told = dialogs.MessageTexts().mid(seen);
    // The question, then the refusal once.
    EXPECT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.value(1).startsWith(QStringLiteral("Couldn't insert record:")))
        << told.join(u'\n').toStdString();
    if (G().RowEditing())
        Key(Qt::Key_Escape);
    EXPECT_EQ(Client(QStringLiteral("select id from %1 where id >= 10 order by id").arg(table)),
              QStringList{QStringLiteral("10")});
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

// A character past U+FFFF pasted into a latin1 cell is refused by the server as the client's
// literal is (error 1366), whatever its low half: it is never sent as bytes the column would
// store as other characters. A character latin1 holds is stored.
TEST_P(RecordEditDb, ACharacterALatin1CellCannotHoldIsRefused)
{
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "a column's own character set is MariaDB's";
    const QString latin = DbTest::UniqueName("tvm_rl1");
    drops << DbTest::DropTable(kind, latin);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, "
                                       "s varchar(20) character set latin1)")
                            .arg(latin));
    QStringList typed;
    for (const TKeptByteBoundary &b : KeptByteBoundaries())
        if (!b.KeptByte)
            typed << b.Text;
    typed << QStringLiteral("\u00e9");
    for (qsizetype i = 0; i < typed.size(); ++i)
        DbTest::Ddl(Conn(),
                    QStringLiteral("insert into %1 values (%2, 'x')").arg(latin).arg(i + 1));
    RunForEdit(QStringLiteral("select id, s from %1 order by id").arg(latin));
    ASSERT_EQ(G().GridMode(), gmEditInsert) << Pane().toStdString();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        SCOPED_TRACE(typed[i].toStdString());
        // Pasted into the cell's editor between two typed letters.
        TypeInto(2, int(i) + 1, QStringLiteral("a"));
        QApplication::clipboard()->setText(typed[i]);
        Key(Qt::Key_V, Qt::ControlModifier);
        Type(QStringLiteral("b"));
        const qsizetype told = dialogs.MessageTexts().size();
        Key(Qt::Key_Down);
        const bool held = i + 1 == typed.size();
        EXPECT_EQ(G().RowEditing(), !held) << Pane().toStdString();
        if (!held)
            EXPECT_TRUE(dialogs.MessageTexts().mid(told).join(u'\n').contains(
                QLatin1String("Incorrect string value")))
                << dialogs.MessageTexts().mid(told).join(u'\n').toStdString();
        for (int k = 0; k < 2 && G().RowEditing(); ++k)
            Key(Qt::Key_Escape);
    }
    QStringList want(typed.size() - 1, QStringLiteral("78"));
    want << QStringLiteral("61E962");
    EXPECT_EQ(Client(QStringLiteral("select hex(s) from %1 order by id").arg(latin)), want);
}

// The grid's Copy All, pasted on the insert row of an empty twin table, gives every row back
// as the server compares bytes: nulls as nulls, an empty text and empty bytes as such, bytes
// whole, a time stamp to its last digit, a text with a TAB. Copied without the bytes, the
// placeholder the copy holds is refused naming it, and nothing is pasted.
TEST_P(RecordEditDb, CopyAllPastedIntoATwinTableGivesTheRowsBack)
{
    const QString src = DbTest::UniqueName("tvm_rcs");
    const QString twin = DbTest::UniqueName("tvm_rct");
    drops << DbTest::DropTable(kind, src) << DbTest::DropTable(kind, twin);
    struct Types
    {
        QString b, u, ts;
    };
    const Types t = kind == Kind::Pg         ? Types{"bytea", "uuid", "timestamp(6)"}
                    : kind == Kind::Mysql    ? Types{"blob", "char(36)", "datetime(6)"}
                    : kind == Kind::Firebird ? Types{"blob", "varchar(36)", "timestamp"}
                                             : Types{"blob", "text", "timestamp"};
    for (const QString &name : {src, twin})
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, "
                                           "b %2, u %3, ts %4, s varchar(20))")
                                .arg(name, t.b, t.u, t.ts));
    const auto bytes = [&](const char *hex) {
        return kind == Kind::Pg ? QStringLiteral("decode('%1', 'hex')").arg(hex)
               : kind == Kind::Firebird && !*hex ? QStringLiteral("''")
                                                 : QStringLiteral("x'%1'").arg(hex);
    };
    const QString fine = kind == Kind::Firebird ? "10:30:45.1234" : "10:30:45.123456";
    const QString rows[] = {
        QStringLiteral("1, %1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '1967-03-15 %2', "
                       "'a\tb'")
            .arg(bytes("00ff10"), fine),
        QStringLiteral("2, null, null, null, ''"),
        QStringLiteral("3, %1, 'b1eebc99-9c0b-4ef8-bb6d-6bb9bd380a12', '2024-02-29 00:00:00', "
                       "null")
            .arg(bytes("")),
    };
    for (const QString &row : rows)
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (%2)").arg(src, row));
    const QString columns = QStringLiteral("id, b, u, ts, s");
    const auto same = [&](const char *c) {
        return kind == Kind::Mysql
                   ? QStringLiteral("binary a.%1 <=> binary c.%1").arg(c)
               : kind == Kind::OdbcSqlite
                   ? QStringLiteral("a.%1 is c.%1 and typeof(a.%1) = typeof(c.%1)").arg(c)
               : kind == Kind::Firebird
                   ? QStringLiteral("a.%1 is not distinct from c.%1 and octet_length(a.%1) is "
                                    "not distinct from octet_length(c.%1)")
                         .arg(c)
                   : QStringLiteral("a.%1 is not distinct from c.%1").arg(c);
    };
    const auto sameRows = [&] {
        TDbQuery q(&Conn());
        q.SetSQL(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and %3 and %4 "
                                "and %5 and %6 order by a.id")
                     .arg(src, twin, same("b"), same("u"), same("ts"), same("s")));
        q.Open();
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.Fields(0)->AsString();
        return ids;
    };
    const auto copyAllThenPaste = [&](bool fetchBlobs) {
        tab->GridManager.FetchBlobs = fetchBlobs;
        RunForEdit(QStringLiteral("select %1 from %2 order by id").arg(columns, src));
        tab->GridManager.CopyToClipboard(true, TCopyOptions(coData));
        const QString copied = QApplication::clipboard()->text();
        RunForEdit(QStringLiteral("select %1 from %2 order by id").arg(columns, twin));
        Goto(1, G().RowCount() - 1);
        dialogs.AnswerMessage(mrYes); // insert three records
        G().PasteText(copied, {}, {});
        return copied;
    };

    // Without the bytes: refused, naming the placeholder and its column.
    copyAllThenPaste(false);
    ASSERT_FALSE(dialogs.MessageTexts().isEmpty());
    EXPECT_TRUE(dialogs.MessageTexts().last().contains(QStringLiteral("\"[Blob]\"")) &&
                dialogs.MessageTexts().last().contains(QStringLiteral("column \"B\""),
                                                       Qt::CaseInsensitive))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(ServerValue(QStringLiteral("select count(*) from %1").arg(twin)).toInt(), 0);

    const qsizetype told = dialogs.MessageTexts().size();
    const QString copied = copyAllThenPaste(true);
    EXPECT_TRUE(copied.contains(QStringLiteral("1967-03-15 ") + fine)) << copied.toStdString();
    for (qsizetype i = told; i < dialogs.MessageTexts().size(); ++i)
        EXPECT_FALSE(dialogs.MessageTexts().at(i).startsWith(QStringLiteral("Couldn't")))
            << dialogs.MessageTexts().at(i).toStdString();
    EXPECT_EQ(sameRows(), QStringList({"1", "2", "3"})) << copied.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordEditDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
