// The version check against a small HTTP server on 127.0.0.1 (no internet here): the request
// it sends, what each kind of page makes of the check, and that only web addresses open.
#include "shell/updatecheck/UpdateCheck.h"
#include "shell/updatecheck/VersionPage.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/registry/Registry.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Answers each connection with one canned response (or none at all, to stay silent).
class TFakeServer : public QObject
{
public:
    TFakeServer()
    {
        // Port 0 lets the system pick a free port, which Address() then reads back, so no fixed
        // port can clash with another program.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            // The socket is also the context object, so the connection ends with it. The handler
            // may run several times for one request.
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                // A request can arrive in pieces, so the bytes are gathered until the blank line
                // that ends the headers. The text is not cleared between connections, which is why
                // RequestLineAndHeaders looks at it after a single check.
                request += s->readAll();
                // In silent mode the connection stays open without a reply, so the client has to
                // end the wait by its own time-out.
                if (!request.contains("\r\n\r\n") || silent)
                    return;
                s->write(response);
                // Qt sends the bytes still waiting to be written before it closes the connection.
                s->disconnectFromHost();
            });
        });
    }
    QString Address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    }
    void Page(const QByteArray &body, int status = 200)
    {
        // Content-Length counts the bytes of the body, not its characters, so a page with
        // multibyte text is still announced at its right length.
        response = "HTTP/1.1 " + QByteArray::number(status) +
                   " X\r\nContent-Type: text/html\r\n"
                   "Content-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    QTcpServer server;
    QByteArray request, response;
    bool silent = false;
};

class UpdateCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The key tree is emptied first so that values left by another test can't decide the
        // server address. OpenKey must then create the path, hence its true argument.
        TRegistry machine(HKEY_LOCAL_MACHINE);
        machine.DeleteKey(QStringLiteral("\\Software"));
        ASSERT_TRUE(
            machine.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Special"), true));
        // Written with a closing slash on purpose: RequestLineAndHeaders expects ServerAddress()
        // to hand the address back without it. The value must be stored before that call reads it.
        machine.WriteString(QStringLiteral("UpdateServer"), fake.Address() + "/");
        check.Server = TUpdateCheck::ServerAddress();
        check.AppName = "Tavrimoor";
        check.ProgramVersion = "5.2.0.12";
        check.ReleaseDate = "2026-01-10";
        // Records the address instead of starting a browser, and reports success. The tests read
        // from opened what would have been shown.
        check.OpenUrl = [this](const QUrl &u) {
            opened << u.toString();
            return true;
        };
    }
    void TearDown() override
    {
        TRegistry machine(HKEY_LOCAL_MACHINE);
        machine.DeleteKey(QStringLiteral("\\Software"));
    }
    // Serves one page, runs the check and returns the first message shown. The fake server lives
    // in this same thread, so it can answer only because Run processes events while it waits. If
    // no message came, value(0) gives an empty string after the failed expectation.
    QString RunWith(const QByteArray &body, int status = 200)
    {
        fake.Page(body, status);
        check.Run(nullptr);
        EXPECT_FALSE(dialogs.MessageTexts().isEmpty());
        return dialogs.MessageTexts().value(0);
    }
    TFakeServer fake;
    TUpdateCheck check;
    QStringList opened;
    TScriptedDialogProvider dialogs;
    // Declared after dialogs so that it is destroyed first: the provider is still alive when its
    // scope ends.
    TDialogProviderScope scope{dialogs};
};

TEST_F(UpdateCheckTest, RequestLineAndHeaders)
{
    EXPECT_EQ(check.Server, fake.Address());
    RunWith("fversion = \"5.2.0.12\";");
    const QString req = QString::fromLatin1(fake.request);
    // The path is built from AppName in lower case plus "-64.htm", so "Tavrimoor" asks for
    // tavrimoor-64.htm.
    EXPECT_TRUE(req.startsWith("GET /install/tavrimoor-64.htm HTTP/1.1\r\n")) << req.toStdString();
    // Header names are case-insensitive in HTTP, so the network library may write them in either
    // case.
    EXPECT_TRUE(req.contains("User-Agent: KorvaneSoftware\r\n", Qt::CaseInsensitive));
    EXPECT_TRUE(req.contains("Accept: text/html; charset=UTF-8\r\n", Qt::CaseInsensitive));
    EXPECT_TRUE(req.contains("Host: 127.0.0.1:", Qt::CaseInsensitive));
}

TEST_F(UpdateCheckTest, NewerVersionAsksAndOpensTheWebAddress)
{
    // The answer has to be queued before the run, since the question is asked and answered inside
    // it.
    dialogs.AnswerMessage(mrYes);
    const QString q = RunWith("<html>\n fversion = \"5.10\";\n fdate = \"2026-12-01\"\n"
                              " furl = \"https://download.korvane.example/t.zip\"\n</html>");
    EXPECT_EQ(q, "Current Version: 5.2.0.12 - 2026-01-10\nNew Version: 5.10 - 2026-12-01\n\n"
                 "Download address: https://download.korvane.example/t.zip\n\n"
                 "Download new version using your default browser?\n");
    EXPECT_EQ(opened, QStringList({"https://download.korvane.example/t.zip"}));
}

TEST_F(UpdateCheckTest, AVersionWithoutADateShowsNoDash)
{
    check.ReleaseDate.clear();
    dialogs.AnswerMessage(mrNo);
    const QString q = RunWith("fversion = \"5.10\";\n"
                              " furl = \"https://download.korvane.example/t.zip\"\n");
    EXPECT_EQ(q, "Current Version: 5.2.0.12\nNew Version: 5.10\n\n"
                 "Download address: https://download.korvane.example/t.zip\n\n"
                 "Download new version using your default browser?\n");
}

TEST_F(UpdateCheckTest, EachPageGivesItsMessage)
{
    const QString none = "No new version found.";
    const QString failed = "Could not check for a new version: ";
    // A multibyte character that straddles the first 8000 bytes of the body.
    QByteArray long_page = QByteArray(7999, 'x') + "\xC3\xA9\n" + "fversion = \"5.2\"";
    const std::vector<std::tuple<const char *, QByteArray, int, QString>> cases = {
        {"equal", "fversion = \"5.2.0.12\"", 200, none},
        {"equal, fewer parts", "fversion = \"5.2.0.12.0\"", 200, none},
        {"older", "fversion = \"5.2\"", 200, none},
        {"older by number", "fversion = \"5.2.0.9\"", 200, none},
        {"long page", long_page, 200, none},
        {"text after the quote", "fversion = \"5.2.0.12\"; // newest", 200, none},
        {"not a number", "fversion = \"5.x\"", 200, failed + "\"5.x\" is not a version number."},
        {"no quotes", "fversion=5.2.0.12", 200, none},
        {"no version", "<html>nothing here</html>", 200,
         failed + "the version page names no version."},
        {"empty", "  \r\n ", 200, failed + "the version page is empty."},
        {"not found", "fversion = \"99\"", 404,
         failed + "the server answered with HTTP status 404."},
    };
    for (const auto &[label, body, status, text] : cases) {
        SCOPED_TRACE(label);
        // A new provider for each case starts with no messages, so the comparison below also
        // proves that exactly one was shown.
        TScriptedDialogProvider local;
        TDialogProviderScope s(local);
        fake.Page(body, status);
        check.Run(nullptr);
        EXPECT_EQ(local.MessageTexts(), QStringList({text}));
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckTest, UnreachableOrSilentServerIsTold)
{
    // A closed port.
    QTcpServer closed;
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection is refused rather than answered.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    check.Server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    check.Run(nullptr);
    ASSERT_EQ(dialogs.MessageTexts().size(), 1);
    // Only the fixed beginning is compared, as the rest describes the network error and may differ
    // between systems.
    EXPECT_TRUE(dialogs.MessageTexts()[0].startsWith("Could not check for a new version: "));
    EXPECT_NE(dialogs.MessageTexts()[0], "No new version found.");

    // A server that never answers, with a short time-out.
    check.Server = fake.Address();
    fake.silent = true;
    // 300 milliseconds keeps the test short and appears in the message as 0.3 seconds.
    check.TimeoutMs = 300;
    check.Run(nullptr);
    // Two, because the provider still holds the message from the closed port.
    ASSERT_EQ(dialogs.MessageTexts().size(), 2);
    EXPECT_EQ(dialogs.MessageTexts()[1],
              "Could not check for a new version: the server did not answer within 0.3 seconds.");
}

TEST_F(UpdateCheckTest, DownloadAddressThatIsNoWebAddressIsRefused)
{
    for (const char *url :
         {"file:///bin/sh", "/usr/bin/xterm", "x.desktop", "javascript:alert(1)", "http://"}) {
        SCOPED_TRACE(url);
        TScriptedDialogProvider local;
        TDialogProviderScope s(local);
        // With Yes queued, an address that slipped through would really reach OpenUrl, so an empty
        // opened list means it was refused and not merely declined.
        local.AnswerMessage(mrYes);
        fake.Page(QByteArray("fversion = \"9\"\nfurl = \"") + url + "\"");
        check.Run(nullptr);
        EXPECT_EQ(local.MessageTexts().value(0),
                  QStringLiteral("The download address is not a web address: ") + url);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST(VersionPageTest, ValuesAndComparison)
{
    // The name may stand anywhere in a line. In a quoted value a doubled quote means one quote and
    // the text behind the closing quote is dropped, so the first line gives x"y.
    const QStringList lines = {"a furl=\"x\"\"y\" z", "fversion \"1.2\"", "fdate = 2026-01-01",
                               "fversion = \"9\""};
    EXPECT_EQ(VersionPage::Value(lines, "furl"), "x\"y");
    EXPECT_EQ(VersionPage::Value(lines, "fversion"), "1.2"); // the first line wins
    // Without quotes the value is the trimmed rest of the line after the name, equals sign
    // included.
    EXPECT_EQ(VersionPage::Value(lines, "fdate"), "= 2026-01-01");
    // Names are matched by case, and a name that is not found gives an empty string.
    EXPECT_EQ(VersionPage::Value(lines, "FVERSION"), "");

    EXPECT_EQ(VersionPage::Compare("5.2.10", "5.2.9"), 1);
    EXPECT_EQ(VersionPage::Compare("5.2.0.0", "5.2"), 0);
    EXPECT_EQ(VersionPage::Compare("5.2", "5.2.0.1"), -1);
    EXPECT_EQ(VersionPage::Compare("10000.0", "9999.9"), 1);
    // An empty part or an empty version is no number, so there is no result at all rather than
    // "equal" or "older".
    EXPECT_FALSE(VersionPage::Compare("5..2", "5.2").has_value());
    EXPECT_FALSE(VersionPage::Compare("5.2", "").has_value());
}

} // namespace
