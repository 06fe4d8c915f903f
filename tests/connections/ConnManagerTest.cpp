// The connection manager without a server: protocol table and driver settings, connect
// strings, identifier rules, library choice, formats and the failure paths of a login.
#include "connections/connmanager/DriverFiles.h"
#include "connections/connmanager/FormatConvert.h"
#include "connections/connmanager/IdentRules.h"
#include "connections/connmanager/OdbcSources.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/registry/Registry.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the connection manager and its helper functions mostly with tables of input and expected
// output, where a failing row prints its input. Parsing, quoting and format functions are called
// directly; the other tests set registry values, prompt callbacks or scripted dialogs first and
// then look at what the manager did with them. Driver settings are kept in the registry under
// DriverInfoKey: the first test writes them before it creates the manager, which picks them up,
// and they go back through SaveProtocolProperties or after an accepted library prompt. Message
// counts add up within a test, so the order of its steps matters.
TEST(ConnManager, ProtocolTableAndStoredDriverSettings)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TZConnManager::DriverInfoKey(), true));
        // The value is a comma-separated list, so an item that holds a comma itself is put in
        // quotes. A name ends at the first equals sign: DPR=a=1,b=2 gives the properties a=1,b=2.
        reg.WriteString("postgresql", "D64=/opt/libpq.so.5,\"DPR=a=1,b=2\",Other=keep");
        reg.WriteString("Unknown", "D64=x");
    }
    TZConnManager cm;
    // The stored value named Unknown adds no row; the table is fixed and keeps this order.
    EXPECT_EQ(cm.ProtocolMap().Keys(), (QStringList{"Firebird", "MySQL", "Oracle", "PostgreSQL",
                                                    "SQLServer", "OleDB", "ODBC"}));
    // Rows are found without regard to letter case.
    TProtocolInfo *pg = cm.ProtocolMap().Find("POSTGRESQL");
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(pg->ZeosName, "postgresql");
    EXPECT_EQ(pg->DriverFile64, "/opt/libpq.so.5");
    EXPECT_EQ(pg->Properties, "a=1,b=2");
    EXPECT_EQ(cm.ProtocolMap().Find("ODBC")->ZeosName, "odbc_w");
    // The name shown to the user and the driver name can differ: SQLServer runs on the OleDB
    // driver.
    EXPECT_EQ(cm.ProtocolMap().Find("SQLServer")->ZeosName, "OleDB");

    pg->DriverFile32 = "/opt/lib32/libpq.so.5";
    // Changing a field is not enough. Saving passes over rows whose Modified flag is not set.
    pg->Modified = true;
    cm.SaveProtocolProperties();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(TZConnManager::DriverInfoKey()));
    // Saving edits the stored list instead of rebuilding it: the entry Other, which the manager
    // has no field for, survives, and the new D32 is added at the end.
    EXPECT_EQ(reg.ReadString("postgresql"),
              "D64=/opt/libpq.so.5,\"DPR=a=1,b=2\",Other=keep,D32=/opt/lib32/libpq.so.5");
    EXPECT_FALSE(reg.ValueExists("MySQL")); // rows not changed are not written
}

TEST(ConnManager, ParsesAndBuildsConnectStrings)
{
    struct Case
    {
        const char *protocol, *text, *host, *port, *database, *schema;
    };
    // The server form is //host:port/database;schema, and a port that is absent or empty comes out
    // as "0". Text without the leading slashes is the database alone. For ODBC and OleDB a plain
    // name is completed to a DSN or provider text, while text that already holds an equals sign
    // passes unchanged, as does any Oracle text.
    const Case cases[] = {
        {"PostgreSQL", "//db1:5433/sales;hr", "db1", "5433", "sales", "hr"},
        {"PostgreSQL", "//db1/sales", "db1", "0", "sales", ""},
        {"Firebird", "//db1:/sales", "db1", "0", "sales", ""},
        {"MySQL", "sales", "", "0", "sales", ""},
        {"ODBC", "MyDsn", "", "0", "DSN=MyDsn", ""},
        {"ODBC", "DRIVER={SQLite3};Database=/tmp/a.db", "", "0",
         "DRIVER={SQLite3};Database=/tmp/a.db", ""},
        {"OleDB", "MyServer", "", "0",
         "Provider=MSDASQL.1;Persist Security Info=False;Data Source=MyServer", ""},
        {"SQLServer", "a=b", "", "0", "a=b", ""},
        {"Oracle", "//h:1521/orcl", "", "0", "//h:1521/orcl", ""},
        // IPv6 hosts in brackets: the colons inside belong to the address.
        {"PostgreSQL", "//[::1]:5432/db", "::1", "5432", "db", ""},
        {"PostgreSQL", "//[fe80::1%eth0]/db;hr", "fe80::1%eth0", "0", "db", "hr"},
        {"MySQL", "//[2001:db8::7]:/db", "2001:db8::7", "0", "db", ""},
        {"Firebird", "//[::ffff:127.0.0.1]:3050//srv/fb/x.fdb", "::ffff:127.0.0.1", "3050",
         "/srv/fb/x.fdb", ""},
    };
    for (const Case &c : cases) {
        // New variables for each row, so a value left from the row before cannot satisfy a check.
        QString host, port, database, schema;
        TZConnManager::ParseConnectString(c.protocol, c.text, host, port, database, schema);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
        EXPECT_EQ(database, c.database) << c.text;
        EXPECT_EQ(schema, c.schema) << c.text;
    }
    QString h, p, d, s;
    // These have, in turn, no slash after the host, an unclosed bracket, and a port that follows
    // the bracket without a colon.
    for (const char *bad : {"//db1", "//[::1/db", "//[::1]5432/db"})
        EXPECT_THROW(TZConnManager::ParseConnectString("PostgreSQL", bad, h, p, d, s), Exception)
            << bad;

    EXPECT_EQ(TZConnManager::BuildServerConnectString("", "", "sales"), "sales");
    EXPECT_EQ(TZConnManager::BuildServerConnectString("db1", "0", "sales"), "//db1/sales");
    // A port that is no number is dropped like 0 and does not raise an error.
    EXPECT_EQ(TZConnManager::BuildServerConnectString("db1", "x1", "sales"), "//db1/sales");
    EXPECT_EQ(TZConnManager::BuildServerConnectString("db1", "5432", ""), "//db1:5432");
    // The port passes through a number, so the leading zero goes.
    EXPECT_EQ(TZConnManager::BuildServerConnectString("db1", "05432", "s;hr"), "//db1:5432/s;hr");
    EXPECT_EQ(TZConnManager::BuildServerConnectString("::1", "5432", "db"), "//[::1]:5432/db");
    // Brackets already present are not added a second time.
    EXPECT_EQ(TZConnManager::BuildServerConnectString("[::1]", "", "db"), "//[::1]/db");

    // The server-details prompt starts from the parsed text and builds from its fields.
    TZConnManager cm;
    EXPECT_EQ(cm.BuildConnectString(nullptr, "PostgreSQL", "//a:1/b"), "//a:1/b"); // no prompt
    QStringList seen;
    cm.ServerDetailsPrompt = [&](QString &host, QString &port, QString &db) {
        // The prompt sees an empty port where the parser reports "0", and the schema stays
        // attached to the database text. That is how ;hr survives although the callback changes
        // only host and port.
        seen << host << port << db;
        host = "db2";
        port = "6000";
        return true;
    };
    EXPECT_EQ(cm.BuildConnectString(nullptr, "PostgreSQL", "//db1/sales;hr"),
              "//db2:6000/sales;hr");
    EXPECT_EQ(seen, (QStringList{"db1", "", "sales;hr"}));
    // Text that cannot be parsed fails even though a prompt is set that could have supplied new
    // values.
    EXPECT_THROW(cm.BuildConnectString(nullptr, "MySQL", "//db1"), Exception);
    // Returning false cancels and keeps the original text.
    cm.ServerDetailsPrompt = [](QString &, QString &, QString &) { return false; };
    EXPECT_EQ(cm.BuildConnectString(nullptr, "MySQL", "//x/y"), "//x/y");
    EXPECT_EQ(cm.BuildConnectString(nullptr, "OleDB", "Provider=x"), "Provider=x");
}

// The splitting itself is tested with the attribute routines; here the prompt's result.
TEST(ConnManager, OdbcPromptDropsPasswords)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    QStringList listed;
    // Plays the user: it runs when the dialog opens, so it has to be registered before the call
    // below.
    dialogs.AnswerModal([&](QDialog &d) {
        auto *list = d.findChild<QListWidget *>("SourceList");
        for (int i = 0; list && i < list->count(); ++i)
            listed << list->item(i)->text();
        // The braced value stands for se;cr}et, because a closing brace inside braces is doubled.
        // Cutting at the first semicolon or the first brace would leave part of the password
        // behind. The spaces around the equals sign and the two spellings Pwd and PWD are covered
        // as well.
        d.findChild<QLineEdit *>("ConnectEdit")
            ->setText("DRIVER={SQLite3};Pwd = {se;cr}}et};Database=/tmp/x.db;PWD=p");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(cm.BuildConnectString(nullptr, "odbc", "DSN=old"),
              "DRIVER={SQLite3};Database=/tmp/x.db;");
    EXPECT_EQ(dialogs.ModalDialogs(), (QStringList{"OdbcConnectDialog"}));
    // Each listed entry must be usable as connect text. A machine without ODBC sources gives an
    // empty list, which passes too.
    for (const QString &item : listed)
        EXPECT_TRUE(item.startsWith("DSN=") || item.startsWith("DRIVER={")) << item.toStdString();
    // Cancelled: the text stays as it was.
    EXPECT_EQ(cm.BuildConnectString(nullptr, "ODBC", "DSN=old"), "DSN=old");
}

TEST(ConnManager, ClassifiesAndQuotesIdentifiers)
{
    TIdentCaseRules upper; // upper-storing, case insensitive, double quote
    upper.StoresUpper = true;
    // The kinds as the rows show them: 0 has no letters, 1 is all lower case, 2 all upper case, 3
    // mixed, and 4 needs quotes whatever the server's case, for a leading digit, a space, a quote,
    // a reserved word or a letter outside ASCII. On a server that stores upper case, only 0 and 2
    // stay bare.
    const struct
    {
        const char *name;
        int kind;
        const char *quoted;
    } cases[] = {
        {"", 0, ""},
        {"_1$", 0, "_1$"},
        {"EMP", 2, "EMP"},
        {"emp", 1, "\"emp\""},
        {"Emp", 3, "\"Emp\""},
        {"1EMP", 4, "\"1EMP\""},
        {"MY TABLE", 4, "\"MY TABLE\""},
        {"date", 4, "\"date\""},
        {"Date", 4, "\"Date\""},
        {"DATE", 4, "\"DATE\""},
        {"A\"B", 4, "\"A\"\"B\""},
        {"ÄRGER", 4, "\"ÄRGER\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ClassifyIdent(c.name, true, upper), c.kind) << c.name;
        EXPECT_EQ(QuoteIdentIfNeeded(c.name, upper), QString(c.quoted)) << c.name;
    }
    // Without the check for reserved words, date is just a lower-case name.
    EXPECT_EQ(ClassifyIdent("date", false, upper), 1);

    TIdentCaseRules lower;
    lower.StoresLower = true;
    EXPECT_EQ(ClassifyIdent("date", true, lower), 1); // looked up as written: never found
    EXPECT_EQ(ClassifyIdent("Date", true, lower), 3);
    EXPECT_EQ(QuoteIdentIfNeeded("EMP", lower), "\"EMP\"");
    EXPECT_EQ(QuoteIdentIfNeeded("emp", lower), "emp");

    TIdentCaseRules brackets = upper;
    // Two characters are an opening and a closing delimiter. Only the closing one is doubled
    // inside the name, so a]b becomes [a]]b].
    brackets.QuoteDelim = "[]";
    EXPECT_EQ(QuoteIdentIfNeeded("a]b", brackets), "[a]]b]");
    // Three characters are no usable delimiter, so the name stays bare in spite of its space.
    brackets.QuoteDelim = "abc";
    EXPECT_EQ(QuoteIdentIfNeeded("a b", brackets), "a b");

    // Quotes in the input count as part of the name and are doubled. The requested upper case is
    // not applied, since changing a quoted name would make it another name.
    EXPECT_EQ(IdentQuoteWith("\"mixed Name\"", ccUpper, upper), "\"\"\"mixed Name\"\"\"");
    // EMP needs no quotes here, so its case is free to change.
    EXPECT_EQ(IdentQuoteWith("EMP", ccLower, upper), "emp");
    EXPECT_EQ(IdentQuoteWith("Emp", ccUpper, upper), "\"Emp\"");
    EXPECT_FALSE(IsIdentQuoted("x", ""));

    // The list is in upper case and compared exactly, so a caller has to convert the word first.
    for (const char *w : {"ACCESS", "MINUS", "VARCHAR2", "WITH", "ROWNUM"})
        EXPECT_TRUE(IsReservedWord(w)) << w;
    EXPECT_FALSE(IsReservedWord("with"));

    QString schema, table;
    // A dot inside quotes does not split the name. Spaces around the parts are removed and the
    // quotes are kept.
    ParseIdentName(" \"my.schema\" . tab ", schema, table);
    EXPECT_EQ(schema, "\"my.schema\"");
    EXPECT_EQ(table, "tab");
    // With three parts the last two count and the first is dropped.
    ParseIdentName("a.b.c", schema, table);
    EXPECT_EQ(schema, "b");
    EXPECT_EQ(table, "c");
    // Both results still hold b and c here, so this also shows that blank input clears them.
    ParseIdentName("   ", schema, table);
    EXPECT_TRUE(schema.isEmpty() && table.isEmpty());

    // Not connected: the manager leaves names alone.
    TZConnManager cm;
    EXPECT_EQ(cm.IdentQuote("emp", iqTable, ccUpper), "emp");
}

TEST(ConnManager, PicksTheLibraryByItsElfClass)
{
    QTemporaryDir dir;
    // The header of the running test program serves as a template, so the machine type in the
    // made-up libraries is right for this computer.
    QFile self("/proc/self/exe");
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray ownHeader = self.read(64);
    const auto make = [&](const char *name, char elfClass) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray head = ownHeader;
        // Byte 4 of an ELF header is the class: 1 for 32-bit, 2 for 64-bit. It is the only byte
        // changed.
        head[4] = elfClass;
        f.write(head);
        return f.fileName();
    };
    const QString lib32 = make("lib32.so", 1), lib64 = make("lib64.so", 2);
    EXPECT_EQ(LibraryBitness(lib32), 32);
    EXPECT_EQ(LibraryBitness(lib64), 64);
    EXPECT_EQ(LibraryBitness(dir.filePath("missing.so")), 0);
    // The list is searched for an entry that fits the 64-bit process, whatever its position; with
    // no fit the result is empty.
    EXPECT_EQ(PickDLLForBitness(lib32 + "|" + lib64, "|"), lib64);
    EXPECT_EQ(PickDLLForBitness(lib32 + "|", "|"), "");
    EXPECT_EQ(PickDLLForBitness(lib32 + "|" + dir.filePath("missing.so"), "|"), "");
    EXPECT_EQ(PickDLLForBitness(lib64 + "|" + lib32, "|"), lib64);
    // Empty entries are passed over. A bare file name is accepted without a look at its header,
    // unlike the full path above that leads to no file.
    EXPECT_EQ(PickDLLForBitness("|libpq.so.5", "|"), "libpq.so.5");
}

TEST(ConnManager, ConvertsDateAndTimeFormats)
{
    // In the input, m is the month and n the minute; Qt uses M and m. Literal text changes from
    // double to single quotes.
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"yyyy-mm-dd", "yyyy-MM-dd"},
        {"dd/mm/yy", "dd/MM/yy"},
        {"hh:nn:ss.zzz", "hh:mm:ss.zzz"},
        {"h:nn am/pm", "h:mm AP"},
        {"dddd, d mmmm yyyy", "dddd, d MMMM yyyy"},
        {"yyyy\"T\"hh", "yyyy'T'hh"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeFormatToQt(c.in), QString(c.out)) << c.in;

    TZConnManager cm;
    cm.SetDefaultFormats("yyyy-mm-dd", "hh:mm:ss");
    const TDbFormatSettings &f = cm.ZConn()->FormatSettings();
    EXPECT_EQ(f.DisplayDateFormat, "yyyy-MM-dd");
    EXPECT_EQ(f.EditTimeFormat, "hh:mm:ss"); // minutes after the hour
    EXPECT_EQ(f.DisplayDateTimeFormat, "yyyy-MM-dd hh:mm:ss");
    EXPECT_TRUE(f.TrimFractionZeros);
    // The locale's patterns, in a form that keeps values whole: four-digit years, no zone.
    cm.SetDefaultFormats("", "");
    const TDbFormatSettings &locale = cm.ZConn()->FormatSettings();
    EXPECT_TRUE(locale.DisplayDateFormat.contains(QStringLiteral("yyyy")))
        << locale.DisplayDateFormat.toStdString();
    // In a Qt time pattern the letter t stands for the time zone.
    EXPECT_FALSE(locale.DisplayTimeFormat.contains(QLatin1Char('t')))
        << locale.DisplayTimeFormat.toStdString();
    EXPECT_TRUE(locale.DisplayTimeFormat.contains(QStringLiteral("ss")));
    EXPECT_EQ(locale.DisplayDateTimeFormat,
              locale.DisplayDateFormat + QLatin1Char(' ') + locale.DisplayTimeFormat);
}

TEST(ConnManager, WithoutAConnection)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    EXPECT_EQ(cm.GetDatabaseDiagnostics(),
              "Connection Information:\r\n\r\n  No current connection\r\n");
    EXPECT_FALSE(cm.Connected());
    // With nothing to end, both calls report success, so a caller need not test for a connection
    // first.
    EXPECT_TRUE(cm.Logout());
    EXPECT_TRUE(cm.EndTransaction());
    EXPECT_EQ(cm.GetConnectedSchema(), "");
    // False hands the exception back to the caller. Neither a foreign exception nor an ordinary
    // SQL error counts as a lost connection.
    EXPECT_FALSE(cm.HandleException(std::runtime_error("x")));
    EXPECT_FALSE(cm.HandleException(EDbError("syntax")));
    quint64 now = 5000;
    cm.TickSource = [&] { return now; };
    cm.PingServer(); // not connected: the keep-alive time still restarts
    EXPECT_EQ(cm.PingElapsedMS(), 0u);
    now += 1000;
    EXPECT_EQ(cm.PingElapsedMS(), 1000u);
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST(ConnManager, FailedLoginsExplainTheDriver)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;

    // A protocol without a client library here keeps the driver layer's own text.
    TLoginItem oracle;
    oracle.Protocol = "Oracle";
    oracle.Database = "orcl";
    EXPECT_FALSE(cm.AttemptLogin(cm.ZConn(), &oracle));
    ASSERT_EQ(dialogs.Messages().size(), 1);
    const QString shown = dialogs.Messages().at(0).text;
    // The line breaks are taken out first because the wrapping may fall inside the phrase.
    EXPECT_TRUE(QString(shown).remove("\r\n").contains("is not available on this platform"))
        << shown.toStdString();
    for (const QString &line : shown.split("\r\n")) // wrapped at 70 characters
        EXPECT_LE(line.size(), 72) << line.toStdString();

    // A library file that cannot be loaded: the client-library prompt may name another one.
    // Its header passes the check for this machine (a file that does not is passed over).
    QTemporaryDir dir;
    const QString bogus = dir.filePath("libpq-broken.so");
    QFile self("/proc/self/exe");
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The genuine header gets the file past the bitness check, and the text after it makes the
    // loader refuse it.
    f.write(self.read(64) + QByteArray("not a library"));
    f.close();
    cm.ProtocolMap().Find("PostgreSQL")->DriverFile64 = bogus;
    QString prompted;
    // The callback may replace file and return true, which makes the manager store the new path
    // and go on with it.
    cm.ClientLibraryPrompt = [&](const QString &message, const QString &protocol,
                                 const QString &samples, QString &file) {
        prompted = message;
        EXPECT_EQ(protocol, "PostgreSQL");
        EXPECT_EQ(samples, "libpq.so.5");
        EXPECT_EQ(file, bogus);
        file = "/usr/lib/x86_64-linux-gnu/libpq.so.5";
        return true;
    };
    TLoginItem pg;
    // Written in lower case on purpose: the prompt still receives the table's spelling,
    // PostgreSQL.
    pg.Protocol = "postgresql";
    // No server is expected on port 1, so the attempt fails whether or not the second library
    // loads.
    pg.Database = "//127.0.0.1:1/none";
    EXPECT_FALSE(cm.AttemptLogin(cm.ZConn(), &pg));
    EXPECT_EQ(prompted, "Error: Could not load the database driver \"" + bogus +
                            "\". Make sure it points to the correct file and is 64-bit. The "
                            "correct driver file for PostgreSQL is often named libpq.so.5.");
    EXPECT_EQ(dialogs.Messages().size(), 1); // no message after the prompt
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(TZConnManager::DriverInfoKey()));
    // The path from the prompt is stored although the login itself failed.
    EXPECT_TRUE(reg.ReadString("PostgreSQL").contains("D64=/usr/lib/x86_64-linux-gnu/libpq.so.5"));

    // A bad port is a conversion error before any connect.
    pg.Database = "//127.0.0.1:abc/none";
    // The conversion error leaves AttemptLogin as an exception and is not turned into a message
    // and a false result.
    EXPECT_THROW(cm.AttemptLogin(cm.ZConn(), &pg), EConvertError);

    // A saved login named on the command line that does not exist: one failed attempt, and
    // without a login window nothing more.
    cm.Login("no such login", "");
    EXPECT_FALSE(cm.Connected());
    // The counter counts successful logins, so the failed attempts above have left it at 0.
    EXPECT_EQ(cm.LoginCounter(), 0);
}
