// How grid values land in workbook cells, by the kind of their column.
#include "../FakeExportGrid.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/SpreadCellReader.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using K = TSheetValue::Kind;
using F = TSheetFormat;

// German-style settings: a decimal comma and day-first dates.
TFormatSettings GermanSettings()
{
    // The settings are fixed here and handed to the reader, so the results do not depend on the
    // machine's locale. The slash in the date format stands for DateSeparator, so dates are shown
    // with points, as in 29.02.2024.
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

// One column holding Value; its formatted read gives "shown:" and the value's text.
struct TOneCell
{
    // The prefix on formatted reads shows which way a value was read: "shown:007" came through the
    // formatted read, while "12abc" without the prefix came from the raw one.
    explicit TOneCell(const QVariant &value, TKVInterfaceDataType kind) : grid({"c"}, {{value}})
    {
        grid.Types = {kind};
        grid.FormattedText = [](const QVariant &v) {
            return QVariant(QStringLiteral("shown:") + ExportValueText(v));
        };
    }
    FakeExportGrid grid;
};

} // namespace

// Runs one value per case through a one-cell grid and checks the kind, the format and, where it
// applies, the number or text. The rule behind the number cases is that a value becomes a number
// just when no digit is lost; otherwise its text is kept.
TEST(SpreadCellReaderTest, ValuesLandByTheirColumnsKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *what;
        QVariant value;
        TKVInterfaceDataType kind;
        K outKind;
        double number; // K::Number, K::Date
        QString text;  // K::Text
        F format;
        bool displayFormat = false; // the column has a display format
    };
    // Doubles hold whole numbers without gaps up to 2^53. At 18262276632971910 they are 4 apart,
    // so it would become a neighbour such as ...908 or ...912 and stays text. 2^63 is a double
    // exactly, yet it is text too, as the test is the size. Dates count days from 30 December
    // 1899: 29 February 2024 is 45351, and 13:30 adds 13.5 / 24 = 0.5625.
    const Case cases[] = {
        {"text, formatted, line breaks kept", QStringLiteral("a\r\nb\nc\rd"), idtString, K::Text,
         0, "shown:a\r\nb\nc\rd", F::Text},
        {"leading zeros stay text", QStringLiteral("007"), idtString, K::Text, 0, "shown:007",
         F::Text},
        {"whole number", 42, idtNumber, K::Number, 42, {}, F::General},
        {"floating point", 2.5, idtNumber, K::Number, 2.5, {}, F::General},
        {"null number stays empty", QVariant(), idtNumber, K::Blank, 0, {}, F::General},
        {"exact decimal: its own digits have a point", QStringLiteral("1234.5"), idtNumber,
         K::Number, 1234.5, {}, F::General},
        {"exact decimal a double cannot hold", QStringLiteral("12345678901234567890.1234567890"),
         idtNumber, K::Text, 0, "12345678901234567890.1234567890", F::General},
        {"display format: the decimal comma", QStringLiteral("1,5"), idtNumber, K::Number, 1.5,
         {}, F::General, true},
        {"display format: a point is no decimal mark", QStringLiteral("1.5"), idtNumber, K::Text,
         0, "1.5", F::General, true},
        {"display format: grouped number stays as it came", QStringLiteral("1.234,5"), idtNumber,
         K::Text, 0, "1.234,5", F::General, true},
        {"no number at all", QStringLiteral("12abc"), idtNumber, K::Text, 0, "12abc", F::General},
        {"2^53 still exact",
         qlonglong(1) << 53,
         idtNumber,
         K::Number,
         9007199254740992.0,
         {},
         F::General},
        {"past 2^53 a double would lose digits", (qlonglong(1) << 53) + 1, idtNumber, K::Text, 0,
         "9007199254740993", F::General},
        {"past 2^53 though its shortest digits read back", qlonglong(18262276632971910),
         idtNumber, K::Text, 0, "18262276632971910", F::General},
        {"an exact decimal past 2^53 alike", QStringLiteral("18262276632971910"), idtNumber,
         K::Text, 0, "18262276632971910", F::General},
        {"unsigned past 2^53", (qulonglong(1) << 63), idtNumber, K::Text, 0, "9223372036854775808",
         F::General},
        {"no finite number", nan, idtNumber, K::Text, 0, "NaN", F::General},
        {"1899-12-31 as the grid shows it", QDate(1899, 12, 31), idtDate, K::Text, 0,
         "shown:1899-12-31", F::General},
        {"1900-01-15 unshifted", QDate(1900, 1, 15), idtDate, K::Date, 16, {}, F::Date},
        {"1900-03-01", QDate(1900, 3, 1), idtDate, K::Date, 61, {}, F::Date},
        {"a time stamp at midnight keeps the date-time format",
         QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
         idtDate,
         K::Date,
         45351,
         {},
         F::DateTime},
        {"13:30 takes the date-time format",
         QDateTime(QDate(2024, 2, 29), QTime(13, 30)),
         idtDate,
         K::Date,
         45351.5625,
         {},
         F::DateTime},
        {"a server's text for no date stays", QStringLiteral("infinity"), idtDate, K::Text, 0,
         "infinity", F::General},
        {"null date stays empty", QVariant(), idtDate, K::Blank, 0, {}, F::General},
        {"other kind: text in a text cell", QStringLiteral("{1,2}"), idtOther, K::Text, 0, "{1,2}",
         F::Text},
        {"other kind: a number stays a number", 7, idtOther, K::Number, 7, {}, F::Text},
    };
    for (const Case &c : cases) {
        TOneCell one(c.value, c.kind);
        // The flag decides how number texts are understood. Without a display format "1234.5" has
        // a decimal point; with one the German settings apply, so "1,5" is 1.5 and "1.5" stays
        // text.
        one.grid.DisplayFormats = {c.displayFormat};
        TSpreadCellReader reader(one.grid, GermanSettings());
        // Column and row count from 1.
        const TSpreadCell cell = reader.Read(1, 1, c.kind);
        EXPECT_EQ(cell.Value.kind, c.outKind) << c.what;
        EXPECT_EQ(cell.Format, c.format) << c.what;
        // The number is compared just for numbers and dates; in the other cases the 0 in the table
        // is a filler. Blank cells have neither number nor text checked.
        if (c.outKind == K::Number || c.outKind == K::Date) {
            EXPECT_DOUBLE_EQ(cell.Value.number, c.number) << c.what;
        }
        if (c.outKind == K::Text) {
            EXPECT_EQ(cell.Value.text, c.text) << c.what;
        }
    }
}

TEST(SpreadCellReaderTest, EmptyTextsBecomeEmptyCellsOnlyWhenAsked)
{
    TOneCell one(QString(), idtString);
    // Without this the formatted read would give "shown:", and the text would not be empty.
    one.grid.FormattedText = {};
    TSpreadCellReader reader(one.grid, GermanSettings());
    EXPECT_EQ(reader.Read(1, 1, idtString).Value.kind, K::Text);
    // The option takes effect on the next read; the same reader serves both halves of the test.
    reader.EmptyStringsAsNulls = true;
    const TSpreadCell cell = reader.Read(1, 1, idtString);
    EXPECT_EQ(cell.Value.kind, K::Blank);
    EXPECT_EQ(cell.Format, F::Text); // still in the text-formatted range
}

TEST(SpreadCellReaderTest, ATransposedGridIsTextThroughout)
{
    class TTransposed : public FakeExportGrid
    {
    public:
        using FakeExportGrid::FakeExportGrid;
        // A column of a transposed grid holds values from different fields, so one kind cannot
        // describe it.
        bool IsTransposed() const override { return true; }
    } grid({"c"}, {{QVariant(42)}});
    grid.Types = {idtNumber};
    TSpreadCellReader reader(grid, GermanSettings());
    // The call asks for a number and the value is one, so it is the transposed grid alone that
    // turns the cell into text.
    const TSpreadCell cell = reader.Read(1, 1, idtNumber);
    EXPECT_EQ(cell.Value.kind, K::Text);
    EXPECT_EQ(cell.Value.text, "42");
    EXPECT_EQ(cell.Format, F::Text);
}

TEST(SpreadCellReaderTest, AValueThatFailsToReadLandsAsTheGridShowsIt)
{
    class TFailing : public FakeExportGrid
    {
    public:
        using FakeExportGrid::FakeExportGrid;
        QVariant GetCellData(int Col, int Row, bool Formatted) override
        {
            // Just the raw read fails, so the reader can still fetch the formatted text. If it let
            // the exception through, one bad value would end the whole export.
            if (!Formatted)
                throw EExportError(QStringLiteral("unreadable"));
            return FakeExportGrid::GetCellData(Col, Row, Formatted);
        }
    } grid({"c"}, {{QVariant(QStringLiteral("#Data Error: x#"))}});
    // Numbers and dates are the kinds tested, as their values come from the raw read; text columns
    // take the formatted one anyway.
    for (TKVInterfaceDataType kind : {idtNumber, idtDate}) {
        grid.Types = {kind};
        TSpreadCellReader reader(grid, GermanSettings());
        const TSpreadCell cell = reader.Read(1, 1, kind);
        EXPECT_EQ(cell.Value.kind, K::Text);
        EXPECT_EQ(cell.Value.text, "#Data Error: x#");
    }
}

TEST(SpreadCellReaderTest, DateFormatsComeFromTheProgramsSettings)
{
    // The value is null because the formats depend on the settings and not on the data.
    TOneCell one(QVariant(), idtDate);
    TFormatSettings s = GermanSettings();
    s.LongTimeFormat = QStringLiteral("hh:nn:ss.zzz");
    TSpreadCellReader reader(one.grid, s);
    EXPECT_EQ(reader.DateFormat(), "dd/mm/yyyy");
    // Workbook formats write minutes as mm and milliseconds as 000, where the program's settings
    // have nn and zzz, so the time part is translated.
    EXPECT_EQ(reader.DateTimeFormat(), "dd/mm/yyyy hh:mm:ss.000");
    // What a date cell shows is measured in the program's own notation.
    one.grid.Rows = {{QDateTime(QDate(2024, 2, 29), QTime(13, 30, 5))}};
    // The row was replaced after the reader was made, so the reader must fetch from the grid on
    // each call. The result lacks the "shown:" prefix: the reader builds this text itself, with
    // the points and milliseconds of the settings.
    EXPECT_EQ(reader.Read(1, 1, idtDate).Shown, "29.02.2024 13:30:05.000");
}
