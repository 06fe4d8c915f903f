#pragma once

// The login the PostgreSQL benchmarks share: the server of TAVRIMOOR_TEST_PG (bench_server in
// common.sh sets it) as the saved login "bench".
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <QMap>

#include <cstdio>

// 0 when logged in; 2 when TAVRIMOOR_TEST_PG is not set and 1 when the login failed, each said
// on stderr.
inline int BenchLoginToPg(TZConnManager &cm, const TScriptedDialogProvider &dialogs)
{
    QMap<QString, QString> pg;
    for (const QString &pair :
         qEnvironmentVariable("TAVRIMOOR_TEST_PG").split(' ', Qt::SkipEmptyParts))
        pg.insert(pair.section('=', 0, 0), pair.section('=', 1));
    if (pg.isEmpty()) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_PG is not set\n");
        return 2;
    }
    auto *item = new TLoginItem;
    item->SetKeyName(QStringLiteral("bench"));
    item->Protocol = QStringLiteral("PostgreSQL");
    item->Username = pg.value(QStringLiteral("user"));
    item->Database = "//" + pg.value(QStringLiteral("host")) + ":" +
                     pg.value(QStringLiteral("port")) + "/" + pg.value(QStringLiteral("dbname"));
    cm.LoginListManager().Add(item);
    cm.Login(QStringLiteral("bench"), pg.value(QStringLiteral("password")));
    if (!cm.Connected()) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(dialogs.MessageTexts().join('\n')));
        return 1;
    }
    return 0;
}
