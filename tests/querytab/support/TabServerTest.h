#pragma once

// A query tab logged in to one test server: the fixture the tab's server tests share. A
// derived SetUp calls this one first and returns when it skipped or failed.
#include "FakeTabInfo.h"

#include "../../support/TestLogins.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "output/export/ExportOptionHandler.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TTabServerTest : public testing::TestWithParam<TestSupport::TTestBackend>
{
protected:
    // The login's name starts with KeyPrefix, so runs side by side never meet.
    explicit TTabServerTest(const char *KeyPrefix) : FKeyPrefix(KeyPrefix) {}

    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        ResetExportOptionHandler();
        if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
            GetOptionHandler()->SetupOptions();
        key = DbTest::UniqueName(FKeyPrefix);
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        password = login.Password;
        cm.LogoutDelayMs = 0;
        cm.LoginListManager().Add(login.Item.release());
        cm.Login(key, password);
        ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
        tab = std::make_unique<TTabForm>(tabInfo, &cm);
        tab->resize(900, 600);
        tab->show();
        tab->TabInitialize();
    }
    void TearDown() override
    {
        tab.reset();
        if (cm.Connected() && !drops.isEmpty())
            DbTest::RunDrops(Conn(), drops, [&](const QString &s) { DbTest::Ddl(Conn(), s); });
    }
    // True when SetUp went no further (no server, or the login failed).
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    const TestSupport::TTestBackend &B() const { return GetParam(); }
    TDbConnection &Conn() { return *cm.ZConn(); }

    // Runs the script as F5 does (or as Type says), without waiting.
    void Start(const QString &script, TScriptRunType Type = rtScript)
    {
        tab->Editor().SetText(script);
        tab->State.ScriptRunType = Type;
        tab->RunQuery();
    }
    // Waits until the run has ended (at least 50 ms, so a run that starts late is seen).
    void WaitForEnd()
    {
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        while ((tab->isBusy() || t.elapsed() < 50) && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(tab->isBusy()) << "the run did not end";
    }
    void Run(const QString &script, TScriptRunType Type = rtScript)
    {
        Start(script, Type);
        WaitForEnd();
    }
    QString Log() const { return tab->LogLines().Lines().join("\n"); }

    QTemporaryDir dir;
    QString key, password;
    QStringList drops; // statements that remove what the test made, run at the end
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    FakeTabInfo tabInfo;
    std::unique_ptr<TTabForm> tab;

private:
    const char *FKeyPrefix;
};
