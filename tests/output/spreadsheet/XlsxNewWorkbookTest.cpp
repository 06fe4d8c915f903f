// The new-.xlsx writer on its own: streaming rules, sheets, and the file put in place.
#include "WorkbookReadBack.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace {

// Turns the message of an EExportError into a value that an expectation can compare. When f
// returns normally, the placeholder text matches none of the expected messages, so the check
// fails. Another exception type is not caught here and fails the whole test.
QString Raised(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EExportError &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// Hidden files are listed too, so a temporary file with a leading dot would show up. Sorting by
// name lets callers compare with a fixed list.
QStringList Listing(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(XlsxNewWorkbookTest, ACellAboveTheRowsWrittenAlreadyRaisesInsteadOfGettingLost)
{
    QTemporaryDir dir;
    std::unique_ptr<TWorkbook> book = NewXlsxWorkbook(dir.filePath("order.xlsx"));
    const int sheet = book->AddSheet(QStringLiteral("S"));
    book->SetCell(sheet, 2, 1, TSheetValue::Text(QStringLiteral("row 2")));
    book->SetCell(sheet, 3, 2, TSheetValue::Number(3));
    book->SetCell(sheet, 3, 1, TSheetValue::Number(1)); // any column order inside a row
    // Row 3 has been started, so row 2 is closed, even for B2, which was never written.
    EXPECT_TRUE(Raised([&] {
                    book->SetCell(sheet, 2, 2, TSheetValue::Number(9));
                }).startsWith("Cell B2 of sheet \"S\" cannot be written"));
    // Rows count from 1, and the message still spells the bad position as a cell reference.
    EXPECT_TRUE(Raised([&] {
                    book->SetCell(sheet, 0, 1, TSheetValue::Number(9));
                }).startsWith("Cell A0 of sheet \"S\" cannot be written"));
    // Sheet indexes count from 0 but the message counts from 1, so index 1 is reported as sheet 2.
    EXPECT_TRUE(
        Raised([&] { book->SetCell(1, 1, 1, TSheetValue::Number(9)); }).contains("has no sheet 2"));
    // The three refused writes must not spoil the workbook: it still saves, and the cells written
    // before them are intact.
    book->Save();
    READ_WORKBOOK_OR_SKIP(read, dir.filePath("order.xlsx"));
    const auto &s = read.Sheet("S");
    EXPECT_EQ(s.Cell("A2").Value, "row 2");
    EXPECT_EQ(s.Cell("A3").Value.toDouble(), 1);
    EXPECT_EQ(s.Cell("B3").Value.toDouble(), 3);
    EXPECT_FALSE(s.Has("B2"));
}

// Doubles read back exactly, also those 16 digits cannot tell apart, on every sheet and among
// many rows.
TEST(XlsxNewWorkbookTest, DoublesReadBackExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doubles.xlsx");
    std::unique_ptr<TWorkbook> book = NewXlsxWorkbook(path);
    // 0.1 + 0.2 is 0.30000000000000004: cut to 16 digits it would read back as 0.3, a different
    // double.
    const double values[] = {
        -1.7976931348623157e308,  1.7976931348623157e308, 0.1 + 0.2, 1e-300, 0.1,
        45351.562500001428,
        4.9406564584124654e-324,  // the smallest denormal
        -2.2250738585072009e-308, // the largest denormal
        1797321600.1234567};
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
        const int sheet = book->AddSheet(name);
        // Rows go upwards because the writer refuses to go back. Nine values in 3000 rows make
        // 27000 cells on each sheet.
        for (int row = 1; row <= 3000; ++row)
            for (int col = 1; col <= int(std::size(values)); ++col)
                book->SetCell(sheet, row, col, TSheetValue::Number(values[col - 1]));
    }
    book->Save();
    READ_WORKBOOK_OR_SKIP(read, path);
    for (const char *name : {"A", "B"})
        for (const char *row : {"1", "2999", "3000"})
            for (int col = 0; col < int(std::size(values)); ++col) {
                // Column 0 gives A and column 8 gives I; a single letter is enough only up to 26
                // values.
                const QString cell = QChar(u'A' + col) + QString::fromLatin1(row);
                const double back = read.Sheet(name).Cell(cell).Value.toDouble();
                // Comparing the bytes accepts no rounding at all and would also tell -0.0 from
                // 0.0.
                EXPECT_EQ(std::memcmp(&back, &values[col], sizeof back), 0)
                    << name << "!" << cell.toStdString() << " " << back;
            }
}

TEST(XlsxNewWorkbookTest, SheetsAreAddedAtTheEndUnderFreeValidNames)
{
    QTemporaryDir dir;
    std::unique_ptr<TWorkbook> book = NewXlsxWorkbook(dir.filePath("sheets.xlsx"));
    EXPECT_TRUE(book->SheetNames().isEmpty());
    // The result is the index, counted from 0, that SetCell and SetActiveSheet take.
    EXPECT_EQ(book->AddSheet(QStringLiteral("Data")), 0);
    // Sheet names are compared without regard to case, so "DATA" collides with "Data".
    EXPECT_EQ(Raised([&] { book->AddSheet(QStringLiteral("DATA")); }),
              "The workbook already has a sheet \"DATA\".");
    EXPECT_TRUE(Raised([&] { book->AddSheet(QStringLiteral("x?")); }).contains("\"x?\""));
    // The second argument is the sheet to insert after. Index 0 is still the last sheet here, so
    // this is allowed.
    EXPECT_EQ(book->AddSheet(QStringLiteral("SQL"), 0), 1);
    // The last sheet is now index 1, so a place after index 0 would lie in the middle.
    EXPECT_EQ(Raised([&] { book->AddSheet(QStringLiteral("Third"), 0); }),
              "A new .xlsx workbook adds sheets only after its last one.");
    EXPECT_EQ(book->SheetNames(), QStringList({"Data", "SQL"}));
    // Only "SQL" gets a cell; "Data" stays empty and must still appear in the file.
    book->SetCell(1, 1, 1, TSheetValue::Text(QStringLiteral("q")));
    // Chosen twice: only the last choice is selected when the file opens.
    book->SetActiveSheet(1);
    book->SetActiveSheet(0);
    book->Save();
    // Save works once per workbook; a second call raises.
    EXPECT_TRUE(Raised([&] { book->Save(); }).contains("was saved already"));
    READ_WORKBOOK_OR_SKIP(read, dir.filePath("sheets.xlsx"));
    EXPECT_EQ(read.Sheets, QStringList({"Data", "SQL"}));
    EXPECT_EQ(read.Active, 0);
    EXPECT_EQ(read.Selected, QStringList{"Data"});
}

TEST(XlsxNewWorkbookTest, TheTargetChangesOnlyAtSaveWithTheUsualPermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target.xlsx");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        // Abandoned: neither the target nor a temporary file is touched or left.
        std::unique_ptr<TWorkbook> book = NewXlsxWorkbook(target);
        // The book goes out of scope without Save, which is what abandons it.
        book->SetCell(book->AddSheet(QStringLiteral("S")), 1, 1, TSheetValue::Number(1));
    }
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    old.close();
    EXPECT_EQ(Listing(dir.path()), QStringList{"target.xlsx"});

    // The mask is set before the workbook is created, so it holds whenever the file is made. It
    // belongs to the whole process and is put back before any check can end the test early.
    const mode_t mask = ::umask(027);
    const QString fresh = dir.filePath("fresh.xlsx");
    std::unique_ptr<TWorkbook> book = NewXlsxWorkbook(fresh);
    book->SetCell(book->AddSheet(QStringLiteral("S")), 1, 1, TSheetValue::Number(1));
    book->Save();
    ::umask(mask);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u); // not the private mode of a temporary file
    EXPECT_EQ(Listing(dir.path()), QStringList({"fresh.xlsx", "target.xlsx"}));
}

TEST(XlsxNewWorkbookTest, TextsThatLookLikeTheFilesCharacterEscapesStayAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("escapes.xlsx");
    std::unique_ptr<TWorkbook> book = NewXlsxWorkbook(path);
    const int sheet = book->AddSheet(QStringLiteral("S"));
    // The second text has a NUL in the middle, so its length is given; without it the string would
    // end after "c".
    const QString texts[] = {QStringLiteral("a_x0041_b"), QString::fromUtf16(u"c\0d", 3),
                             QStringLiteral("plain_x_text _x12_"), QStringLiteral("_x00e9__")};
    int row = 1;
    for (const QString &t : texts)
        book->SetCell(sheet, row++, 1, TSheetValue::Text(t));
    book->Save();
    // A spreadsheet program reads "_xHHHH_" in the file as that character.
    QProcess p;
    // The raw XML is read, since a reader that decodes the escapes would hide how they are stored.
    p.start(WorkbookReadBack::Python(), {QStringLiteral("-c"),
                                         QStringLiteral("import sys, zipfile\n"
                                                        "print(zipfile.ZipFile(sys.argv[1]).read("
                                                        "'xl/worksheets/sheet1.xml').decode())\n"),
                                         path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    // Only an underscore that begins a full escape is itself escaped, as _x005F_. "_x12_" has two
    // hex digits instead of four and stays, while lower-case digits as in "_x00e9_" count. The NUL
    // becomes _x0000_.
    for (const char *stored : {"<t>a_x005F_x0041_b</t>", "<t>c_x0000_d</t>",
                               "<t>plain_x_text _x12_</t>", "<t>_x005F_x00e9__</t>"})
        EXPECT_TRUE(xml.contains(QLatin1String(stored))) << stored << "\n" << xml.toStdString();
}
