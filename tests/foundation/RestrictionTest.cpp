// The option catalogue and the administrative restrictions, with every source on a private
// pair of registry files and a private program folder.
#include "PrivateRegistryTest.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/crypto/Crypt.h"
#include "foundation/crypto/LoginPassphrase.h"
#include "foundation/options/OptionHandler.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The order matters twice: setRestrictions() reports names in this order, and
// OnlyNoURLLaunchingIsStored takes the first seven as the unstored ones, so NoURLLaunching has to
// stay last.
const QStringList kRestrictions = {
    "ReadOnly", "NoPasswordSaving", "NoPasswordChanging",    "NoOptions",
    "Limit",    "NoBuilder",        "HideWebUpdateMenuItem", "NoURLLaunching"};

// Each test gets its own program folder and builds its handlers through start(), so switches,
// marker files and registry values are put in place before the handler is created.
class RestrictionTest : public PrivateRegistryTest
{
protected:
    // Adds the leading backslash itself, so callers pass the key without one. The function has to
    // return void because ASSERT_TRUE leaves it with a plain return; a failed open ends this
    // helper but not the calling test.
    static void write(TRegRoot root, const QString &key, const QString &name, const QString &value)
    {
        TRegistry reg(root);
        ASSERT_TRUE(reg.OpenKey("\\" + key, true));
        reg.WriteString(name, value);
    }

    // A handler set up the way start-up does it, over the given switches.
    std::unique_ptr<TOptionHandler> start(const QStringList &switches = {})
    {
        // The fixture owns the switches object because SetCommandLine gets a bare pointer. Another
        // start() destroys the previous object, so a handler from an earlier start should not be
        // used after that.
        m_commandLine = std::make_unique<TKVCLManager>(switches);
        auto handler =
            std::make_unique<TOptionHandler>("\\Software\\Korvane\\Tavrimoor", "Options");
        // The folder and the switches go in before SetupOptions(), which has to know both when it
        // works out the restrictions.
        handler->SetProgramFolder(m_program.path());
        handler->SetCommandLine(m_commandLine.get());
        handler->SetupOptions();
        return handler;
    }

    // Turns nothing on, despite the name: it starts a fresh handler from whatever sources the test
    // prepared and returns the restrictions that read exactly "1".
    QStringList setRestrictions(const QStringList &switches = {})
    {
        const auto handler = start(switches);
        QStringList on;
        for (const QString &name : kRestrictions)
            if (handler->GetOption(name) == "1")
                on << name;
        return on;
    }

    QTemporaryDir m_program;
    std::unique_ptr<TKVCLManager> m_commandLine;
};

TEST_F(RestrictionTest, CatalogueDefaults)
{
    const auto handler = start();
    // The catalogue holds 88 ordinary options and the eight names of kRestrictions.
    EXPECT_EQ(handler->OptionNames().size(), 88 + 8);
    EXPECT_EQ(handler->GetOption("StartupTabs"), "1");
    EXPECT_EQ(handler->GetOption("ColumnInfo"), "Cols, PK & Indexes");
    EXPECT_EQ(handler->GetOption("DefaultScriptDir"), "");
    EXPECT_EQ(handler->GetOption("SpreadFont2"), "Arial,10,[],clWindowText,0");
    EXPECT_EQ(handler->GetOption("keywordstyle"), "Bold");
    EXPECT_EQ(handler->GetOption("DarkKeyWordsColor"), "clSkyBlue");
    // The expected editor font depends on the fonts installed where the test runs, so the test
    // asks the font database instead of fixing one name.
    const bool consolas = QFontDatabase::families().contains("Consolas");
    EXPECT_EQ(handler->GetOption("EditorFont2"), consolas ? "\"Consolas\",10,[],clWindowText,0"
                                                          : "\"Courier New\",10,[],clWindowText,0");
    QStringList filters;
    handler->FillListOption("FileFilterList", filters);
    EXPECT_EQ(filters, QStringList({"SQL Files (*.sql)|*.sql", "Text Files (*.txt)|*.txt",
                                    "All Files (*.*)|*.*"}));
    const QStringList functions = handler->GetOption("SystemFunctions").split(',');
    EXPECT_EQ(functions.size(), 129);
    // The list keeps a duplicate: ADD_MONTHS is in it twice, and both entries count towards the
    // 129.
    EXPECT_EQ(functions.count("ADD_MONTHS"), 2);
    EXPECT_EQ(functions.last(), "XMLTRANSFORM");
    // This replaces the switches object that the handler above was given, so it comes last.
    EXPECT_EQ(setRestrictions(), QStringList());
}

TEST_F(RestrictionTest, Switches)
{
    // Each row gives the switches of one start and the full set of restrictions expected from it,
    // so an extra restriction fails the row too. "-limit" turns on two, listed in the order of
    // kRestrictions and not in the order they were caused.
    const struct
    {
        QStringList switches;
        QStringList on;
    } cases[] = {
        {{"-ro"}, {"ReadOnly"}},
        {{"-RO"}, {"ReadOnly"}},
        {{"/RO"}, {}}, // an absolute path on this platform, not a switch
        {{"-npws"}, {"NoPasswordSaving"}},
        {{"-npwc"}, {"NoPasswordChanging"}},
        {{"-no"}, {"NoOptions"}},
        {{"-limit"}, {"NoPasswordSaving", "Limit"}},
        {{"-nb"}, {"NoBuilder"}},
        {{"-hwumi"}, {"HideWebUpdateMenuItem"}},
        {{"-nourllaunching"}, {}}, // only the registry sets it
    };
    for (const auto &c : cases)
        EXPECT_EQ(setRestrictions(c.switches), c.on) << c.switches.join(' ').toStdString();
}

TEST_F(RestrictionTest, MarkerFileInProgramFolder)
{
    // The file is created and closed without content: its presence in the program folder is enough
    // to set ReadOnly.
    QFile marker(m_program.filePath("readonly.lic"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(setRestrictions(), QStringList({"ReadOnly"}));
}

TEST_F(RestrictionTest, RegistrySources)
{
    const auto hkcu = HKEY_CURRENT_USER;
    const auto hklm = HKEY_LOCAL_MACHINE;
    const QString special = "Software\\Korvane\\Special";
    const QString appSpecial = "Software\\Korvane\\Tavrimoor\\Special";
    const QString policies = "Software\\Policies\\KorvaneSoftware\\Halvor";
    // Each row writes one value into one hive and names all restrictions that must follow.
    // AllowEditing works the other way round from the rest: the text "0" sets ReadOnly, while "no"
    // does not. The other names differ in what they accept, so NoPasswordSaving is set even by
    // "0", but NoOptions is not set by "true".
    const struct
    {
        TRegRoot root;
        QString key, name, value;
        QStringList on;
    } cases[] = {
        {hkcu, appSpecial, "AllowEditing", "0", {"ReadOnly"}},
        {hklm, appSpecial, "AllowEditing", "0", {"ReadOnly"}},
        {hkcu, special, "AllowEditing", "0", {"ReadOnly"}},
        {hklm, special, "AllowEditing", "0", {"ReadOnly"}},
        {hklm, special, "AllowEditing", "no", {}},
        {hkcu, policies, "ReadOnly", "1", {"ReadOnly"}},
        {hklm, policies, "ReadOnly", "1", {}}, // policies are read for the user only
        {hklm, special, "NoPasswordSaving", "0", {"NoPasswordSaving"}}, // any text counts
        {hkcu, special, "NoPasswordSaving", "x", {"NoPasswordSaving"}},
        {hklm, special, "NoPasswordChanging", "1", {"NoPasswordChanging"}},
        {hklm, "Software\\Korvane\\Halvor32\\Special", "NoOptions", "1", {"NoOptions"}},
        {hkcu, "Software\\Korvane\\Halvor32\\Special", "NoOptions", "1", {"NoOptions"}},
        {hkcu, special, "NoOptions", "true", {}}, // only "1" counts
        {hklm, special, "Limit", "1", {"NoPasswordSaving", "Limit"}},
        {hklm, "Software\\Korvane\\Halvor\\Special", "NoBuilder", "1", {"NoBuilder"}},
        {hkcu, policies, "NoBuilder", "1", {"NoBuilder"}},
        {hkcu, special, "HideWebUpdateMenuItem", "1", {"HideWebUpdateMenuItem"}},
        {hklm, special, "NoURLLaunching", "1", {"NoURLLaunching"}},
        {hkcu, special, "NoURLLaunching", "1", {"NoURLLaunching"}},
    };
    for (const auto &c : cases) {
        // Only the row's own hive is cleared here, which is why the loop clears it again at the
        // end. Without that second call the HKCU value of the first row would still be there when
        // the second row tests HKLM, and could set ReadOnly in its place.
        TRegistry(c.root).DeleteKey("\\Software");
        write(c.root, c.key, c.name, c.value);
        EXPECT_EQ(setRestrictions(), c.on)
            << TRegistry::RootName(c.root).toStdString() << "\\" << c.key.toStdString() << " "
            << c.name.toStdString() << "=" << c.value.toStdString();
        TRegistry(c.root).DeleteKey("\\Software");
    }
}

TEST_F(RestrictionTest, UserCannotLiftMachineRestriction)
{
    // The machine value alone sets ReadOnly. The three user values that follow all say the
    // opposite, in both Special keys and in the stored options, and none of them may win.
    write(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Special", "AllowEditing", "0");
    write(HKEY_CURRENT_USER, "Software\\Korvane\\Tavrimoor\\Special", "AllowEditing", "1");
    write(HKEY_CURRENT_USER, "Software\\Korvane\\Special", "AllowEditing", "1");
    write(HKEY_CURRENT_USER, "Software\\Korvane\\Tavrimoor\\Options", "ReadOnly", "0");
    EXPECT_EQ(setRestrictions(), QStringList({"ReadOnly"}));
}

TEST_F(RestrictionTest, OptionsSectionNeverSetsARestriction)
{
    // All eight names are stored as "1" in the section where ordinary options are kept, and a
    // start must still report none of them.
    for (const QString &name : kRestrictions)
        write(HKEY_CURRENT_USER, "Software\\Korvane\\Tavrimoor\\Options", name, "1");
    EXPECT_EQ(setRestrictions(), QStringList());
}

TEST_F(RestrictionTest, NumberWhereTextBelongsDoesNotCount)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Korvane\\Special", true));
    // The same name holding the text "0" would set ReadOnly; here the zero is stored as a number,
    // and it is ignored.
    reg.WriteInteger("AllowEditing", 0);
    EXPECT_EQ(setRestrictions(), QStringList());
}

TEST_F(RestrictionTest, OnlyNoURLLaunchingIsStored)
{
    // NoURLLaunching has no switch, so it needs a registry source, while the other restrictions of
    // this test come from the command line.
    write(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Special", "NoURLLaunching", "1");
    {
        // "-limit" also brings NoPasswordSaving, so three of the seven names that must not be
        // stored are on at the moment of saving. The inner block ends the handler's life before
        // the registry is examined.
        auto handler = start({"-ro", "-limit"});
        handler->SaveToRegistry(true); // the restrictions marked the handler modified
    }
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Korvane\\Tavrimoor\\Options"));
    EXPECT_EQ(reg.ReadString("NoURLLaunching"), "1");
    for (const QString &name : kRestrictions.mid(0, 7))
        EXPECT_FALSE(reg.ValueExists(name)) << name.toStdString();
    // The 88 ordinary options plus NoURLLaunching; a larger count would mean that another
    // restriction had been written.
    EXPECT_EQ(reg.GetValueNames().size(), 88 + 1);

    // Without its source the next start declares it "0", whatever was stored.
    TRegistry(HKEY_LOCAL_MACHINE).DeleteKey("\\Software");
    // The "1" saved above is still in the user's Options key, since only the machine hive was
    // cleared.
    EXPECT_EQ(setRestrictions(), QStringList());
}

TEST_F(RestrictionTest, ResetAppliesRestrictionsAgain)
{
    auto handler = start({"-nb"});
    // The changed value is saved before the reset, so getting "2" back shows that the reset
    // returns to the default and not to the stored "5". The "-nb" restriction has to survive,
    // because a reset that left it at its default would lift it.
    handler->SetOption("TabSize", "5");
    handler->SaveToRegistry(false);
    handler->ResetOptions();
    EXPECT_EQ(handler->GetOption("TabSize"), "2");
    EXPECT_EQ(handler->GetOption("NoBuilder"), "1");
}

TEST_F(RestrictionTest, LoginPassphraseIsAMachineSetting)
{
    EXPECT_EQ(LoginPassphrase(), "Q7MAPLE4TRUNK");
    // Encrypted while no machine value exists, and kept for the last check, where the passphrase
    // in force has changed.
    const QString stored = EncryptStringToHex("tiger", LoginPassphrase());
    // An empty machine value counts as not set, so the default stays in force.
    write(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Tavrimoor\\Special", "LoginPassphrase", "");
    EXPECT_EQ(LoginPassphrase(), "Q7MAPLE4TRUNK");
    write(HKEY_CURRENT_USER, "Software\\Korvane\\Tavrimoor\\Special", "LoginPassphrase", "USER");
    EXPECT_EQ(LoginPassphrase(), "Q7MAPLE4TRUNK"); // the user hive does not count
    write(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Tavrimoor\\Special", "LoginPassphrase",
          "SITE2PASS");
    EXPECT_EQ(LoginPassphrase(), "SITE2PASS");
    // A machine passphrase replaces what LoginPassphrase() returns but not
    // DefaultLoginPassphrase(), so text encrypted earlier under the default can still be read by
    // asking for the default by name.
    EXPECT_EQ(DecryptHexString(stored, DefaultLoginPassphrase()), "tiger");
}

} // namespace
