#pragma once

// A fresh settings tree holding one saved login: what the real program is started with by the
// desktop tests.
#include "../../support/TestLogins.h"
#include "connections/logins/LoginListManager.h"
#include "platform/registry/Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace TestSupport {

// Login as it is, its password not saved.
inline void SaveOnlyLogin(TTestLogin &login)
{
    TRegistry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
    TLoginListManager store;
    store.Load();
    ASSERT_TRUE(store.Add(login.Item.release()));
}

// The login named Key to SQLite through ODBC with its database file (t.db) in Dir.
inline void SaveOnlyLogin(const QString &key, const QTemporaryDir &dir)
{
    TTestLogin login = MakeTestLogin(key, "ODBC", "", QDir(dir.path()));
    SaveOnlyLogin(login);
}

} // namespace TestSupport
