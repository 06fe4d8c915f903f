/*
 * Exercises the variable manager in memory, with small fakes for parameters, calls and result
 * sets. Values follow one path: a variable is declared or set, the pre-run step copies it into the
 * parameters of a query, and the post-run step copies outputs back into variables. The manager
 * also keeps column settings and the values that scripts take from a result's columns. Names are
 * matched without regard to case throughout, and each test builds its own manager, so no state
 * passes between them.
 */
#include "querytab/variables/VarManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct FakeParam : IBindParam
{
    FakeParam(const char *n, TParamType t = ptInput) : name(n), type(t) {}
    QString name;
    TParamType type = ptInput;
    TFieldType dataType = ftUnknown;
    // Together with isNull this tells three outcomes apart: never assigned, assigned as empty
    // text, and set to null through Clear.
    std::optional<QString> value; // nullopt: unassigned
    bool isNull = false;

    QString Name() const override { return name; }
    TParamType ParamType() const override { return type; }
    void SetParamType(TParamType t) override { type = t; }
    TFieldType DataType() const override { return dataType; }
    void SetDataType(TFieldType t) override { dataType = t; }
    void Clear() override
    {
        isNull = true;
        value = QString();
    }
    void SetAsString(const QString &t) override { value = t; }
    QString AsString() const override { return value.value_or(QString()); }
};

struct FakeParams : IBindParams
{
    std::vector<FakeParam> params;
    int Count() const override { return int(params.size()); }
    IBindParam &Param(int i) override { return params[i]; }
};

struct FakeCall : IBindSProcCall
{
    QStringList args;
    QString result;
    bool hasResult = false;
    QString GetParamVarFromIndex(int i) const override
    {
        // When the call has a result, parameter 0 is that result and the arguments move up by one:
        // parameter 1 reads args[0], and parameter 0 gives -1 and so an empty name. A number past
        // the end gives an empty name too.
        const int k = hasResult ? i - 1 : i;
        return k >= 0 && k < args.size() ? args[k] : QString();
    }
    QString ResultVarName() const override { return result; }
};

TEST(BindVarTest, DeclarationTypesAndInitialValues)
{
    struct Case
    {
        const char *type;
        const char *stored;
        TFieldType dataType;
        const char *initial;
    };
    // Types are stored in upper case with any length kept, and CURSOR is stored as REFCURSOR. The
    // first value depends on the type: 0.0 for NUMBER and FLOAT, 0 for the whole numbers, else
    // empty. INT64 starts at 0 although its data type stays ftUnknown.
    const Case cases[] = {
        {"NUMBER", "NUMBER", ftFloat, "0.0"},
        {"float", "FLOAT", ftFloat, "0.0"},
        {"Integer", "INTEGER", ftLargeint, "0"},
        {"int64", "INT64", ftUnknown, "0"},
        {"VARCHAR2(30)", "VARCHAR2(30)", ftUnknown, ""},
        {"CURSOR", "REFCURSOR", ftCursor, ""},
        {"refcursor", "REFCURSOR", ftCursor, ""},
        {"clob", "CLOB", ftWideMemo, ""},
        {"string", "STRING", ftWideString, ""},
        {"fmtbcd", "FMTBCD", ftFMTBcd, ""},
        {"Date", "DATE", ftDate, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        TVarManager m;
        m.AddBindVar("x", c.type, ptInput);
        const TBindObj *b = m.GetBindVarObjectByName("x");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->FType, c.stored);
        EXPECT_EQ(b->FDataType, c.dataType);
        EXPECT_EQ(b->FValue, c.initial);
    }
}

TEST(BindVarTest, TypeNamesAndDirections)
{
    // Turns each type into its name and back. Three do not return to themselves, because their
    // name is read as the wide or large type: ftString, for example, comes back as ftWideString.
    for (int i = 0; i <= ftSingle; ++i)
        EXPECT_EQ(TBindObj::GetDataTypeFromString(TBindObj::GetDataTypeAsString(TFieldType(i))),
                  i == ftString    ? ftWideString // the short name wins
                  : i == ftInteger ? ftLargeint
                  : i == ftMemo    ? ftWideMemo
                                   : TFieldType(i));
    EXPECT_EQ(TBindObj::GetDataTypeAsString(ftWideMemo), "WideMemo");
    // A type number outside the known ones throws, whereas an unknown type name is read as
    // ftUnknown.
    EXPECT_THROW(TBindObj::GetDataTypeAsString(TFieldType(52)), EVarManagerError);
    EXPECT_EQ(TBindObj::GetDataTypeFromString("nonsense"), ftUnknown);

    const std::pair<const char *, TParamType> dirs[] = {{"none", ptUnknown},
                                                        {"INPUT", ptInput},
                                                        {"out", ptOutput},
                                                        {"InOut", ptInputOutput},
                                                        {"inputoutput", ptInputOutput},
                                                        {"res", ptResult}};
    for (const auto &[text, type] : dirs)
        EXPECT_EQ(TBindObj::GetParamTypeFromString(text), type) << text;
    TBindObj b;
    b.SetParamTypeAsString("output");
    // Several spellings are read but one is written: "output" comes back as "Out". An unknown
    // direction throws when set.
    EXPECT_EQ(b.ParamTypeAsString(), "Out");
    EXPECT_THROW(b.SetParamTypeAsString("sideways"), EVarManagerError);
}

TEST(BindVarTest, NamesRedeclarationAndUndeclaredValues)
{
    TVarManager m;
    // Blanks and colons in front are dropped before the name is stored, and lookups do the same.
    // The stored name keeps its spelling, "Amount".
    m.AddBindVar("  ::Amount", "number", ptInput);
    m.SetBindVarValue("amount", "12.5", ptInput);
    for (const char *name : {"Amount", ":AMOUNT", "::amount", "\t amount "})
        EXPECT_EQ(m.GetBindVarValue(name), "12.5") << name;
    EXPECT_EQ(m.GetBindVarObjectByName("amount")->FName, "Amount");
    // Declaring a name again resets its value, here from 12.5 to 0.0, and reuses the entry instead
    // of adding a second one.
    m.AddBindVar("AMOUNT", "NUMBER", ptInput);
    EXPECT_EQ(m.GetBindVarValue("amount"), "0.0");
    EXPECT_EQ(m.BindVarList.size(), 1u);

    // Setting a value for an unknown name declares it as STRING.
    m.SetBindVarValue("fresh", "v", ptOutput);
    EXPECT_EQ(m.GetBindVarType("fresh"), "STRING");
    EXPECT_EQ(m.GetBindVarObjectByName("fresh")->FDataType, ftWideString);
    EXPECT_EQ(m.GetBindVarObjectByIndex(5), nullptr);
    // Deleting a name that does not exist still reports success.
    EXPECT_TRUE(m.DeleteBindVar("nothing"));
}

TEST(BindVarTest, PreRunPassesValuesNullsAndEmptyText)
{
    TVarManager m;
    m.AddBindVar("s", "string", ptInput);
    m.AddBindVar("n", "number", ptInput);
    m.AddBindVar("nul", "varchar2", ptInputOutput);
    m.AddBindVar("o", "string", ptOutput);
    m.SetBindVarValue("n", "", ptInput);
    // The null text is compared without case, so "[NULL]" matches the "[null]" given to the
    // pre-run step. The ptInput passed here does not replace the declared direction, which is
    // still ptInputOutput afterwards.
    m.SetBindVarValue("nul", "[NULL]", ptInput);
    m.SetBindVarValue("o", "keep out", ptOutput);
    FakeParams p;
    p.params = {{"\"s\""}, {"n"}, {"nul"}, {"o"}, {"other"}};
    // A type set in advance shows that a parameter without a variable is left alone.
    p.params[4].dataType = ftInteger;
    m.ProcessParamsPreRun(p, "[null]");
    // Empty text in a string variable is passed as empty text, not as null. An empty number is
    // left unassigned and gets only its type, and an output gets its direction but never its
    // value.
    EXPECT_EQ(p.params[0].value, QString());
    EXPECT_FALSE(p.params[0].isNull);
    EXPECT_EQ(p.params[1].value, std::nullopt);
    EXPECT_EQ(p.params[1].dataType, ftFloat);
    EXPECT_TRUE(p.params[2].isNull);
    EXPECT_EQ(p.params[2].type, ptInputOutput);
    EXPECT_EQ(p.params[3].value, std::nullopt);
    EXPECT_EQ(p.params[3].type, ptOutput);
    EXPECT_EQ(p.params[4].dataType, ftInteger);
}

TEST(BindVarTest, PostRunCopiesOutputsBack)
{
    TVarManager m;
    m.AddBindVar("a", "number", ptOutput);
    m.AddBindVar("b", "number", ptOutput);
    FakeParams p;
    p.params = {{"ret", ptResult}, {"p1", ptOutput}, {"p2", ptInputOutput}, {"p3", ptInput}};
    p.params[0].value = "R";
    p.params[1].value = "1";
    p.params[2].value = "2";
    p.params[3].value = "3";
    FakeCall call;
    call.hasResult = true;
    // Arguments are matched by position after the result: p1 goes to a, p2 stands for a literal
    // and has no variable to fill, and p3 is input only, so b keeps 0.0.
    call.args = {":a", "'literal'", ":b"};
    m.ProcessParamsPostRun(p, &call);
    EXPECT_EQ(m.GetBindVarValue("a"), "1");
    EXPECT_EQ(m.GetBindVarValue("b"), "0.0"); // input only
    // The call names no result variable, so the result goes to one called FunctionResult.
    EXPECT_EQ(m.GetBindVarValue("FunctionResult"), "R");

    FakeParams plain;
    plain.params = {{"b", ptOutput}, {"x", ptOutput}};
    plain.params[0].value = "7";
    plain.params[1].dataType = ftDataSet;
    // Without a call the parameters are matched by their own names. Type ftDataSet on x throws,
    // but b comes earlier in the list and has already received its 7.
    EXPECT_THROW(m.ProcessParamsPostRun(plain, nullptr), EVarManagerError);
    EXPECT_EQ(m.GetBindVarValue("b"), "7");
}

TEST(BindVarTest, NumberMasks)
{
    // In a number format 9 becomes # and 0 stays, G and D become comma and point, and L, U or $
    // becomes a quoted dollar sign. So L9G999D99 turns into "$"#,###.##. A leading KH_ is dropped,
    // and a width such as A20 comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"999,990.99", "###,##0.##"},
        {"$9,999.99", "\"$\"#,###.##"},
        {"L9G999D99", "\"$\"#,###.##"},
        {"9.99EEEE", "#.##E+"},
        {"A20", "A20"},
        {"a9", "a9"}, // a text width, though it holds a 9
        {"~999", "999"},
        {"KH_#,##0.000", "#,##0.000"},
        {"kh_x", "x"},
        {"99DATE", "##"},
        {"u999", "\"$\"###"},
    };
    for (const auto &[format, mask] : cases)
        EXPECT_EQ(TVarManager::ConvertNumberMask(format), mask) << format;
}

TEST(BindVarTest, ColumnSettings)
{
    TVarManager m;
    m.AddColumnSetting("ENAME", csHeading, "\"Employee\"");
    m.AddColumnSetting("ename", csJustify, "right");
    m.AddColumnSetting("ename", csFormat, "999");
    // The quoted name is a column apart from plain sal, so each of the two keeps its own settings.
    m.AddColumnSetting("\"sal\"", csJustify, "xyz");
    m.AddColumnSetting("sal", csBlobExt, " .txt. ");
    TColSettingsObj *e = m.GetColumnSettings("ename");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FName, "ENAME");
    // The argument is the fallback, used only when no heading is set. An unknown justification
    // such as "xyz" likewise leaves the caller's alignment in force.
    EXPECT_EQ(e->GetHeading("x"), "Employee");
    EXPECT_EQ(e->GetAlignment(TColAlignment::taLeftJustify), TColAlignment::taRightJustify);
    EXPECT_EQ(e->FFormat, "###");
    TColSettingsObj *q = m.GetColumnSettings("\"sal\"");
    EXPECT_EQ(q->GetAlignment(TColAlignment::taCenter), TColAlignment::taCenter);
    // Blanks and dots around the extension are removed.
    EXPECT_EQ(m.GetColumnSettings("sal")->FBlobExtension, "txt");

    // An empty heading counts as set and is shown as empty; only clearing it brings the fallback
    // back. The pointer e sees each change because the settings object stays the same, but it must
    // not be used after ClearColumnSettings.
    m.AddColumnSetting("ename", csHeading, "");
    EXPECT_EQ(e->GetHeading("ENAME"), "");
    m.ClearColumnSetting("ename", csHeading);
    EXPECT_EQ(e->GetHeading("ENAME"), "ENAME");
    m.AddColumnSetting("ename", csOnOff, "off");
    EXPECT_FALSE(e->FOn);
    m.ClearColumnSetting("ename", csOnOff);
    EXPECT_TRUE(e->FOn);
    EXPECT_THROW(m.AddColumnSetting("", csAlias, "x"), EVarManagerError);
    m.ClearColumnSettings("ENAME");
    EXPECT_EQ(m.GetColumnSettings("ename"), nullptr);
}

struct RowsDataSet : IVarDataSet
{
    QStringList fields;
    QList<QStringList> rows;
    // No row is current at first: FieldText may be called only after MoveTo has returned true. A
    // refused move leaves the current row as it was.
    int current = -1;
    int FieldCount() const override { return int(fields.size()); }
    QString FieldName(int i) const override { return fields[i]; }
    int RecordCount() const override { return int(rows.size()); }
    bool MoveTo(int r) override
    {
        if (r < 0 || r >= rows.size())
            return false;
        current = r;
        return true;
    }
    QString FieldText(int i) const override { return rows[current][i]; }
};

TEST(BindVarTest, NewValueTakesTheLastRow)
{
    TVarManager m;
    m.AddScriptColVar("deptno", "dn");
    // A second variable for the same column replaces the first, so dn never gets a value and the
    // list holds one entry.
    m.AddScriptColVar("DEPTNO", "last_dept");
    RowsDataSet ds;
    ds.fields = {"ENAME", "DeptNo"};
    m.FillPrompVarsFromColumns(&ds);
    // A result without rows sets nothing. With three rows the last one counts, so last_dept
    // becomes 30.
    EXPECT_EQ(m.GetCacheVar("last_dept"), nullptr);
    ds.rows = {{"a", "10"}, {"b", "20"}, {"c", "30"}};
    m.FillPrompVarsFromColumns(&ds);
    EXPECT_EQ(m.GetCacheVar("LAST_DEPT")->FValue, "30");
    EXPECT_EQ(m.GetCacheVar("dn"), nullptr);
    EXPECT_EQ(m.ColVarList.size(), 1u);
}

TEST(BindVarTest, DataSetsHeldByVariables)
{
    TVarManager m;
    auto owned = std::make_unique<RowsDataSet>();
    // Keeps the address, because the manager takes over ownership in the next call.
    IVarDataSet *raw = owned.get();
    m.SetBindVarDataSet("rc", std::move(owned));
    // Storing a result set under an unknown name declares an output variable of type REFCURSOR.
    EXPECT_EQ(m.GetBindVarType("rc"), "REFCURSOR");
    EXPECT_EQ(m.GetBindVarObjectByName("rc")->FParamType, ptOutput);
    EXPECT_TRUE(m.IsDataSetInBindList(raw));
    EXPECT_EQ(m.GetBindVarDataSet(":rc"), raw);
    m.SetBindVarDataSet("rc", std::make_unique<RowsDataSet>());
    // The new set has taken the old one's place, so raw serves only for comparing addresses and
    // must not be followed.
    EXPECT_FALSE(m.IsDataSetInBindList(raw));
}

} // namespace
