/*
 * Checks how an existing workbook is opened as a template, changed and saved to a target. Each
 * successful case has a Python script make the template, opens it with OpenXlsxTemplate, writes
 * cells or adds sheets, calls Save, and then examines a JSON dump of the result. The dump gives
 * cell values and formats as well as package details such as entries and content types, so the
 * tests can see both what was written and what had to survive. Sheet indexes count from 0, rows
 * and columns from 1. Tests with a table of cases make a new template for each case, because the
 * options or the target differ or the last output must not leak into the next.
 */
#include "WorkbookDump.h"
#include "WorkbookTestSupport.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/Workbook.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using WorkbookDump::At;

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty string, so a missing key shows up as a failed comparison.
QStringList Strings(const QJsonValue &Array)
{
    QStringList list;
    for (const QJsonValue &v : Array.toArray())
        list.append(v.toString());
    return list;
}

class XlsxTemplateWorkbookTest : public WorkbookFileTest
{
protected:
    // Runs before each test, since the templates cannot be made without openpyxl.
    void SetUp() override { RequirePython("openpyxl", "python3-openpyxl"); }

    // A template made by openpyxl; see make_template.py for what it holds.
    QString MakeTemplate(const QString &Name, const QStringList &Options = {})
    {
        // The same name gives the same path, so a later call in one test replaces the earlier
        // template.
        const QString path = Dir.filePath(Name);
        QString error;
        WorkbookDump::Run(Python, QStringLiteral("make_template.py"),
                              QStringList{path} + Options, &error);
        // An ASSERT cannot be used in a function that returns a value, so after a failed script
        // the test is marked as failed but goes on with the path.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    // A cell that is not in the dump gives an empty object, whose "v" is Undefined. That differs
    // from the Null of a cell that exists without a value.
    static QJsonObject Cell(const QJsonObject &Dump, const QString &Sheet, const QString &Ref)
    {
        return At(Dump, {QStringLiteral("cells"), Sheet, Ref}).toObject();
    }
};

// The template's own content that no write in these tests touches.
void ExpectTemplateContentKept(const QJsonObject &Dump)
{
    // Only the value is looked up, by sheet name and not by position, so the checks also hold
    // after sheets were inserted.
    const auto cell = [&](const char *Sheet, const char *Ref) {
        return At(Dump, {QStringLiteral("cells"), QLatin1String(Sheet), QLatin1String(Ref),
                         QStringLiteral("v")});
    };
    EXPECT_EQ(cell("Data", "A1").toString(), QStringLiteral("Name")); // shared strings
    EXPECT_EQ(cell("Data", "A3").toString(), QStringLiteral("beta"));
    EXPECT_EQ(cell("Data", "B3").toDouble(), 2);
    // The dump shows a formula as its text with a leading "=", not as its result.
    EXPECT_EQ(cell("Data", "B5").toString(), QStringLiteral("=SUM(B2:B4)")); // formula
    EXPECT_EQ(cell("Data", "A7").toString(), QStringLiteral("merged title"));
    EXPECT_EQ(Strings(At(Dump, {QStringLiteral("merged"), QStringLiteral("Data")})),
              QStringList{QStringLiteral("A7:C7")});
    EXPECT_EQ(cell("Other", "A1").toString(), QStringLiteral("kept"));
    EXPECT_EQ(cell("Other", "B2").toDouble(), 42);
    EXPECT_EQ(cell("SQL", "A1").toString(), QStringLiteral("select 1"));
    EXPECT_EQ(At(Dump, {"widths", "Data", "D"}).toDouble(), 30);
    // Each defined name is joined with its target as "name=value", so one lookup checks both.
    QStringList names;
    const QJsonArray all = Dump.value(QStringLiteral("names")).toArray();
    for (const QJsonValue n : all)
        names.append(n.toObject().value(QStringLiteral("name")).toString() + u'=' +
                     n.toObject().value(QStringLiteral("value")).toString());
    EXPECT_TRUE(names.contains(QStringLiteral("Total=Data!$B$5")))
        << names.join(u' ').toStdString();
}

TEST_F(XlsxTemplateWorkbookTest, WrittenCellsMergeIntoTheTemplateAndEverythingElseStays)
{
    const QString tpl = MakeTemplate(QStringLiteral("book.xlsx"));
    const QString out = Dir.filePath(QStringLiteral("out.xlsx"));
    // The template and the target are separate files here, so the result can only come from
    // copying the one into the other.
    auto w = OpenXlsxTemplate(tpl, out);
    EXPECT_EQ(w->SheetNames(), (QStringList{"Data", "Other", "SQL"}));
    EXPECT_EQ(w->ActiveSheet(), 0);
    // These patterns are what cells written as Date and DateTime must carry in the dump.
    w->SetDateFormats(QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    // Replaces a shared string in an existing row, adds cells to existing rows, rows between
    // the template's rows and rows after them. B1 is bold in the template and stays so.
    w->SetCell(0, 1, 2, TSheetValue::Text(QStringLiteral("Sum")), TSheetFormat::Text);
    w->SetCell(0, 2, 3, TSheetValue::Number(7.25));
    w->SetCell(0, 2, 1, TSheetValue::Text(QStringLiteral("line1\nline2")));
    // A blank with a format still makes a cell: C4 must exist with the format "@" and no value.
    w->SetCell(0, 4, 3, TSheetValue::Blank(), TSheetFormat::Text);
    // 45366 days after 1899-12-30 is 2024-03-15.
    w->SetCell(0, 6, 3, TSheetValue::Date(45366), TSheetFormat::Date);
    // The fraction is the time of day: 0.5625 of 24 hours is 13.5 hours, or 13:30.
    w->SetCell(0, 6, 4, TSheetValue::Date(45366.5625), TSheetFormat::DateTime);
    // Before 1 March 1900 the workbook serial is one below the days since 1899-12-30.
    w->SetCell(0, 6, 5, TSheetValue::Date(16), TSheetFormat::Date);
    // Written as text, so the leading zeros stay; as a number it would be 7.
    w->SetCell(0, 10, 1, TSheetValue::Text(QStringLiteral("007")), TSheetFormat::Text);
    w->SetCell(0, 10, 2, TSheetValue::Number(-1.5e-7));
    // The outer spaces and the markup characters would be lost or break the XML if they were
    // stored unprotected.
    w->SetCell(0, 12, 1, TSheetValue::Text(QStringLiteral("  padded <&> ")));
    // A cell cannot hold NaN as a number, so it is expected back as the text "NaN".
    w->SetCell(0, 12, 2, TSheetValue::Number(std::numeric_limits<double>::quiet_NaN()));
    // Characters XML cannot hold travel in the format's own escape, which the spreadsheet
    // programs decode (openpyxl leaves inline texts as stored, so the escape shows here); a
    // carriage return is a character reference, which every reader gives back.
    w->SetCell(0, 13, 1, TSheetValue::Text(QStringLiteral("a\rb\x01_x0041_")));
    // With digits 7 pixels wide and 5 pixels of padding, 12 characters take 89 pixels. 89 / 7 cut
    // down to a multiple of 1/256 is 12.7109375, the width expected below.
    w->SetColumnWidth(0, 3, 12);
    w->Save();

    const QJsonObject d = Dump(out);
    ExpectTemplateContentKept(d);
    // Cells written without a format must show "General". Day 16 after 1899-12-30 is 1900-01-15,
    // so E6 proves the shifted serial. In A13 the control character becomes _x0001_, and the text
    // that merely looks like an escape gets its first underscore escaped.
    struct
    {
        const char *Ref;
        QJsonValue Value;
        const char *Format;
    } expected[] = {
        {"B1", QStringLiteral("Sum"), "@"},
        {"A2", QStringLiteral("line1\nline2"), "General"},
        {"C2", 7.25, "General"},
        {"C4", QJsonValue(), "@"},
        {"C6", QStringLiteral("2024-03-15T00:00:00"), "dd.mm.yyyy"},
        {"D6", QStringLiteral("2024-03-15T13:30:00"), "dd.mm.yyyy hh:mm:ss"},
        {"E6", QStringLiteral("1900-01-15T00:00:00"), "dd.mm.yyyy"},
        {"A10", QStringLiteral("007"), "@"},
        {"B10", -1.5e-7, "General"},
        {"A12", QStringLiteral("  padded <&> "), "General"},
        {"B12", QStringLiteral("NaN"), "General"},
        {"A13", QStringLiteral("a\rb_x0001__x005F_x0041_"), "General"},
    };
    // B1 was written with the Text format, so the new number format has to be combined with the
    // template's bold font instead of replacing the whole style.
    EXPECT_TRUE(Cell(d, QStringLiteral("Data"), QStringLiteral("B1"))
                    .value(QStringLiteral("bold"))
                    .toBool());
    EXPECT_TRUE(Cell(d, QStringLiteral("Data"), QStringLiteral("A1"))
                    .value(QStringLiteral("bold"))
                    .toBool());
    for (const auto &e : expected) {
        const QJsonObject c = Cell(d, QStringLiteral("Data"), QLatin1String(e.Ref));
        // For C4 the expected value is Null. If the cell were missing, the value would be
        // Undefined and the comparison would fail.
        EXPECT_EQ(c.value(QStringLiteral("v")), e.Value) << e.Ref;
        EXPECT_EQ(c.value(QStringLiteral("fmt")).toString(), QLatin1String(e.Format)) << e.Ref;
    }
    // 12 characters of Calibri 11, stored with the cell padding as the spreadsheet programs do.
    EXPECT_DOUBLE_EQ(At(d, {"widths", "Data", "C"}).toDouble(), 12.7109375);
    // Formulas over the written cells are recalculated when the file is opened.
    EXPECT_TRUE(d.value(QStringLiteral("workbook_xml"))
                    .toString()
                    .contains(QStringLiteral("fullCalcOnLoad=\"1\"")));
}

TEST_F(XlsxTemplateWorkbookTest, ATargetEqualToTheTemplateIsPatchedInPlace)
{
    const QString tpl = MakeTemplate(QStringLiteral("same.xlsx"));
    // Both paths are the same file, so everything not overwritten has to come from the old content
    // before that is replaced.
    auto w = OpenXlsxTemplate(tpl, tpl);
    // Index 1 is "Other". C1 is a new cell in a row that exists already.
    w->SetCell(1, 1, 3, TSheetValue::Text(QStringLiteral("added")));
    w->SetCell(1, 2, 2, TSheetValue::Number(43)); // replaces the 42 in B2
    w->Save();
    const QJsonObject d = Dump(tpl);
    EXPECT_EQ(Cell(d, QStringLiteral("Other"), QStringLiteral("C1")).value(QStringLiteral("v")),
              QStringLiteral("added"));
    EXPECT_EQ(Cell(d, QStringLiteral("Other"), QStringLiteral("B2")).value(QStringLiteral("v")),
              43);
    EXPECT_EQ(Cell(d, QStringLiteral("Other"), QStringLiteral("A1")).value(QStringLiteral("v")),
              QStringLiteral("kept"));
    EXPECT_EQ(Cell(d, QStringLiteral("Data"), QStringLiteral("B5")).value(QStringLiteral("v")),
              QStringLiteral("=SUM(B2:B4)"));
    // Nothing temporary may stay beside the replaced file.
    EXPECT_TRUE(Leftovers(Dir.path()).isEmpty());
}

TEST_F(XlsxTemplateWorkbookTest, AddedSheetsTakeTheirPlaceAndSheetLocalNamesFollowTheirSheet)
{
    const QString tpl = MakeTemplate(QStringLiteral("book.xlsx"));
    const QString out = Dir.filePath(QStringLiteral("out.xlsx"));
    auto w = OpenXlsxTemplate(tpl, out);
    // Inserted after the first sheet: "Other" moves from position 1 to 2.
    EXPECT_EQ(w->AddSheet(QStringLiteral("SQL (2)"), 0), 1);
    // Without a position the sheet goes to the end. Three template sheets and one inserted sheet
    // come before it, so its index is 4.
    EXPECT_EQ(w->AddSheet(QStringLiteral("Last")), 4);
    EXPECT_EQ(w->SheetNames(), (QStringList{"Data", "SQL (2)", "Other", "SQL", "Last"}));
    // Indexes mean the order after the insertions: 1 is now "SQL (2)" and 4 is "Last".
    w->SetCell(1, 1, 1, TSheetValue::Text(QStringLiteral("select *")));
    w->SetCell(1, 2, 1, TSheetValue::Text(QStringLiteral("from t")));
    w->SetColumnWidth(1, 1, 20);
    w->SetCell(4, 3, 2, TSheetValue::Number(5));
    // Index 2 is "Other" in the new order; in the template it was 1.
    w->SetActiveSheet(2);
    w->Save();

    const QJsonObject d = Dump(out);
    ExpectTemplateContentKept(d);
    EXPECT_EQ(Strings(d.value(QStringLiteral("sheets"))),
              (QStringList{"Data", "SQL (2)", "Other", "SQL", "Last"}));
    EXPECT_EQ(d.value(QStringLiteral("active")).toInt(), 2);
    // Just one sheet may be selected. If the template's first sheet stayed selected too, a
    // spreadsheet program would open both as a group and edit them together.
    EXPECT_EQ(Strings(d.value(QStringLiteral("selected"))), QStringList{QStringLiteral("Other")});
    EXPECT_EQ(Cell(d, QStringLiteral("SQL (2)"), QStringLiteral("A1")).value(QStringLiteral("v")),
              QStringLiteral("select *"));
    EXPECT_EQ(Cell(d, QStringLiteral("SQL (2)"), QStringLiteral("A2")).value(QStringLiteral("v")),
              QStringLiteral("from t"));
    EXPECT_EQ(Cell(d, QStringLiteral("Last"), QStringLiteral("B3")).value(QStringLiteral("v")), 5);
    EXPECT_DOUBLE_EQ(At(d, {"widths", "SQL (2)", "A"}).toDouble(), 20.7109375);
    // Without this flag the loop would pass silently if the name had been dropped.
    bool localFound = false;
    const QJsonArray names = d.value(QStringLiteral("names")).toArray();
    for (const QJsonValue n : names)
        if (n.toObject().value(QStringLiteral("name")) == QStringLiteral("Local")) {
            localFound = true;
            // A sheet-local name refers to its sheet by position, so inserting a sheet before
            // "Other" must raise the stored number from 1 to 2.
            EXPECT_EQ(n.toObject().value(QStringLiteral("sheet")).toInt(), 2); // still "Other"
        }
    EXPECT_TRUE(localFound);
}

TEST_F(XlsxTemplateWorkbookTest, AddedSheetsJoinTheSheetListOfTheExtendedProperties)
{
    // Headings are pairs of a label and a count, and the titles list the sheets first and then the
    // named ranges. Two added sheets raise the count from 3 to 5 and enter the titles at their
    // place, before "Total". The German labels show that the sheet group must be found without
    // relying on English text.
    const struct
    {
        const char *What;
        QStringList Options;
        bool AddSheets;
        QJsonArray Headings, Titles;
    } cases[] = {
        {"sheets added",
         {"applist"},
         true,
         {"Arbeitsblätter", "5", "Benannte Bereiche", "1"},
         {"Data", "SQL (2)", "Other", "SQL", "Last", "Total"}},
        {"cells only",
         {"applist"},
         false,
         {"Arbeitsblätter", "3", "Benannte Bereiche", "1"},
         {"Data", "Other", "SQL", "Total"}},
        {"no list in the template", {}, true, {}, {}},
    };
    // From the second pass on, the output exists already and is replaced by the save.
    for (const auto &c : cases) {
        const QString tpl = MakeTemplate(QStringLiteral("app.xlsx"), c.Options);
        const QString out = Dir.filePath(QStringLiteral("app-out.xlsx"));
        auto w = OpenXlsxTemplate(tpl, out);
        if (c.AddSheets) {
            w->AddSheet(QStringLiteral("SQL (2)"), 0);
            w->AddSheet(QStringLiteral("Last"));
        }
        // Every case writes a cell, so the case without added sheets still saves a changed
        // workbook.
        w->SetCell(0, 9, 1, TSheetValue::Number(9));
        w->Save();

        const QJsonObject d = Dump(out);
        EXPECT_EQ(d.value("app_application").toString(), "Microsoft Excel") << c.What;
        // If the template has no list, none may appear: a missing or empty entry reads as an empty
        // array.
        EXPECT_EQ(d.value("app_headings").toArray(), c.Headings) << c.What;
        EXPECT_EQ(d.value("app_titles").toArray(), c.Titles) << c.What;
        if (!c.Titles.isEmpty()) {
            // The vectors state their own sizes: always 4 for two heading pairs, and for the
            // titles 6 with the added sheets or 4 without. A stale size would contradict the
            // content.
            EXPECT_EQ(d.value("app_sizes").toArray(),
                      (QJsonArray{"4", QString::number(c.Titles.size())}))
                << c.What;
        }
    }
}

TEST_F(XlsxTemplateWorkbookTest, CalculationChainGoesOnlyWhenAFormulaIsOverwritten)
{
    // The chain lists the cells that hold formulas. Once B5 holds a number, its entry would point
    // at a cell without one, and a spreadsheet program may report the file as damaged. C5 holds no
    // formula, so writing it leaves the chain valid.
    struct
    {
        const char *What;
        int Row, Col;
        bool ChainKept;
    } cases[] = {
        {"over the formula in B5", 5, 2, false},
        {"beside the formula", 5, 3, true},
    };
    for (const auto &c : cases) {
        const QString tpl =
            MakeTemplate(QStringLiteral("chain.xlsx"), {QStringLiteral("calcchain")});
        const QString out = Dir.filePath(QStringLiteral("chain-out.xlsx"));
        auto w = OpenXlsxTemplate(tpl, out);
        w->SetCell(0, c.Row, c.Col, TSheetValue::Number(99));
        w->Save();
        const QJsonObject d = Dump(out);
        // The part and its content type must stay or go together, since a type declared for an
        // absent part leaves the package inconsistent.
        const bool inPackage = Strings(d.value(QStringLiteral("entries")))
                                   .contains(QStringLiteral("xl/calcChain.xml"));
        const bool typed = d.value(QStringLiteral("content_types"))
                               .toString()
                               .contains(QStringLiteral("calcChain"));
        EXPECT_EQ(inPackage, c.ChainKept) << c.What;
        EXPECT_EQ(typed, c.ChainKept) << c.What;
        // Besides the chain, the cell itself is checked: the formula stays in B5 unless 99 was
        // written over it.
        EXPECT_EQ(Cell(d, QStringLiteral("Data"), QStringLiteral("B5")).value(QStringLiteral("v")),
                  c.ChainKept ? QJsonValue(QStringLiteral("=SUM(B2:B4)")) : QJsonValue(99))
            << c.What;
    }
}

TEST_F(XlsxTemplateWorkbookTest, CellsSharingAReplacedFormulaKeepTheirValues)
{
    // C2:C4 share the formula defined in C2; the others only point at it.
    struct
    {
        const char *Written;
        int Row;
        QJsonValue C2, C3, C4;
    } cases[] = {
        {"the defining cell", 2, 100, 4, 6},
        {"a sharing cell", 3, QStringLiteral("=B2*2"), 100, QStringLiteral("=B4*2")},
    };
    for (const auto &c : cases) {
        const QString tpl =
            MakeTemplate(QStringLiteral("shared.xlsx"), {QStringLiteral("sharedformula")});
        const QString out = Dir.filePath(QStringLiteral("shared-out.xlsx"));
        auto w = OpenXlsxTemplate(tpl, out);
        // Column 3 is C, so the case's row alone chooses which of C2 to C4 is replaced.
        w->SetCell(0, c.Row, 3, TSheetValue::Number(100));
        w->Save();
        const QJsonObject d = Dump(out);
        const auto value = [&](const char *Ref) {
            return Cell(d, QStringLiteral("Data"), QLatin1String(Ref)).value(QStringLiteral("v"));
        };
        EXPECT_EQ(value("C2"), c.C2) << c.Written;
        EXPECT_EQ(value("C3"), c.C3) << c.Written;
        EXPECT_EQ(value("C4"), c.C4) << c.Written;
    }
}

TEST_F(XlsxTemplateWorkbookTest, RowsAndCellsWithoutPositionsKeepTheirPlace)
{
    // The "Other" sheet's rows carry no numbers and its first cell no reference.
    const QString tpl = MakeTemplate(QStringLiteral("implicit.xlsx"), {QStringLiteral("implicit")});
    const QString out = Dir.filePath(QStringLiteral("implicit-out.xlsx"));
    auto w = OpenXlsxTemplate(tpl, out);
    // Becomes C1, after the cell without a reference, which counts as A1.
    w->SetCell(1, 1, 3, TSheetValue::Text(QStringLiteral("right of kept")));
    // A2 belongs before the existing B2 in the second row, although that row has no number.
    w->SetCell(1, 2, 1, TSheetValue::Number(1));
    // The sheet has only two rows, so this one is added after them.
    w->SetCell(1, 3, 1, TSheetValue::Text(QStringLiteral("new row")));
    w->Save();
    const QJsonObject d = Dump(out);
    const QJsonObject cells = At(d, {"cells", "Other"}).toObject();
    QStringList refs = cells.keys();
    refs.sort();
    // The full list of references shows that no cell was lost or moved, and that none appeared
    // beyond the three written.
    EXPECT_EQ(refs, (QStringList{"A1", "A2", "A3", "B2", "C1"}));
    const auto value = [&](const char *Ref) {
        return cells.value(QLatin1String(Ref)).toObject().value(QStringLiteral("v"));
    };
    EXPECT_EQ(value("A1"), QStringLiteral("kept"));
    EXPECT_EQ(value("B2"), 42);
    EXPECT_EQ(value("C1"), QStringLiteral("right of kept"));
    EXPECT_EQ(value("A2"), 1);
    EXPECT_EQ(value("A3"), QStringLiteral("new row"));
}

TEST_F(XlsxTemplateWorkbookTest, AMacroProjectStaysOnlyInAMacroEnabledTarget)
{
    // The template is the same .xlsm in both cases; only the target's extension decides whether
    // the macros stay.
    struct
    {
        const char *Target;
        bool Macros;
    } cases[] = {{"plain.xlsx", false}, {"kept.xlsm", true}};
    for (const auto &c : cases) {
        const QString tpl = MakeTemplate(QStringLiteral("macros.xlsm"), {QStringLiteral("macros")});
        const QString out = Dir.filePath(QLatin1String(c.Target));
        auto w = OpenXlsxTemplate(tpl, out);
        // Row 20 lies below the template's content, so the macro parts are the only difference of
        // interest.
        w->SetCell(0, 20, 1, TSheetValue::Number(1));
        w->Save();
        const QJsonObject d = Dump(out);
        const QString types = d.value(QStringLiteral("content_types")).toString();
        // The project is known in several places: the part itself, its content type, the
        // workbook's own type and the relationship from the workbook. All must agree, because a
        // leftover reference to a removed part, or a macro type in an .xlsx, makes the file
        // inconsistent.
        EXPECT_EQ(Strings(d.value(QStringLiteral("entries")))
                      .contains(QStringLiteral("xl/vbaProject.bin")),
                  c.Macros)
            << c.Target;
        EXPECT_EQ(types.contains(QStringLiteral("vbaProject")), c.Macros) << c.Target;
        EXPECT_EQ(types.contains(QStringLiteral("ms-excel.sheet.macroEnabled.main+xml")), c.Macros)
            << c.Target;
        EXPECT_EQ(d.value(QStringLiteral("workbook_rels")).toString().contains(u"vbaProject"),
                  c.Macros)
            << c.Target;
    }
}

TEST_F(XlsxTemplateWorkbookTest, TheWorkbookContentTypeFollowsTheTargetsExtension)
{
    // The upper-case target shows that the extension is compared without regard to case. The
    // content types are given as endings, enough to tell a workbook from a template.
    struct
    {
        const char *Template;
        const char *Target;
        const char *ContentType;
    } cases[] = {
        {"t.xltx", "from-template.xlsx", "spreadsheetml.sheet.main+xml"},
        {"t.xltx", "FROM-TEMPLATE.XLSX", "spreadsheetml.sheet.main+xml"},
        {"w.xlsx", "as-template.xltx", "spreadsheetml.template.main+xml"},
    };
    for (const auto &c : cases) {
        const QString tpl = MakeTemplate(QLatin1String(c.Template));
        const QString out = Dir.filePath(QLatin1String(c.Target));
        auto w = OpenXlsxTemplate(tpl, out);
        w->SetCell(0, 20, 1, TSheetValue::Text(QStringLiteral("x")));
        w->Save();
        const QJsonObject d = Dump(out);
        const QString types = d.value(QStringLiteral("content_types")).toString();
        EXPECT_TRUE(types.contains(QLatin1String(c.ContentType))) << c.Target;
        // The old main type must be replaced, not joined by a second one.
        EXPECT_EQ(types.count(QStringLiteral(".main+xml")), 1) << c.Target;
        EXPECT_EQ(Cell(d, QStringLiteral("Data"), QStringLiteral("A20")).value(QStringLiteral("v")),
                  QStringLiteral("x"));
    }
}

TEST_F(XlsxTemplateWorkbookTest, RefusesWhatAWorkbookCannotHold)
{
    const QString tpl = MakeTemplate(QStringLiteral("book.xlsx"));
    // The function opens a fresh workbook whenever it is called, so one refusal cannot affect the
    // next. 1048576 rows and 16384 columns, up to XFD, are the limits of an .xlsx sheet.
    ExpectCommonRefusals(
        [&] { return OpenXlsxTemplate(tpl, Dir.filePath(QStringLiteral("refused.xlsx"))); },
        1048576, 16384);
}

TEST_F(XlsxTemplateWorkbookTest, RefusesTemplatesItCannotOpen)
{
    const QString text = Dir.filePath(QStringLiteral("text.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    // Closed so that the bytes are in the file before it is opened as a template.
    f.close();
    const QString missing = Dir.filePath(QStringLiteral("missing.xlsx"));
    // The two failures need different messages, and each must name the path so that the user can
    // tell which file is meant.
    struct
    {
        QString Template;
        QString MessagePart;
    } cases[] = {
        {missing, QStringLiteral("Template file not found: ") + missing},
        {text, text + QStringLiteral(" is not an Office Open XML workbook")},
    };
    for (const auto &c : cases) {
        try {
            OpenXlsxTemplate(c.Template, Dir.filePath(QStringLiteral("o.xlsx")));
            // Reached only when opening did not raise; without it a template wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.Template.toStdString() << ": no error";
        } catch (const EExportError &e) {
            EXPECT_TRUE(e.Message().contains(c.MessagePart)) << e.what();
        }
    }
}

TEST_F(XlsxTemplateWorkbookTest, AFailedSaveLeavesTheOldFile)
{
    const QString tpl = MakeTemplate(QStringLiteral("book.xlsx"));
    // The function opens the template for the given target, changes one cell and returns the
    // workbook unsaved, which leaves the Save to the helper.
    ExpectFailedSaveKeepsTarget(
        [&](const QString &Target) {
            auto w = OpenXlsxTemplate(tpl, Target);
            w->SetCell(0, 9, 1, TSheetValue::Number(1));
            return w;
        },
        Dir.path());
}

} // namespace
