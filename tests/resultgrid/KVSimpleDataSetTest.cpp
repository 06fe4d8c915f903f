// The simple in-memory data set: null versus empty cells, views, fields, protection.
#include "resultgrid/simpleds/KVSimpleDataSet.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <gtest/gtest.h>

namespace {

// Three fields "Id", "Name", "Note"; records {1, "a", null} and {2, "", " \t"}.
void Fill(TKVSimpleDataSet &ds)
{
    // Set before any record is added, because it fixes the width to which records are padded or
    // cut.
    ds.FieldCount = 3;
    ds.AddField(QStringLiteral("Id"), 0, 0, 0, 0);
    ds.AddField(QStringLiteral("Name"), 0, 0, 0, 0);
    ds.AddField(QStringLiteral("Note"), 0, 0, 0, 0);
    // std::nullopt stands for null and QString() for an empty text; the tests depend on the two
    // staying apart.
    ds.AddRecordFromValues({QStringLiteral("1"), QStringLiteral("a"), std::nullopt});
    ds.AddRecordFromValues({QStringLiteral("2"), QString(), QStringLiteral(" \t")});
}

} // namespace

TEST(KVSimpleDataSet, CellTable)
{
    TKVSimpleDataSet ds;
    Fill(ds);
    struct Case
    {
        const char *what;
        // Read while the table is built, so the changes made further down cannot affect it.
        TOptString got;
        TOptString expected;
    };
    // Arguments are column, then row. The grid view puts the captions in row 0, so record 0 is
    // found in row 1. The normalised view also shifts the columns by one and leaves column 0
    // blank: "Name", field 1, is the caption at (2, 0). Reading out of range gives an empty text,
    // never null.
    const Case cases[] = {
        {"value", ds.GetData(1, 0), QStringLiteral("a")},
        {"null stays null", ds.GetData(2, 0), std::nullopt},
        {"empty text is not null", ds.GetData(1, 1), QString()},
        {"column out of range", ds.GetData(3, 0), QString()},
        {"negative column", ds.GetData(-1, 0), QString()},
        {"row out of range", ds.GetData(0, 2), QString()},
        {"grid view caption", ds.GetGridData(0, 0), QStringLiteral("Id")},
        {"grid view cell", ds.GetGridData(0, 1), QStringLiteral("1")},
        {"grid view null", ds.GetGridData(2, 1), std::nullopt},
        {"grid view caption out of range", ds.GetGridData(3, 0), QString()},
        {"normalised view cell", ds.GetNormalizedData(1, 1), QStringLiteral("1")},
        {"normalised view caption", ds.GetNormalizedData(2, 0), QStringLiteral("Name")},
        {"normalised view column 0", ds.GetNormalizedData(0, 0), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Null against empty is compared first and ends the test on a mismatch, since the values
        // below may be dereferenced only when present.
        ASSERT_EQ(c.got.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*c.got, *c.expected);
        }
    }

    ds.SetData(0, 0, std::nullopt);
    EXPECT_FALSE(ds.GetData(0, 0).has_value());
    ds.SetData(0, 0, QString());
    EXPECT_TRUE(ds.GetData(0, 0).has_value());
    ds.SetData(5, 0, QStringLiteral("x")); // ignored
    ds.UpdateFieldValue(QStringLiteral("b"), 1, 1);
    EXPECT_EQ(*ds.GetData(1, 1), "b");
}

TEST(KVSimpleDataSet, RecordsArePaddedWithEmptyTextAndCheckedForLength)
{
    TKVSimpleDataSet ds;
    ds.FieldCount = 3;
    ds.AddRecordFromValues({QStringLiteral("x")});
    // Four values for three fields: the last one is dropped without an error.
    ds.AddRecordFromValues(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.GetData(1, 0), TOptString(QString())); // padding is empty, not null
    EXPECT_EQ(ds.GetData(2, 1), TOptString(QStringLiteral("3")));

    // A ready-made record is not padded; with 2 fields against 3 it is refused. The pointer is
    // passed by reference and emptied only on success, so after the exception the caller still
    // owns the record.
    auto wrong = std::make_unique<TDSRecord>(2);
    EXPECT_THROW(ds.AddRecord(wrong), ESimpleDataSetError);
    EXPECT_NE(wrong, nullptr); // still the caller's
    EXPECT_EQ(ds.RecordCount(), 2);

    EXPECT_TRUE(ds.DeleteRecord(0));
    // A row that does not exist also reports success but removes nothing, so the count drops from
    // 2 to 1 only.
    EXPECT_TRUE(ds.DeleteRecord(7));
    EXPECT_EQ(ds.RecordCount(), 1);
    // Setting the field count to 0 drops the records as well.
    ds.FieldCount = 0;
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(KVSimpleDataSet, FieldDescriptions)
{
    TKVSimpleDataSet ds;
    ds.FieldCount = 2;
    // After the name come type, database type, precision, scale and alignment, as the values read
    // back for "Amount" show.
    ds.AddField(QStringLiteral("Name"), 1, 2, 0, 0, u'r');
    ds.AddField(QStringLiteral("Amount"), 3, 4, 10, 0, QChar());
    // A third description while FieldCount is 2: it is accepted, but lookups by name or index do
    // not find it.
    ds.AddField(QStringLiteral("Beyond"), 0, 0, 0, 0, u'C');
    // A precision of 0 makes both precision and scale read as 38. With a precision of 10, a scale
    // of 0 is taken literally.
    EXPECT_EQ(ds.GetFieldPrecision(0), 38);
    EXPECT_EQ(ds.GetFieldScale(0), 38);
    EXPECT_EQ(ds.GetFieldPrecision(1), 10);
    EXPECT_EQ(ds.GetFieldScale(1), 0);
    // The alignment letter is returned in upper case, and a null character becomes L.
    EXPECT_EQ(ds.GetFieldAlign(0), u'R');
    EXPECT_EQ(ds.GetFieldAlign(1), u'L');
    EXPECT_EQ(ds.GetFieldType(1), 3);
    EXPECT_EQ(ds.GetFieldDBType(1), 4);
    EXPECT_EQ(ds.GetFieldIndex(QStringLiteral("NAME")), 0);
    EXPECT_EQ(ds.GetFieldIndex(QStringLiteral("beyond")), -1); // past FieldCount
    EXPECT_EQ(ds.GetFieldName(2), QString());
    // Index 3 lies past all three added descriptions, and here the call throws, whereas the name
    // lookup above answers with an empty text.
    EXPECT_THROW(ds.GetFieldType(3), ESimpleDataSetError);
}

TEST(KVSimpleDataSet, WidthsHasDataFlagsAndAssign)
{
    TKVSimpleDataSet ds;
    Fill(ds);
    ds.CalcMaxFieldWidths();
    // Only the records count: "Name" is 4 characters long, yet its column has width 1 from "a".
    // Null counts as nothing, and the blank and tab in the last column give 2.
    EXPECT_EQ(ds.MaxFieldWidths(), (QList<int>{1, 1, 2}));
    ds.FillFieldHasDataFlags();
    EXPECT_TRUE(ds.GetFieldHasDataFlag(0));
    EXPECT_TRUE(ds.GetFieldHasDataFlag(1));
    EXPECT_FALSE(ds.GetFieldHasDataFlag(2)); // null and blanks only

    // Protection belongs to the one data set; Assign copies the records but not this flag.
    ds.IsProtected = true;
    TKVSimpleDataSet copy;
    copy.Assign(ds);
    EXPECT_FALSE(copy.IsProtected);
    EXPECT_EQ(copy.RecordCount(), 2);
    EXPECT_FALSE(copy.GetData(2, 0).has_value());
    copy.SetData(1, 0, QStringLiteral("changed"));
    EXPECT_EQ(*ds.GetData(1, 0), "a"); // deep copy
}

TEST(KVSimpleDataSet, PackedRecordsKeepEveryTextExactly)
{
    // Texts of every kind the store encodes differently, each with a neighbour on both sides.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x"); // a lone surrogate
    // These eight texts become rows 0 to 7, so the two records added below them are rows 8 and 9.
    // The text made of a single zero character would be lost by code that stops at a terminator.
    const QList<TOptString> texts = {
        QStringLiteral("plain"), QString(), std::nullopt,      QStringLiteral("Grüße €"),
        QStringLiteral("😀"),     lone,      QString(QChar(0)), QString(70000, QLatin1Char('w')),
    };
    TKVSimpleDataSet ds;
    ds.FieldCount = 3;
    for (const TOptString &t : texts)
        ds.AddRecordFromValues({QStringLiteral("a"), t, std::nullopt});
    auto utf8 = std::make_unique<TDSRecord>(3);
    // Only the middle cell is set; the other two keep the state of a new record.
    utf8->SetFieldValue(1, QStringLiteral("ünï"));
    ds.AddRecord(utf8);
    EXPECT_EQ(utf8, nullptr); // taken
    // A row can also be built in place: begin it, add one value for each field in order, then end
    // it.
    ds.Rows().BeginRow();
    // The length is in bytes, not characters: each é takes two, so the six letters make 8.
    ds.Rows().AddUtf8("r\xC3\xA9sum\xC3\xA9", 8);
    ds.Rows().AddUtf8("", 0);
    ds.Rows().AddNull();
    ds.Rows().EndRow();

    ASSERT_EQ(ds.RecordCount(), texts.size() + 2);
    for (int r = 0; r < texts.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(ds.GetData(0, r), TOptString(QStringLiteral("a")));
        EXPECT_EQ(ds.GetData(1, r), texts[r]);
        EXPECT_EQ(ds.GetData(2, r), std::nullopt);
    }
    EXPECT_EQ(ds.GetData(1, 8), TOptString(QStringLiteral("ünï")));
    EXPECT_EQ(ds.GetData(2, 8), std::nullopt); // a new record's cells are null
    EXPECT_EQ(ds.GetData(0, 9), TOptString(QStringLiteral("résumé")));
    EXPECT_EQ(ds.GetData(1, 9), TOptString(QString()));

    // Changing, deleting and copying keep the other cells and rows as they were.
    ds.SetData(1, 3, std::nullopt);
    ds.SetData(2, 3, lone);
    // Every later row moves up by one: the edited row 3 is now row 2, and the emoji goes from row
    // 4 to row 3.
    ds.DeleteRecord(0);
    EXPECT_EQ(ds.GetData(1, 2), std::nullopt);
    EXPECT_EQ(ds.GetData(2, 2), TOptString(lone));
    EXPECT_EQ(ds.GetData(1, 3), TOptString(QStringLiteral("😀")));
    TKVSimpleDataSet copy;
    copy.Assign(ds);
    for (int r = 0; r < ds.RecordCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(copy.GetData(c, r), ds.GetData(c, r)) << c << "," << r;
    ds.CalcMaxFieldWidths();
    // Widths count UTF-16 units, not stored bytes: "résumé" gives 6 although it was added as 8
    // bytes, and the lone surrogate with its "x" gives 2.
    EXPECT_EQ(ds.MaxFieldWidths(), (QList<int>{6, 70000, 2}));
}

TEST(KVSimpleDataSet, ProtectedClearAsksTheProviderAndDestroyingShowsNothing)
{
    TScriptedDialogProvider dialogs;
    // While the scope lives, messages go to the scripted provider, which records them instead of
    // showing a window.
    TDialogProviderScope scope(dialogs);
    {
        TKVSimpleDataSet ds;
        Fill(ds);
        ds.IsProtected = true;
        // The records stay, and the refusal is reported through the provider.
        ds.Clear();
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Trying to clear a protected dataset."});
        EXPECT_EQ(ds.RecordCount(), 2);
        ds.IsProtected = false;
        ds.Clear();
        EXPECT_EQ(ds.RecordCount(), 0);
        // Clear removes the field descriptions together with the records, so Fill can build
        // everything anew.
        EXPECT_EQ(ds.FieldDescriptionCount(), 0);
        Fill(ds);
        // The data set is destroyed at the end of this block while filled and protected. Its
        // destructor must not go through the same message as Clear.
        ds.IsProtected = true;
    }
    // Still only the message from the refused Clear; the provider outlives the data set so that
    // this can be checked.
    EXPECT_EQ(dialogs.Messages().size(), 1);
}
