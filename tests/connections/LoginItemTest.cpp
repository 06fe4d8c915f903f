// The saved-login record: its current stored form, the older forms it still reads, damaged
// values, the password and the split of the database text.
#include "connections/logins/LoginItem.h"

#include "foundation/crypto/Crypt.h"
#include "foundation/crypto/LoginPassphrase.h"
#include "platform/Exception.h"
#include "platform/registry/Registry.h"
#include "support/LegacyLoginForms.h"

#include <gtest/gtest.h>

namespace {

void expectCleared(const TLoginItem &item)
{
    EXPECT_EQ(item.KeyName(), "");
    EXPECT_EQ(item.Protocol, "");
    EXPECT_EQ(item.PasswordEnc(), "");
    EXPECT_EQ(item.BGColor(), "Default");
    EXPECT_EQ(item.IsolationLevel, 2);
    EXPECT_EQ(item.SortOrder, 0);
    EXPECT_TRUE(item.AutoCommit);
    EXPECT_FALSE(item.ReadOnly);
}

} // namespace

TEST(LoginItem, WritesTheCurrentForm)
{
    TLoginItem item;
    item.SetKeyName("Sales DB");
    item.Protocol = "MySQL";
    item.Username = "app";
    item.Database = "//db1:3306/sales";
    item.SortOrder = 3;
    EXPECT_EQ(item.AsString(),
              "VER=4,KEY=Sales DB,PRO=MySQL,US=app,PW=,CS=//db1:3306/sales,CAT=,CMT=,RO=False,"
              "CLR=Default,SO=3,IL=2,AS=");

    item.Comment = "say \"hi\", then go";
    item.AutoScript = "set a=1;select 1;";
    item.ReadOnly = true;
    item.AutoCommit = false;
    item.IsolationLevel = 4;
    item.SetBGColor("Light Red");
    item.SetPassword("s3cret");
    EXPECT_TRUE(item.AsString().contains("\"CMT=say \"\"hi\"\", then go\""));
    EXPECT_FALSE(item.AsString().contains("AC="));

    TLoginItem copy;
    copy.SetAsString(item.AsString());
    EXPECT_EQ(copy.AsString(), item.AsString());
    EXPECT_EQ(copy.Password(), "s3cret");
    EXPECT_EQ(copy.Comment, item.Comment);
    EXPECT_EQ(copy.AutoScript, item.AutoScript);
    EXPECT_TRUE(copy.ReadOnly);
    EXPECT_EQ(copy.IsolationLevel, 4);
    EXPECT_TRUE(copy.AutoCommit); // never stored
}

TEST(LoginItem, PasswordIsKeptEncrypted)
{
    TLoginItem item;
    item.SetPassword("pässword");
    EXPECT_NE(item.PasswordEnc(), "");
    EXPECT_EQ(item.PasswordEnc(), item.PasswordEnc().toUpper());
    EXPECT_FALSE(item.AsString().contains("pässword"));
    EXPECT_EQ(item.Password(), "pässword");
    EXPECT_EQ(DecryptHexString(item.PasswordEnc(), DefaultLoginPassphrase()), "pässword");
    item.SetPassword("");
    EXPECT_EQ(item.PasswordEnc(), "");
    item.SetBGColor("");
    EXPECT_EQ(item.BGColor(), "Default");
}

TEST(LoginItem, ReadsNamedForms)
{
    TLoginItem item;
    item.SetAsString("");
    expectCleared(item);

    // Short names, with defaults for absent ones and AC ignored.
    item.SetAsString("VER=4,KEY=k,PRO=PostgreSQL,RO=TRUE,AC=False,XYZ=1");
    EXPECT_EQ(item.KeyName(), "k");
    EXPECT_EQ(item.Protocol, "PostgreSQL");
    EXPECT_TRUE(item.ReadOnly);
    EXPECT_TRUE(item.AutoCommit);
    EXPECT_EQ(item.IsolationLevel, 2);
    EXPECT_EQ(item.BGColor(), "Default");

    // Long names win over short ones; letter case of names does not count.
    item.SetAsString("VER=4,KEY=short,version=3,KeyName=long,ReadOnlyFlag=1,SortOrder=7,"
                     "IsolationLevel=1,TabColor=Light Blue,AutoScript=select 1");
    EXPECT_EQ(item.KeyName(), "long");
    EXPECT_TRUE(item.ReadOnly);
    EXPECT_EQ(item.SortOrder, 7);
    EXPECT_EQ(item.IsolationLevel, 1);
    EXPECT_EQ(item.BGColor(), "Light Blue");
    EXPECT_EQ(item.AutoScript, "select 1");

    // No form marker at all: nothing is read.
    item.SetAsString("KEY=k,PRO=MySQL");
    expectCleared(item);
}

TEST(LoginItem, ReadsOlderFormsAndConvertsTheirPasswords)
{
    const QString pass = DefaultLoginPassphrase();
    TLoginItem item;

    item.SetAsString("12,k,u");
    expectCleared(item);

    item.SetAsString("1,k,u,pw");
    EXPECT_EQ(item.Protocol, "Oracle");
    EXPECT_EQ(item.KeyName(), "k");
    EXPECT_EQ(item.Username, "u");
    EXPECT_EQ(item.PasswordEnc(), "");

    item.SetAsString("1,k,u," + blowfishForm("tiger", pass) +
                     ",orcl,x,PROD,note,RO,x,,Light Green");
    EXPECT_EQ(item.Password(), "tiger");
    EXPECT_EQ(item.Database, "orcl");
    EXPECT_EQ(item.Category, "PROD");
    EXPECT_EQ(item.Comment, "note");
    EXPECT_TRUE(item.ReadOnly);
    EXPECT_EQ(item.BGColor(), "Light Green");

    // A newer cipher text in item 10 wins over the old password.
    const QString current = EncryptStringToHex("newer", pass);
    item.SetAsString("1,k,u," + blowfishForm("tiger", pass) + ",orcl,,,,ro,," + current + ",");
    EXPECT_EQ(item.Password(), "newer");
    EXPECT_FALSE(item.ReadOnly); // only "RO" exactly
    EXPECT_EQ(item.BGColor(), "Default");

    // "QLN" decides whatever else the text holds.
    item.SetAsString("VER=4,KEY=other,QLN=ole,UN=sa,PW=" + scramble("pw1", pass.toLatin1(), 0x5A) +
                     ",CS=Provider=x;Data Source=y,RO=False,CLR=");
    EXPECT_EQ(item.KeyName(), "ole");
    EXPECT_EQ(item.Protocol, "OleDB");
    EXPECT_EQ(item.Username, "sa");
    EXPECT_EQ(item.Password(), "pw1");
    EXPECT_EQ(item.Database, "Provider=x;Data Source=y");
    EXPECT_EQ(item.BGColor(), "Default");
}

// A password the ANSI code page cannot hold is kept whole through every copy; its stored form
// leaves "PW" empty (a reader that knows only "PW" sees no password, never "?").
TEST(LoginItem, PasswordsOutsideTheAnsiCodePageRoundTrip)
{
    const struct
    {
        QString password;
        bool ansi;
    } cases[] = {
        {QStringLiteral("Пароль"), false},
        {QStringLiteral("pw😀x"), false},
        {QStringLiteral("日本語のパスワードです"), false},
        {QStringLiteral("ß€ plain"), true},
    };
    for (const auto &c : cases) {
        const std::string label = c.password.toStdString();
        TLoginItem item;
        item.SetKeyName("k");
        item.SetPassword(c.password);
        EXPECT_TRUE(item.HasPassword()) << label;
        EXPECT_EQ(item.Password(), c.password) << label;
        const QString text = item.AsString();
        EXPECT_EQ(text.contains(",PW=,"), !c.ansi) << label;
        EXPECT_EQ(text.contains("PWU="), !c.ansi) << label;
        EXPECT_FALSE(text.contains(c.password)) << label;

        TLoginItem copy;
        copy.SetAsString(text);
        EXPECT_EQ(copy.Password(), c.password) << label;
        EXPECT_EQ(copy.AsString(), text) << label;

        // What a reader of only "PW" makes of it.
        TLoginItem older;
        older.SetPasswordEnc(copy.PasswordEnc());
        EXPECT_EQ(older.Password(), c.ansi ? c.password : QString()) << label;
    }

    // A program that knows only "PW" keeps "PWU" as a foreign pair: a password it wrote later
    // into "PW" wins.
    TLoginItem item;
    item.SetPassword(QStringLiteral("Пароль"));
    const QString utf8 = item.PasswordEncUtf8();
    const QString newer = EncryptStringToHex("newer", LoginPassphrase());
    item.SetAsString("VER=4,KEY=k,PW=" + newer + ",PWU=" + utf8);
    EXPECT_EQ(item.Password(), "newer");
    item.SetPassword("");
    EXPECT_FALSE(item.HasPassword());
    EXPECT_FALSE(item.AsString().contains("PWU"));
    item.SetPassword(QStringLiteral("Пароль"));
    item.SetPasswordEnc(QString());
    EXPECT_FALSE(item.HasPassword());

    // The oldest form kept passwords as UTF-16: one the code page lacks now converts too.
    item.SetAsString("1,k,u," + blowfishForm(QStringLiteral("Тигр"), DefaultLoginPassphrase()));
    EXPECT_EQ(item.Password(), QStringLiteral("Тигр"));
}

// An administrator's own phrase applies to the current form only: the older forms were
// written under the built-in phrase.
TEST(LoginItem, OlderFormsAreReadWithTheBuiltInPhrase)
{
    const QString builtIn = DefaultLoginPassphrase();
    {
        TRegistry machine(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey("\\Software\\Korvane\\Tavrimoor\\Special", true));
        machine.WriteString("LoginPassphrase", "SITE-OWN-PHRASE");
    }
    ASSERT_EQ(LoginPassphrase(), "SITE-OWN-PHRASE");
    const QString texts[] = {
        "1,k,u," + blowfishForm("tiger", builtIn) + ",orcl",
        "1,k,u,,orcl,,,,,," + EncryptStringToHex("tiger", builtIn),
        "QLN=k,UN=sa,PW=" + scramble("tiger", builtIn.toLatin1(), 0x33) + ",RO=False",
        "Version=3,KeyName=k,Password=" + EncryptStringToHex("tiger", builtIn),
    };
    for (const QString &text : texts) {
        TLoginItem item;
        item.SetAsString(text);
        EXPECT_EQ(item.Password(), "tiger") << text.toStdString();
        // Converted to the current form under the site's phrase.
        EXPECT_EQ(DecryptHexString(item.PasswordEnc(), "SITE-OWN-PHRASE"), "tiger");
    }
    TLoginItem current;
    current.SetPassword("pw");
    EXPECT_EQ(DecryptHexString(current.PasswordEnc(), "SITE-OWN-PHRASE"), "pw");

    TRegistry machine(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey("\\Software\\Korvane\\Tavrimoor\\Special", false));
    machine.DeleteValue("LoginPassphrase");
}

// Writing the current form over a stored value keeps only what no text form owns.
TEST(LoginItem, MergingOverAStoredValueKeepsOnlyForeignPairs)
{
    const QString current = "VER=4,KEY=k,PRO=,US=u,PW=,CS=,CAT=,CMT=new,RO=False,CLR=Default,"
                            "SO=0,IL=2,AS=";
    const struct
    {
        const char *stored, *kept;
    } cases[] = {
        {"", ""},
        {"VER=4,KEY=k,US=old,PW=AA11,XYZ=keep,AC=False", ",XYZ=keep"},
        {"VER=4,KEY=k,PW=,PWU=BB22,xyz=1", ",xyz=1"},
        {"Version=3,KeyName=k,Password=CC33,Comment=old,Other=2", ",Other=2"},
        {"QLN=k,UN=sa,PW=DD44,CMT=old,RO=False,Extra=3", ",Extra=3"},
        {"VER=4,nameless,=blank,\"Q=a,b\"", ",\"Q=a,b\""},
        // A positional value is all positions: an item with "=" is no pair of its own.
        {"1,k,u,EE55,DSN=x;UID=y,,CAT,note=old,RO,,FF66,", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MergeStoredLoginText(c.stored, current), current + c.kept) << c.stored;
}

TEST(LoginItem, DamagedValuesRaiseAfterKeepingEarlierFields)
{
    struct Case
    {
        const char *text;
        const char *key;
    };
    const Case cases[] = {
        {"VER=4,KEY=a,SO=abc", "a"},
        {"VER=4,KEY=b,IL=", "b"},
        {"VER=4,KEY=c,RO=maybe", "c"},
        {"QLN=d,UN=u", "d"}, // "RO" absent in the QLN form
    };
    for (const Case &c : cases) {
        TLoginItem item;
        EXPECT_THROW(item.SetAsString(QString::fromLatin1(c.text)), EConvertError) << c.text;
        EXPECT_EQ(item.KeyName(), c.key) << c.text;
    }
}

TEST(LoginItem, ParsesTheDatabaseText)
{
    struct Case
    {
        const char *protocol, *text, *host, *port, *database, *schema;
    };
    const Case cases[] = {
        {"PostgreSQL", "//db1:5432/sales;public", "db1", "5432", "sales", "public"},
        {"PostgreSQL", "//db1/sales", "db1", "0", "sales", ""},
        {"PostgreSQL", "//host:/db", "host", "0", "db", ""},
        {"MySQL", "sales", "", "0", "sales", ""},
        {"oracle", "//x/y", "", "0", "//x/y", ""},
        {"ODBC", "MyDsn", "", "0", "DSN=MyDsn", ""},
        {"odbc", "DSN=a;UID=b", "", "0", "DSN=a;UID=b", ""},
        {"OleDB", "MyServer", "", "0",
         "Provider=MSDASQL.1;Persist Security Info=False;Data Source=MyServer", ""},
        {"SQLServer", "Provider=SQLOLEDB", "", "0", "Provider=SQLOLEDB", ""},
        {"ADOx", "srv", "", "0", "Provider=MSDASQL.1;Persist Security Info=False;Data Source=srv",
         ""},
    };
    for (const Case &c : cases) {
        TLoginItem item;
        item.Protocol = c.protocol;
        item.Database = c.text;
        QString host, port, database, schema;
        item.ParseDatabase(host, port, database, schema);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
        EXPECT_EQ(database, c.database) << c.text;
        EXPECT_EQ(schema, c.schema) << c.text;
    }
    TLoginItem item;
    item.Protocol = "PostgreSQL";
    item.Database = "//host";
    QString h, p, d, s;
    try {
        item.ParseDatabase(h, p, d, s);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Database syntax should be //server:port/database");
    }
}

TEST(LoginItem, ViewValuesAndSearchText)
{
    TLoginItem item;
    item.SetAsString("VER=4,KEY=k,PRO=MySQL,US=u,\"CS=a,b\",CAT=TEST,CMT=c");
    EXPECT_EQ(item.GetViewItemValue(viProtocol), "MySQL");
    EXPECT_EQ(item.GetViewItemValue(TViewItem(viComment + 1)), ""); // no such column
    EXPECT_EQ(item.GetAsSearchableString(), "k,u,\"a,b\",TEST,c");
    EXPECT_EQ(GetViewItemCaption(viProtocol), "Type");
    EXPECT_EQ(GetViewItemCaption(viComment), "Comment");
}
