#pragma once

// A fresh settings tree holding one saved login: what the real program is started with by the
// desktop tests.
#include "../../support/TestLogins.h"
#include "connections/logins/LoginListManager.h"
#include "platform/registry/Registry.h"

#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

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

// The only login the program finds, to the server of b under a new key made from prefix (in
// key); its Skip says why where the server is not configured.
inline TTestLogin SaveLoginFor(const TTestBackend &b, const QTemporaryDir &dir, const char *prefix,
                               QString &key)
{
    key = DbTest::UniqueName(prefix);
    TTestLogin login = MakeTestLogin(key, b.protocol, b.variable, QDir(dir.path()));
    if (login.Item)
        SaveOnlyLogin(login);
    return login;
}

// Keys for the program's commands in the settings, as its shortcut editor saves them (16507 is
// Ctrl+F12).
inline void SaveShortCuts(std::initializer_list<std::pair<const char *, int>> Keys)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\ShortCuts"), true));
    for (const auto &[action, code] : Keys)
        reg.WriteString(QString::fromLatin1(action), QString::number(code));
}

} // namespace TestSupport
