// The formatter's options on a private registry and how they reach a formatter.
#include "editoraids/formatter/SQLFormatterOptionHand.h"
#include "editoraids/formatter/KSQLFormatter.h"
#include "foundation/PrivateRegistryTest.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

// Root of both option sections used here: Store writes below it in SQLFormatterOptions, and the
// program options are kept in Options. The handlers get this same root, so values written by hand
// are the ones they load.
const QString kKey = QStringLiteral("\\Software\\Korvane\\Tavrimoor");

// Stands for the program options: only "TabSize" matters here.
class TAppOptions : public TBaseOptionHandler
{
public:
    TAppOptions() : TBaseOptionHandler(kKey, QStringLiteral("Options")) {}
    void SetupOptions() override
    {
        // This default is what the first test sees as IndentSize 2.
        AddOption(QStringLiteral("TabSize"), QStringLiteral("2"));
        // Loading comes after the default is registered, so a stored TabSize takes its place: "4x"
        // wins over "2" in the second test.
        LoadFromRegistry();
    }
};

class SQLFormatterOptionsTest : public PrivateRegistryTest
{
protected:
    // Call it before SetupOptions, which is when a handler reads its values. It has to return void
    // because ASSERT_TRUE leaves the function with a plain return.
    static void Store(const QString &Name, const QString &Value)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kKey + QStringLiteral("\\SQLFormatterOptions"), true));
        reg.WriteString(Name, Value);
    }
};

TEST_F(SQLFormatterOptionsTest, DefaultsGiveTheDocumentedLayoutSettings)
{
    SQLFormatterOptionHand::TOptionHandler Options(kKey);
    Options.SetupOptions();
    // The whole list is compared in order, and the expected names are alphabetical.
    EXPECT_EQ(Options.OptionNames(),
              QStringList(
                  {"SQLFormatterAndOrPositionAtBeginning", "SQLFormatterEmptyLineBetweenStatements",
                   "SQLFormatterInsertItemsSeparateLines", "SQLFormatterInsertStartItemsOnNewLine",
                   "SQLFormatterListItemsOnSeparateLines", "SQLFormatterSingleLineWhenOneItem",
                   "SQLFormatterStartListItemsOnNewLine", "SQLFormatterWrapLength",
                   "SQLFormatterWrapListItems"}));
    // Asked of the handler itself, because none of the formatter fields checked below shows this
    // option.
    EXPECT_TRUE(Options.GetBooleanOption("SQLFormatterEmptyLineBetweenStatements"));
    TAppOptions App;
    App.SetupOptions();
    TKSQLFormatter F;
    // Start from the opposite of each option default so every field must be written.
    F.WrapListItems = false;
    F.WrapLength = 1;
    F.ListItemsOnSeparateLines = true;
    F.StartListItemsOnNewLine = false;
    F.SingleLineWhenOneItem = false;
    F.AndOrPosition = faopBeginningOfClause;
    F.InsertListItemsOnSeparateLines = true;
    F.StartInsertListItemsOnNewLine = false;
    // 7 is neither the default 2 nor the -1 that a bad TabSize gives, so a skipped write would
    // show.
    F.IndentSize = 7;
    // Two sources meet here: the layout fields come from Options, while IndentSize comes from the
    // TabSize held by App.
    Options.ApplyTo(F, App, QString());
    EXPECT_TRUE(F.WrapListItems);
    EXPECT_EQ(F.WrapLength, 80);
    EXPECT_FALSE(F.ListItemsOnSeparateLines);
    EXPECT_TRUE(F.StartListItemsOnNewLine);
    EXPECT_TRUE(F.SingleLineWhenOneItem);
    EXPECT_EQ(F.AndOrPosition, faopEndOfClause);
    EXPECT_FALSE(F.InsertListItemsOnSeparateLines);
    EXPECT_TRUE(F.StartInsertListItemsOnNewLine);
    EXPECT_EQ(F.IndentSize, 2);
}

TEST_F(SQLFormatterOptionsTest, StoredValuesOnlyZeroIsFalseAndBadNumbersFallBack)
{
    // The flags are stored as "0", "yes", "2" and an empty text, of which only "0" may read as
    // false. The wrap length is a word, so it can't be converted and must give 80.
    Store("SQLFormatterWrapListItems", "0");
    Store("SQLFormatterListItemsOnSeparateLines", "yes");
    Store("SQLFormatterAndOrPositionAtBeginning", "2");
    Store("SQLFormatterInsertItemsSeparateLines", "");
    Store("SQLFormatterWrapLength", "eighty");
    {
        // The inner block ends the life of this registry object, and with it the open key, before
        // the handlers read.
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kKey + QStringLiteral("\\Options"), true));
        reg.WriteString("TabSize", "4x");
    }
    SQLFormatterOptionHand::TOptionHandler Options(kKey);
    Options.SetupOptions();
    TAppOptions App;
    App.SetupOptions();
    TKSQLFormatter F;
    Options.ApplyTo(F, App, QString());
    EXPECT_FALSE(F.WrapListItems);
    EXPECT_TRUE(F.ListItemsOnSeparateLines);
    EXPECT_EQ(F.AndOrPosition, faopBeginningOfClause);
    EXPECT_TRUE(F.InsertListItemsOnSeparateLines); // anything but "0", even empty
    EXPECT_EQ(F.WrapLength, 80);
    // "4x" is neither read as 4 nor replaced by the default 2: it gives -1. The wrap length
    // differs, since its bad text goes back to the default 80.
    EXPECT_EQ(F.IndentSize, -1); // a negative indent writes no spaces

    // F still holds 80 from the first ApplyTo, so the 120 checked at the end must have travelled
    // through the registry into the second handler.
    Options.SetOption("SQLFormatterWrapLength", "120");
    Options.SaveToRegistry(true);
    SQLFormatterOptionHand::TOptionHandler Reloaded(kKey);
    Reloaded.SetupOptions();
    Reloaded.ApplyTo(F, App, QString());
    EXPECT_EQ(F.WrapLength, 120);
}

} // namespace
