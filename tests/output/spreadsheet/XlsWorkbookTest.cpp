#include "WorkbookDump.h"
#include "WorkbookTestSupport.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/Workbook.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using WorkbookDump::At;

class XlsWorkbookTest : public WorkbookFileTest
{
protected:
    void SetUp() override { RequirePython("xlrd", "python3-xlrd"); }
};

TEST_F(XlsWorkbookTest, ValuesFormatsWidthsAndTheActiveSheetReadBack)
{
    const QString out = Dir.filePath(QStringLiteral("out.xls"));
    auto w = NewXlsWorkbook(out);
    EXPECT_TRUE(w->SheetNames().isEmpty());
    EXPECT_EQ(w->AddSheet(QStringLiteral("Data")), 0);
    EXPECT_EQ(w->AddSheet(QStringLiteral("SQL")), 1);
    EXPECT_EQ(w->AddSheet(QStringLiteral("Früh"), 0), 1); // inserted after the first
    w->SetDateFormats(QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    w->SetCell(0, 1, 1, TSheetValue::Text(QStringLiteral("line1\nline2")), TSheetFormat::Text);
    w->SetCell(0, 1, 3, TSheetValue::Number(-1.5e-7));
    w->SetCell(0, 1, 2, TSheetValue::Text(QStringLiteral("ünïcödé ж")));
    w->SetCell(0, 2, 1, TSheetValue::Text(QStringLiteral("007")), TSheetFormat::Text);
    w->SetCell(0, 2, 2, TSheetValue::Blank(), TSheetFormat::Text);
    w->SetCell(0, 3, 1, TSheetValue::Date(45366), TSheetFormat::Date);
    w->SetCell(0, 3, 2, TSheetValue::Date(45366.5625), TSheetFormat::DateTime);
    w->SetCell(0, 40, 256, TSheetValue::Number(std::numeric_limits<double>::infinity()));
    w->SetCell(0, 65536, 1, TSheetValue::Text(QStringLiteral("last row")));
    w->SetCell(2, 1, 1, TSheetValue::Text(QStringLiteral("select 1")));
    w->SetColumnWidth(0, 1, 12);
    w->SetColumnWidth(2, 1, 30);
    w->SetActiveSheet(2);
    w->Save();

    const QJsonObject d = Dump(out);
    QStringList sheets;
    for (const QJsonValue s : d.value(QStringLiteral("sheets")).toArray())
        sheets.append(s.toString());
    EXPECT_EQ(sheets, (QStringList{"Data", "Früh", "SQL"}));
    EXPECT_EQ(d.value(QStringLiteral("active")).toInt(), 2);
    struct
    {
        const char *Sheet;
        const char *Ref;
        QJsonValue Value;
        const char *Type;
        const char *Format;
    } expected[] = {
        {"Data", "A1", QStringLiteral("line1\nline2"), "s", "@"},
        {"Data", "B1", QStringLiteral("ünïcödé ж"), "s", "General"},
        {"Data", "C1", -1.5e-7, "n", "General"},
        {"Data", "A2", QStringLiteral("007"), "s", "@"},
        {"Data", "B2", QStringLiteral(""), "blank", "@"},
        {"Data", "A3", QStringLiteral("2024-03-15T00:00:00"), "d", "dd.mm.yyyy"},
        {"Data", "B3", QStringLiteral("2024-03-15T13:30:00"), "d", "dd.mm.yyyy hh:mm:ss"},
        {"Data", "IV40", QStringLiteral("Infinity"), "s", "General"},
        {"Data", "A65536", QStringLiteral("last row"), "s", "General"},
        {"SQL", "A1", QStringLiteral("select 1"), "s", "General"},
    };
    for (const auto &e : expected) {
        const QJsonObject c =
            At(d, {QStringLiteral("cells"), QLatin1String(e.Sheet), QLatin1String(e.Ref)})
                .toObject();
        EXPECT_EQ(c.value(QStringLiteral("v")), e.Value) << e.Sheet << '!' << e.Ref;
        EXPECT_EQ(c.value(QStringLiteral("t")).toString(), QLatin1String(e.Type)) << e.Ref;
        EXPECT_EQ(c.value(QStringLiteral("fmt")).toString(), QLatin1String(e.Format)) << e.Ref;
    }
    EXPECT_EQ(At(d, {"rows", "Data"}).toInt(), 65536);
    // The same widths a new .xlsx stores: characters plus the cell padding.
    EXPECT_NEAR(At(d, {"widths", "Data", "A"}).toDouble(), 12.7109375, 1.0 / 256);
    EXPECT_NEAR(At(d, {"widths", "SQL", "A"}).toDouble(), 30.7109375, 1.0 / 256);
}

TEST_F(XlsWorkbookTest, AFullSheetOfRowsAndLargeSharedStringsReadBack)
{
    // Over 8,224 bytes of shared strings spill into CONTINUE records, some strings split
    // across two records in one-byte and two-byte forms.
    const QString out = Dir.filePath(QStringLiteral("big.xls"));
    auto w = NewXlsWorkbook(out);
    w->AddSheet(QStringLiteral("Rows"));
    const QString longWide = QString(20000, QChar(0x0436)) + QStringLiteral("end");
    const QString longNarrow = QString(30000, u'x') + QStringLiteral("end");
    for (int row = 1; row <= 65536; ++row) {
        w->SetCell(0, row, 1, TSheetValue::Number(row));
        if (row <= 3000)
            w->SetCell(0, row, 2, TSheetValue::Text(QStringLiteral("text number %1").arg(row)));
        if (row % 1000 == 0)
            w->SetCell(0, row, 3, TSheetValue::Text(QStringLiteral("repeated")));
    }
    w->SetCell(0, 65536, 4, TSheetValue::Text(longWide));
    w->SetCell(0, 65536, 5, TSheetValue::Text(longNarrow));
    w->Save();

    const QJsonObject d = Dump(out);
    const QJsonObject cells = At(d, {"cells", "Rows"}).toObject();
    EXPECT_EQ(At(d, {"rows", "Rows"}).toInt(), 65536);
    for (const int row : {1, 2, 999, 1000, 2999, 3000})
        EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(row)).toObject().value("v").toString(),
                  QStringLiteral("text number %1").arg(row));
    EXPECT_EQ(cells.value("C65000").toObject().value("v").toString(), QStringLiteral("repeated"));
    EXPECT_EQ(cells.value("A65536").toObject().value("v").toDouble(), 65536);
    EXPECT_EQ(cells.value("D65536").toObject().value("v").toString(), longWide);
    EXPECT_EQ(cells.value("E65536").toObject().value("v").toString(), longNarrow);
}

TEST_F(XlsWorkbookTest, ALaterWriteOfTheSameCellWins)
{
    const QString out = Dir.filePath(QStringLiteral("again.xls"));
    auto w = NewXlsWorkbook(out);
    w->AddSheet(QStringLiteral("Data"));
    w->SetCell(0, 5, 2, TSheetValue::Text(QStringLiteral("first")));
    w->SetCell(0, 5, 1, TSheetValue::Number(1));
    w->SetCell(0, 5, 2, TSheetValue::Number(2));
    w->Save();
    const QJsonObject d = Dump(out);
    EXPECT_EQ(At(d, {"cells", "Data", "B5", "v"}).toDouble(), 2);
    EXPECT_EQ(At(d, {"cells", "Data", "A5", "v"}).toDouble(), 1);
}

TEST_F(XlsWorkbookTest, RefusesWhatAWorkbookCannotHold)
{
    ExpectCommonRefusals(
        [&] {
            auto w = NewXlsWorkbook(Dir.filePath(QStringLiteral("refused.xls")));
            w->AddSheet(QStringLiteral("Data"));
            return w;
        },
        65536, 256);
}

TEST_F(XlsWorkbookTest, AFailedSaveLeavesTheOldFile)
{
    ExpectFailedSaveKeepsTarget(
        [](const QString &Target) {
            auto w = NewXlsWorkbook(Target);
            w->AddSheet(QStringLiteral("Data"));
            w->SetCell(0, 1, 1, TSheetValue::Number(1));
            return w;
        },
        Dir.path());
}

} // namespace
