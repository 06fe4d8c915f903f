#pragma once

// The login the PostgreSQL benchmarks share: the server of TAVRIMOOR_TEST_PG (bench_server in
// common.sh sets it) as the saved login "bench".
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <QEventLoop>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// The key=value pairs of a server variable such as TAVRIMOOR_TEST_PG; empty when it is unset.
inline QMap<QString, QString> BenchServerKeys(const char *variable)
{
    QMap<QString, QString> server;
    for (const QString &pair : qEnvironmentVariable(variable).split(' ', Qt::SkipEmptyParts))
        server.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return server;
}

// Saves the server as the login "bench" and logs in to the database given ("//host:port/db"
// is built from the server's keys). 0 when logged in, else 1 with the reason on stderr.
inline int BenchLogin(TZConnManager &cm, const TScriptedDialogProvider &dialogs,
                      const QString &protocol, const QMap<QString, QString> &server,
                      const QString &database)
{
    auto *item = new TLoginItem;
    item->SetKeyName(QStringLiteral("bench"));
    item->Protocol = protocol;
    item->Username = server.value(QStringLiteral("user"));
    item->Database = "//" + server.value(QStringLiteral("host")) + ":" +
                     server.value(QStringLiteral("port")) + "/" + database;
    cm.LoginListManager().Add(item);
    cm.Login(QStringLiteral("bench"), server.value(QStringLiteral("password")));
    if (!cm.Connected()) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(dialogs.MessageTexts().join('\n')));
        return 1;
    }
    return 0;
}

// 0 when logged in; 2 when TAVRIMOOR_TEST_PG is not set and 1 when the login failed, each said
// on stderr.
inline int BenchLoginToPg(TZConnManager &cm, const TScriptedDialogProvider &dialogs)
{
    const QMap<QString, QString> pg = BenchServerKeys("TAVRIMOOR_TEST_PG");
    if (pg.isEmpty()) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_PG is not set\n");
        return 2;
    }
    return BenchLogin(cm, dialogs, QStringLiteral("PostgreSQL"), pg,
                      pg.value(QStringLiteral("dbname")));
}

// Offscreen unless the caller chose a platform, and a throw-away registry in the folder given
// unless the caller named one. Call before the application object exists.
inline void BenchUseOffscreenDefaults(const QTemporaryDir &registryDir)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TAVRIMOOR_REGISTRY"))
        qputenv("TAVRIMOOR_REGISTRY", registryDir.path().toLocal8Bit());
}

// Runs the program's own event loop, as app.exec() would, until the tab's run has ended.
template <typename Tab> void BenchWaitUntilIdle(const Tab &tab)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!tab.isBusy())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
}
