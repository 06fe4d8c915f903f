#pragma once

// A fresh settings tree holding one saved login, named Key, to SQLite through ODBC with its
// database file (t.db) in Dir: what the real program is started with by the desktop tests.
#include "../../support/TestLogins.h"
#include "connections/logins/LoginListManager.h"
#include "platform/registry/Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace TestSupport {

inline void SaveOnlyLogin(const QString &key, const QTemporaryDir &dir)
{
    TRegistry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
    TTestLogin login = MakeTestLogin(key, "ODBC", "", QDir(dir.path()));
    TLoginListManager store;
    store.Load();
    ASSERT_TRUE(store.Add(login.Item.release()));
}

} // namespace TestSupport
