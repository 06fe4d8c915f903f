// The options framework: declaration, typed getters, modified flags, full load and save.
#include "LockHeldElsewhere.h"
#include "PrivateRegistryTest.h"
#include "foundation/crypto/Crypt.h"
#include "foundation/options/BaseOptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"
#include "support/RegistryEditedElsewhere.h"

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("\\Software\\Korvane\\Tavrimoor");
// This is kKey followed by the section name that TTestOptions passes to its base, so the three
// have to change together. storedNames() and stored() look here directly, past the options class.
const QString kSectionPath = QStringLiteral("\\Software\\Korvane\\Tavrimoor\\TestOptions");

// The constructor declares nothing. Until SetupOptions() has run, even a lookup of "TabSize"
// raises EOptionError.
class TTestOptions : public TBaseOptionHandler
{
public:
    TTestOptions() : TBaseOptionHandler(kKey, QStringLiteral("TestOptions")) {}
    void SetupOptions() override
    {
        AddOption("TabSize", "2");
        // Names match without regard to case, so this is TabSize again and its default stays "2".
        AddOption("TABSIZE", "9"); // a second declaration is ignored
        AddOption("Flag", "1");
        AddOption("Count", "7");
        // The fields are name, size, styles, colour and character set. A style set that itself
        // holds commas has to be quoted, as FontOption shows.
        AddOption("Font", "\"Courier New\",10,[],clWindowText,0");
        AddOption("Colour", "clMaroon");
        AddOption("List", "a,\"b c\",d");
        // The last argument is the key for the stored text: the registry gets cipher text, while
        // GetOption returns the plain text.
        AddOption("Secret", "", "", true, true, "", "K1");
        // The sixth argument names the stored value. In memory the option still answers to
        // "Renamed".
        AddOption("Renamed", "r", "", true, true, "StoredAs");
        // With both flags false the option works in memory but is left out of a save, so a new
        // handler starts at "t" again.
        AddOption("Transient", "t", "", false, false);
        // Last both in declaration order and by name, so a loaded Zeta shows that reading went on
        // past a damaged Flag.
        AddOption("Zeta", "z");
        // Comes after the declarations so that stored texts can replace declared defaults. Where
        // nothing is stored, the default stands.
        LoadFromRegistry();
    }
};

// Each test gets registry files and lock files of its own.
class OptionHandlerTest : public PrivateRegistryTest
{
protected:
    void TearDown() override
    {
        // The override is static and would outlast the test that set it. Resetting it here also
        // covers a test that returns early.
        TNamedMutex::SetTimeoutOverride(-1);
        PrivateRegistryTest::TearDown();
    }
    static QStringList storedNames()
    {
        // A section that does not exist gives an empty list, so isEmpty() holds both before the
        // first save and after a reset.
        TRegistry reg(HKEY_CURRENT_USER);
        return reg.OpenKeyReadOnly(kSectionPath) ? reg.GetValueNames() : QStringList();
    }
    static QString stored(const QString &name)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        return reg.OpenKeyReadOnly(kSectionPath) ? reg.ReadString(name) : QString();
    }
};

TEST_F(OptionHandlerTest, GettersFollowTheirRules)
{
    TTestOptions options;
    EXPECT_THROW(options.GetOption("TabSize"), EOptionError); // nothing declared yet
    options.SetupOptions();

    EXPECT_EQ(options.GetOption("tabsize"), "2");
    // Of the texts tried here only an exact "0" is false. An empty text, "False" and " 0" with its
    // leading blank count as true.
    for (const QString value : {"", "False", " 0", "1", "yes"}) {
        options.SetOption("Flag", value);
        EXPECT_TRUE(options.GetBooleanOption("Flag")) << value.toStdString();
    }
    options.SetOption("Flag", "0");
    EXPECT_FALSE(options.GetBooleanOption("Flag"));

    // The number must fill the whole text. "12abc" gives neither 12 nor the declared 7 but the 5
    // passed by the caller.
    options.SetOption("Count", "12abc");
    EXPECT_EQ(options.GetIntegerOption("Count", 5), 5);
    options.SetOption("Count", "-3");
    EXPECT_EQ(options.GetIntegerOption("Count", 5), -3);
    // The caller's default covers unreadable text, not an unknown name: that raises even though 5
    // was passed.
    try {
        options.GetIntegerOption("Nope", 5);
        FAIL() << "no exception";
    } catch (const EOptionError &e) {
        EXPECT_EQ(e.Message(), "Option not found: Nope");
    }

    // Numbers hold red in the lowest byte and blue in the third: 255 is $0000FF, pure red, and
    // $00FF0000 is pure blue. Unknown text falls back to black, while clNone gives an invalid
    // QColor, which is not equal to black.
    const struct
    {
        QString text;
        QColor color;
    } colours[] = {{"clMaroon", QColor(0x80, 0, 0)}, {"255", QColor(255, 0, 0)},
                   {"$00FF0000", QColor(0, 0, 255)}, {"clSkyBlue", QColor(0xA6, 0xCA, 0xF0)},
                   {"junk", QColor(Qt::black)},      {"clNone", QColor()}};
    for (const auto &c : colours) {
        options.SetOption("Colour", c.text);
        EXPECT_EQ(options.GetColorOption("Colour"), c.color) << c.text.toStdString();
    }

    // A number is read as a bit set: 1 is bold, 2 is italic, so "3" is both. Style words are
    // case-sensitive, which is why "bold" yields no style.
    const struct
    {
        QString text;
        TFontStyles styles;
    } styles[] = {{"Bold", fsBold},
                  {"1", fsBold},
                  {"Italic", fsItalic},
                  {"3", TFontStyles(fsBold) | fsItalic},
                  {"Bold Italic", TFontStyles(fsBold) | fsItalic},
                  {"bold", {}},
                  {"Normal", {}}};
    for (const auto &s : styles) {
        // Colour merely carries the text here. The getter interprets whatever text the named
        // option holds.
        options.SetOption("Colour", s.text);
        EXPECT_EQ(options.GetFontStyleOption("Colour"), s.styles) << s.text.toStdString();
    }

    // Starts with an item in it to show that the list is replaced and not appended to.
    QStringList list{"old"};
    options.FillListOption("List", list);
    EXPECT_EQ(list, QStringList({"a", "b c", "d"}));

    // Blanks and tabs around an item are dropped, those inside quotes are kept: " a " becomes "a"
    // and "c d" stays whole.
    options.SetOption("List", " a ,b\t, \"c d\" ");
    EXPECT_EQ(options.GetMultiLineOptionWithSep("List", "\n"), "a\nb\nc d");
    // List is declared, yet an empty text raises here as if it were missing, with a different
    // message from that of GetIntegerOption.
    options.SetOption("List", "");
    try {
        options.GetMultiLineOptionWithSep("List", "\n");
        FAIL() << "no exception";
    } catch (const EOptionError &e) {
        EXPECT_EQ(e.Message(), "Option: List not found in option list");
    }
}

// Options and the settings store read a stored integer text the same way.
TEST_F(OptionHandlerTest, IntegersReadLikeTheSettingsStore)
{
    // No case expects 5 as a parsed number, so a result of 5 means that the text was refused.
    const int def = 5;
    // Leading blanks are accepted, but trailing blanks and tabs are not. Hex may use all 32 bits
    // and wraps into the sign, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit and is
    // refused. Decimal stops at the int range: 2147483648 is one too many. The lowest int is
    // written as a subtraction because 2147483648 alone does not fit an int.
    const struct
    {
        const char *text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"-3", -3},
        {"  12", 12},
        {"12 ", def},
        {"$1F", 31},
        {"0x10", 16},
        {"-$1", -1},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", def},
        {"$100000000", def},
        {"12ab", def},
        {"", def},
        {"+", def},
        {"$", def},
        {"0x", def},
        {"--1", def},
        {"1 2", def},
        {"\t7", def},
    };
    TTestOptions options;
    options.SetupOptions();
    TKorvaneAppManager &settings = GetAppManager();
    for (const auto &c : cases) {
        options.SetOption("Count", QString::fromUtf8(c.text));
        settings.WriteString("IntegerTexts", "Count", QString::fromUtf8(c.text));
        EXPECT_EQ(options.GetIntegerOption("Count", def), c.expected) << c.text;
        EXPECT_EQ(settings.ReadInteger("IntegerTexts", "Count", def), c.expected) << c.text;
    }
}

TEST_F(OptionHandlerTest, FontOption)
{
    TTestOptions options;
    options.SetupOptions();
    int changes = 0;
    // Bold, green and character set 5 are set beforehand so that a field left alone can be told
    // from one that was reset.
    TOptionFont font;
    font.Font = QFont("Arial", 8);
    font.Font.setBold(true);
    font.Color = Qt::green;
    font.Charset = 5;
    font.OnChange = [&] { ++changes; };

    // Only name and size are given, so styles, colour and character set keep their earlier values.
    // The callback runs once for the call, not once per field.
    options.SetOption("Font", "\"Courier New\",12");
    options.SetFontFromOption("Font", font);
    EXPECT_EQ(font.Font.family(), "Courier New");
    EXPECT_EQ(font.Font.pointSize(), 12);
    EXPECT_TRUE(font.Font.bold());
    EXPECT_EQ(font.Color, QColor(Qt::green));
    EXPECT_EQ(changes, 1);

    // The size does not parse: the name is applied, the rest is left alone.
    options.SetOption("Font", "Arial,big,[fsItalic],clRed,1");
    options.SetFontFromOption("Font", font);
    EXPECT_EQ(font.Font.family(), "Arial");
    EXPECT_EQ(font.Font.pointSize(), 12);
    // Reading stops at the bad size, so the valid fields after it are not applied either: no
    // italic, and the character set stays 5.
    EXPECT_FALSE(font.Font.italic());
    EXPECT_EQ(font.Charset, 5);
    EXPECT_EQ(changes, 2);

    // The quotes keep the commas of the style set from splitting it into fields. The set replaces
    // the old styles, which clears bold, and the unknown "other" is skipped.
    options.SetOption("Font", "Arial,9,\"[fsItalic,fsUnderline,other]\",clRed,2");
    options.SetFontFromOption("Font", font);
    EXPECT_FALSE(font.Font.bold());
    EXPECT_TRUE(font.Font.italic());
    EXPECT_TRUE(font.Font.underline());
    EXPECT_EQ(font.Color, QColor(Qt::red));
    EXPECT_EQ(font.Charset, 2);

    // An unlisted option changes nothing and raises nothing, but still notifies.
    options.SetFontFromOption("Missing", font);
    EXPECT_EQ(font.Font.pointSize(), 9);
    // One notification for each of the four calls so far, including the third, which has no count
    // check of its own.
    EXPECT_EQ(changes, 4);
}

TEST_F(OptionHandlerTest, ModifiedFlags)
{
    TTestOptions options;
    options.SetupOptions();
    // Setting the text an option already has is no change. The third argument below forces the
    // flags for the same text.
    options.SetOption("TabSize", "2");
    EXPECT_FALSE(options.GetOptionModifiedFlag("TabSize"));
    EXPECT_FALSE(options.Modified);
    options.SetOption("TabSize", "2", true);
    EXPECT_TRUE(options.GetOptionModifiedFlag("TabSize"));
    EXPECT_TRUE(options.Modified);
    // Setting an unlisted name is ignored without an exception, unlike reading one, and does not
    // add it.
    options.SetOption("NotListed", "x");
    EXPECT_FALSE(options.Exists("NotListed"));
    // Clears the flags of the single options only. The handler's own Modified stays set.
    options.ClearAllModifiedFlags();
    EXPECT_FALSE(options.GetOptionModifiedFlag("TabSize"));
    EXPECT_TRUE(options.Modified);
    options.SetOption("Count", 42);
    // The bool form stores "0", the one text that GetBooleanOption reads as false.
    options.SetOption("Flag", false);
    EXPECT_EQ(options.GetOption("Count"), "42");
    EXPECT_EQ(options.GetOption("Flag"), "0");
}

TEST_F(OptionHandlerTest, SaveAndLoadRoundTrip)
{
    {
        TTestOptions options;
        options.SetupOptions();
        options.SaveToRegistry(true); // nothing changed: nothing written
        EXPECT_TRUE(storedNames().isEmpty());

        options.SetOption("TabSize", "4");
        options.SetOption("Secret", "pa55word");
        options.SetOption("Renamed", "moved");
        options.SetOption("Transient", "gone");
        options.SaveToRegistry(true);
    }
    EXPECT_EQ(stored("TabSize"), "4");
    EXPECT_EQ(stored("Flag"), "1"); // unchanged options are written too
    EXPECT_EQ(stored("StoredAs"), "moved");
    EXPECT_FALSE(storedNames().contains("Renamed", Qt::CaseInsensitive));
    EXPECT_FALSE(storedNames().contains("Transient", Qt::CaseInsensitive));
    const QString cipher = stored("Secret");
    // 16 characters plus two hex digits for each of the 8 characters of the password, 32 in all.
    EXPECT_EQ(cipher.size(), 16 + 2 * 8);
    EXPECT_EQ(DecryptHexString(cipher, "K1"), "pa55word");

    TTestOptions again;
    again.SetupOptions();
    EXPECT_EQ(again.GetOption("TabSize"), "4");
    EXPECT_EQ(again.GetOption("Secret"), "pa55word");
    EXPECT_EQ(again.GetOption("Renamed"), "moved");
    EXPECT_EQ(again.GetOption("Transient"), "t");
    // Loading is not a change, even where the loaded text differs from the default.
    EXPECT_FALSE(again.Modified);
}

TEST_F(OptionHandlerTest, DamagedValueKeepsItsDefaultAndTheRestLoads)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kSectionPath, true));
        reg.WriteInteger("Flag", 0); // a number where a text belongs
        reg.WriteString("TabSize", "8");
        reg.WriteString("Zeta", "last");
    }
    // The warnings are shared and may hold entries from earlier tests. The count below must come
    // from this load alone.
    ClearRegistryWarnings();
    TTestOptions options;
    EXPECT_NO_THROW(options.SetupOptions());
    EXPECT_EQ(options.GetOption("Flag"), "1");
    EXPECT_EQ(options.GetOption("TabSize"), "8");
    EXPECT_EQ(options.GetOption("Zeta"), "last");
    // An assert, because first() must not be called on an empty list.
    ASSERT_EQ(RegistryWarnings().size(), 1);
    EXPECT_TRUE(RegistryWarnings().first().contains("Flag"));
}

TEST_F(OptionHandlerTest, ResetDeletesTheSectionAndRestoresDefaults)
{
    TTestOptions options;
    options.SetupOptions();
    options.SetOption("TabSize", "6");
    // Puts something in the section first. Otherwise finding it empty after the reset would prove
    // nothing.
    options.SaveToRegistry(false);
    ASSERT_FALSE(storedNames().isEmpty());
    options.ResetOptions();
    EXPECT_EQ(options.GetOption("TabSize"), "2");
    EXPECT_TRUE(storedNames().isEmpty());
    EXPECT_TRUE(options.Modified);
}

// Two running copies: A loads while Flag and Zeta are not stored (taken as their defaults);
// another copy then stores both. A's full save ("Save as Defaults") writes its defaults of
// options its user left alone: the other copy's values stand; what A's user chose is written.
TEST_F(OptionHandlerTest, FullSaveKeepsWhatAnotherCopyStoredOverAMissingOption)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kSectionPath, true));
        reg.WriteString("TabSize", "8");
    }
    TTestOptions options;
    options.SetupOptions();
    ASSERT_EQ(options.GetOption("Flag"), "1");
    {
        RegistryEditedElsewhere other(
            [](QByteArray &text) {
                // The edit works on the raw registry text and uses the TabSize line stored above
                // as its anchor. If that line changes, nothing is replaced and the test loses its
                // point.
                text.replace("\"TabSize\"=\"8\"\n",
                             "\"TabSize\"=\"8\"\n\"Flag\"=\"0\"\n\"Zeta\"=\"theirs\"\n");
            },
            0);
    }
    // Differs from both the default "z" and the other copy's "theirs", so the check below shows
    // whose value won.
    options.SetOption("Zeta", "mine");
    options.SetOption("Count", "42");
    options.SaveToRegistry(false);
    // This copy still holds "1" from its load, but its user never set it, so the stored "0"
    // stands.
    EXPECT_EQ(stored("Flag"), "0");
    EXPECT_EQ(stored("Zeta"), "mine");
    EXPECT_EQ(stored("Count"), "42");
    EXPECT_EQ(stored("List"), "a,\"b c\",d"); // still missing: the default is stored
    EXPECT_EQ(stored("TabSize"), "8");
}

TEST_F(OptionHandlerTest, FullSaveGoesAheadAfterLockTimeout)
{
    TNamedMutex::SetTimeoutOverride(50);
    {
        // Declared before the options and so destroyed after them: the lock stays taken during the
        // whole save. After the 50 ms wait the save writes anyway, whereas a synchronised
        // TKVPairList skips storage when its lock is busy.
        const LockHeldElsewhere holder("KorvaneRegWrite");
        TTestOptions options;
        options.SetupOptions();
        options.SetOption("TabSize", "3");
        options.SaveToRegistry(true);
    }
    EXPECT_EQ(stored("TabSize"), "3");
}

} // namespace
