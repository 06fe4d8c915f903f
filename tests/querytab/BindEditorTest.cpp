// The bind editor: the row check of each data type, the rows built from a tab's variables and
// written back, and the window itself offscreen (layouts, the kept "Advanced" setting, Esc).
#include "querytab/rundialogs/BindEditor.h"
#include "querytab/rundialogs/BindEditorRows.h"
#include "querytab/rundialogs/BindValueCheck.h"
#include "querytab/variables/BindObj.h"
#include "querytab/variables/BindParams.h"
#include "querytab/variables/VarManager.h"

#include "foundation/PrivateRegistryTest.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridbase/InplaceEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps one parameter's state in memory. It starts as an input of type ftUnknown, so a test can
// tell from a type still at ftUnknown that nothing was written back.
struct FakeParam : IBindParam
{
    // Not explicit, so that a list such as {{"n"}, {"new", "given"}} can build its entries from
    // names and values alone.
    FakeParam(const char *n, const char *v = "") : name(n), value(v) {}
    QString name;
    QString value;
    TParamType type = ptInput;
    TFieldType dataType = ftUnknown;
    QString Name() const override { return name; }
    TParamType ParamType() const override { return type; }
    void SetParamType(TParamType t) override { type = t; }
    TFieldType DataType() const override { return dataType; }
    void SetDataType(TFieldType t) override { dataType = t; }
    void Clear() override { value.clear(); }
    void SetAsString(const QString &t) override { value = t; }
    QString AsString() const override { return value; }
};

struct Params : IBindParams
{
    std::vector<FakeParam> list;
    int Count() const override { return int(list.size()); }
    // The reference points into the vector: a list that grows or is assigned anew while one is
    // held leaves it dangling. The tests fill the list first and then hand it over.
    IBindParam &Param(int i) override { return list[size_t(i)]; }
};

// Each format comes in two notations. Date, Time and DateTime are the wording the error texts
// quote, such as "Format expected: dd/mm/yyyy"; the Qt forms say the same as Qt patterns, where MM
// is the month and mm the minutes.
TEditFormats DayFirst()
{
    TEditFormats f;
    f.Date = "dd/mm/yyyy";
    f.Time = "hh:nn";
    f.DateTime = "dd/mm/yyyy hh:nn";
    f.QtDate = "dd/MM/yyyy";
    f.QtTime = "HH:mm";
    f.QtDateTime = "dd/MM/yyyy HH:mm";
    return f;
}

TEST(BindValueCheckTest, EachDataTypeAgainstItsValues)
{
    // One check has day-first formats and a decimal comma, the other default formats and a decimal
    // point. Both must outlive the table below, whose rows hold references to them.
    const TBindValueCheck day(DayFirst(), u',');
    const TBindValueCheck iso(TEditFormats(), u'.');
    struct Case
    {
        const TBindValueCheck &check;
        const char *type;
        const char *value;
        bool passes;
        // The text expected in error: only a refused date or time names a format. A refused number
        // such as "12a" leaves it empty, as does a value that passes. The two long integers sit at
        // the signed 64-bit edge: the lowest value passes, one above the highest does not.
        const char *error;
    } cases[] = {
        {day, "Integer", "", true, ""},
        {day, "Date", "[NULL]", true, ""},
        {day, "Integer", "-9223372036854775808", true, ""},
        {day, "BigInt", "9223372036854775808", false, ""},
        {day, "Int", "12a", false, ""},
        {day, "Float", "1,5", true, ""},
        {day, "Float", "1.5", false, ""}, // the program's separator is the comma
        {iso, "Float", "-1.5e3", true, ""},
        {iso, "NUMBER", "1,5", false, ""},
        {day, "Date", "03/04/2026", true, ""},
        {day, "Date", "2026-04-03", false, "Format expected: dd/mm/yyyy"},
        {day, "Date", "31/02/2026", false, "Format expected: dd/mm/yyyy"},
        {day, "Time", "13:05", true, ""},
        {day, "Time", "25:00", false, "Format expected: hh:nn"},
        {day, "Timestamp", "03/04/2026 13:05", true, ""},
        {day, "TimeStamp", "03/04/2026", false, "Format expected: dd/mm/yyyy hh:nn"},
        {day, "DateTime", "x", false, "Format expected: dd/mm/yyyy hh:nn"},
        // Without formats on the connection the ISO forms are read and named.
        {iso, "Date", "2026-04-03", true, ""},
        {iso, "Date", "03/04/2026", false, "Format expected: yyyy-mm-dd"},
        {iso, "Timestamp", "2026-04-03 13:05:06.250", true, ""},
        {iso, "Time", "1pm", false, "Format expected: hh:nn:ss"},
        // Types without a check take anything.
        {day, "String", "x", true, ""},
        {day, "BigDecimal", "x", true, ""},
        {day, "Currency", "x", true, ""},
    };
    for (const Case &c : cases) {
        // Starts with a leftover text, so the rows that expect an empty error also prove that the
        // check clears it.
        QString error = "stale";
        EXPECT_EQ(c.check(c.type, c.value, error), c.passes) << c.type << " " << c.value;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.type << " " << c.value;
    }
}

TEST(BindEditorRowsTest, RowsFromTheTabsVariablesAndBack)
{
    EXPECT_EQ(TBindObj::GetDataTypeFromString("bigdecimal"), ftFMTBcd);
    TVarManager vars;
    // One variable for each direction: n goes both ways, o is output, r is a result and q has none
    // set. The parameter "new" has no variable at all.
    vars.AddBindVar("n", "NUMBER", ptInputOutput);
    vars.AddBindVar("o", "VARCHAR2(30)", ptOutput);
    vars.AddBindVar("r", "INTEGER", ptResult);
    vars.AddBindVar("q", "DATE", ptUnknown);
    vars.SetBindVarValue("q", "01/02/2026", ptUnknown);
    Params p;
    p.list = {{"n"}, {"o"}, {"new", "given"}, {"r"}, {"\"q\""}};
    TBindEditorRows rows;
    rows.Fill(p, vars);
    // Five parameters give three rows, because the output o and the result r take no value from
    // the user. A parameter without a variable becomes an input String with its own value, and n
    // shows the 0.0 that its declaration gave it.
    ASSERT_EQ(rows.Rows.RowCount(), 3);
    const QStringList expected[] = {{"n", "InOut", "NUMBER", "0.0"},
                                    {"new", "In", "String", "given"},
                                    {"\"q\"", "Unknown", "DATE", "01/02/2026"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(rows.Rows.GetCell(c, r), expected[r].at(c)) << r << "," << c;
    // A row needs a cell for each column, so a single cell is refused. Reading past the last
    // column, 4 where the columns run from 0 to 3, gives an empty string instead.
    EXPECT_THROW(rows.Rows.AddRow({"a"}), Exception);
    EXPECT_EQ(rows.Rows.GetCell(4, 0), QString());

    rows.Rows.SetCell(TBindEditorRows::colDataType, 1, "BigDecimal");
    rows.Rows.SetCell(TBindEditorRows::colValue, 1, "12.50");
    // Row numbers are not parameter numbers: with o and r left out, row 2 belongs to p.list[4].
    rows.Rows.SetCell(TBindEditorRows::colParamType, 2, "In");
    rows.Rows.SetCell(TBindEditorRows::colValue, 2, "02/02/2026");
    // Writes to both sides: the variables get type, direction and value, and the parameters get
    // type and direction. A row without a variable declares one, here "new", which is then found
    // as "NEW" because case does not count.
    rows.Apply(p, vars);
    const TBindObj *added = vars.GetBindVarObjectByName("NEW");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FType, "BIGDECIMAL");
    EXPECT_EQ(added->FDataType, ftFMTBcd);
    EXPECT_EQ(added->FValue, "12.50");
    EXPECT_EQ(p.list[2].dataType, ftFMTBcd);
    // A quoted parameter name declares the variable that the quoted parameter finds.
    EXPECT_EQ(vars.GetBindVarObjectByName("q")->FParamType, ptInput);
    EXPECT_EQ(vars.GetBindVarValue("q"), "02/02/2026");
    EXPECT_EQ(p.list[4].type, ptInput);
    // A variable whose parameter had no row keeps what it was declared with.
    EXPECT_EQ(vars.GetBindVarObjectByName("o")->FParamType, ptOutput);
}

// Runs the modal window without a user: a test first queues a function with AnswerModal, then
// calls ShowBindEditor, which runs it on the open window and takes its return value as the
// window's result.
class BindEditorFormTest : public PrivateRegistryTest
{
protected:
    // Found by object name, as is the check box below; findChild gives null for an unknown name,
    // so the names in the form and here must change together.
    static TDataGrid &Grid(QDialog &d) { return *d.findChild<TDataGrid *>("BindGrid"); }
    static QCheckBox &Advanced(QDialog &d) { return *d.findChild<QCheckBox *>("AdvancedCheckBox"); }
    static QStringList Captions(TDataGrid &g)
    {
        QStringList c;
        // Data columns count from 1, and the last one is included.
        for (int i = 1; i <= g.DataColCount(); ++i)
            c << g.GetColCaption(i, citData);
        return c;
    }
    static void Screenshot(QDialog &d, const char *name)
    {
        // Pictures are written only when the environment names a folder for them, so an ordinary
        // run leaves no files.
        const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            d.grab().save(dir + "/" + name + ".png");
    }
    // Types into the current cell's editor and leaves the row, as the user would.
    static void Type(TDataGrid &g, int Col, int Row, const QString &Text)
    {
        // The cell must be current before its editor opens. Selecting everything lets the keys
        // replace the old text, and the text is stored before the edit ends so that the row check
        // sees it. A refused row stays in editing, which callers read from RowEditing.
        g.SetCol(Col);
        g.SetRow(Row);
        g.SetEditorMode(true);
        g.EnterEditorMode();
        ASSERT_NE(g.InplaceEditor(), nullptr);
        g.InplaceEditor()->selectAll();
        QTest::keyClicks(g.InplaceEditor(), Text);
        g.StoreEditorText();
        g.EndEdit(false, TEditContext::ecUser);
    }

    TScriptedDialogProvider dialogs;
    // Declared after dialogs, which it refers to, and so destroyed before it.
    TDialogProviderScope scope{dialogs};
};

TEST_F(BindEditorFormTest, LayoutsAdvancedSettingAndTheRowCheck)
{
    TVarManager vars;
    vars.AddBindVar("id", "INTEGER", ptInput);
    Params p;
    p.list = {{"id"}, {"name", "x"}};
    dialogs.AnswerModal([&](QDialog &d) {
        d.show();
        TDataGrid &g = Grid(d);
        EXPECT_EQ(d.windowTitle(), "Zure Zeva");
        EXPECT_FALSE(Advanced(d).isChecked());
        EXPECT_EQ(Captions(g), QStringList({"Name", "Value"}));
        EXPECT_EQ(g.DataRowCount(), 2);
        EXPECT_EQ(g.GetFixedDataCols(), 1);
        // Value is column 2 in this layout and column 4 in the advanced one, where ParamType and
        // DataType come in between.
        EXPECT_EQ(g.GetCellText(2, 1, false), "0");
        EXPECT_EQ(g.GetCellText(2, 2, false), "x");
        Screenshot(d, "bindeditor-simple");
        Advanced(d).click();
        EXPECT_EQ(Captions(g), QStringList({"Name", "ParamType", "DataType", "Value"}));
        EXPECT_EQ(g.GetCellText(3, 1, false), "INTEGER");
        EXPECT_EQ(g.GetColInfo(3, citData)->ButtonStyle, cbsListForce);
        EXPECT_TRUE(g.GetColInfo(3, citData)->LookupList->contains("BigDecimal"));
        EXPECT_GE(g.GetColInfo(4, citData)->MinWidth, 200);
        Screenshot(d, "bindeditor-advanced");
        // A value that does not fit its type is refused with the type named; the row stays.
        Type(g, 4, 2, "hello");
        EXPECT_FALSE(g.RowEditing());
        Type(g, 4, 1, "12x");
        EXPECT_TRUE(g.RowEditing());
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ShowBindEditor(p, vars, TBindValueCheck(TEditFormats(), u'.')), 1);
    // Just one message: "hello" in the String row passed without any.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList({"Couldn't validate value as INTEGER"}));
    // OK takes what was typed, a refused value too.
    EXPECT_EQ(vars.GetBindVarValue("id"), "12x");
    EXPECT_EQ(vars.GetBindVarValue("name"), "hello");
    // The parameter "name" had no variable, so OK declared one with the type its row showed.
    EXPECT_EQ(vars.GetBindVarType("name"), "STRING");

    // The next window opens in the advanced layout.
    dialogs.AnswerModal([&](QDialog &d) {
        EXPECT_TRUE(Advanced(d).isChecked());
        EXPECT_EQ(Grid(d).DataColCount(), 4);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ShowBindEditor(p, vars, {}), 1);
}

TEST_F(BindEditorFormTest, EscCancelsAndChangesNothing)
{
    TVarManager vars;
    vars.AddBindVar("d", "DATE", ptInput);
    vars.SetBindVarValue("d", "2026-01-01", ptInput);
    Params p;
    p.list = {{"d"}, {"e"}};
    dialogs.AnswerModal([&](QDialog &d) {
        d.show();
        TDataGrid &g = Grid(d);
        g.SetCol(2);
        g.SetRow(1);
        g.SetEditorMode(true);
        g.EnterEditorMode();
        // The keys go to the cell's editor if there is one, else to the grid, so the test does not
        // depend on which of them takes the typing.
        g.setFocus();
        QWidget *target = g.InplaceEditor() ? static_cast<QWidget *>(g.InplaceEditor()) : &g;
        QTest::keyClicks(target, "x");
        QTest::keyClick(target, Qt::Key_Escape);
        // A single Esc closes the whole window even with a cell in editing, and does not merely
        // end the edit.
        EXPECT_FALSE(d.isVisible());
        // Hands back the window's own result, so the 2 expected below comes from Esc and not from
        // a value chosen here.
        return d.result();
    });
    EXPECT_EQ(ShowBindEditor(p, vars, {}), 2);
    EXPECT_EQ(vars.GetBindVarValue("d"), "2026-01-01");
    // OK would have declared "e" and set the parameter types; after Esc neither has happened.
    EXPECT_EQ(vars.GetBindVarObjectByName("e"), nullptr);
    EXPECT_EQ(p.list[0].dataType, ftUnknown);

    // Nothing to ask: no window, and OK.
    vars.AddBindVar("o", "STRING", ptOutput);
    Params out;
    out.list = {{"o"}};
    // An output parameter gives no row, so the call returns 1 at once. No answer is queued for a
    // window here.
    EXPECT_EQ(ShowBindEditor(out, vars, {}), 1);
}

} // namespace

namespace {

TEST_F(BindEditorFormTest, TabInTheLastCellMovesOnToOK)
{
    TVarManager vars;
    Params p;
    p.list = {{"a"}, {"b"}};
    // Both are noted inside the window and judged after it closes, because GTEST_SKIP returns
    // without a value and cannot stand in a function that returns int.
    bool focused = false, onOK = false;
    dialogs.AnswerModal([&](QDialog &d) {
        d.show();
        QApplication::setActiveWindow(&d);
        auto &form = static_cast<TBindEditorExForm &>(d);
        TDataGrid &g = Grid(d);
        // Cell numbers start at 0 here, so count minus one is the last column and the last row.
        g.SetCol(g.ColCount() - 1);
        g.SetRow(g.RowCount() - 1);
        g.setFocus();
        // Lets the pending activation and focus events arrive before the focus is read.
        QApplication::processEvents();
        focused = QApplication::focusWidget() && form.isAncestorOf(QApplication::focusWidget());
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &g;
        QTest::keyClick(target, Qt::Key_Tab);
        onOK = form.OKButton->hasFocus();
        // Nothing closed the window on the way.
        EXPECT_TRUE(d.isVisible());
        return int(QDialog::Rejected);
    });
    ShowBindEditor(p, vars, {});
    if (!focused)
        GTEST_SKIP() << "the offscreen window did not take the focus";
    EXPECT_TRUE(onOK);
}

} // namespace
