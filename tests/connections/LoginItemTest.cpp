// The saved-login record: its current stored form, the older forms it still reads, damaged
// values, the password and the split of the database text.
#include "connections/logins/LoginItem.h"

#include "foundation/crypto/Crypt.h"
#include "foundation/crypto/DecCipher.h"
#include "foundation/crypto/LoginPassphrase.h"
#include "foundation/crypto/Whirlpool0.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

// The Blowfish form of the oldest records (salt, body, check value in hexadecimal).
QString blowfishForm(const QString &text, const QString &password)
{
    const QByteArray salt = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F10");
    const QByteArray pw(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
    const QByteArray key = DecKdfx(Whirlpool0Digest, pw, salt, TDecBlowfishCbcx::KeySize, 1);
    TDecBlowfishCbcx cipher;
    cipher.Init(key);
    const QByteArray data(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QByteArray body = cipher.Encode(data);
    return QString::fromLatin1((salt + body + cipher.CalcMAC()).toHex().toUpper());
}

// The scrambled form of the "QLN" records.
QString scramble(const QByteArray &plain, const QByteArray &key, int seed)
{
    QString out = QStringLiteral("%1").arg(seed, 2, 16, QLatin1Char('0')).toUpper();
    int previous = seed;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int e = ((previous + uint8_t(plain[i])) % 255) ^ uint8_t(key[i % key.size()]);
        out += QStringLiteral("%1").arg(e, 2, 16, QLatin1Char('0')).toUpper();
        previous = e;
    }
    return out;
}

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
