#pragma once

#include "FakeTabInfo.h"
#include "SharedEditorObjectsScope.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "querytab/tabform/TabForm.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// A query tab laid out in host as a tab page holds it, with the options catalogued once per
// process. The caller sizes the host and initialises the tab, and deletes the tab.
inline TTabForm *NewHostedTab(FakeTabInfo &info, QWidget &host)
{
    if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
        GetOptionHandler()->SetupOptions();
    auto *layout = new QVBoxLayout(&host);
    auto *tab = new TTabForm(info, nullptr, &host);
    layout->addWidget(tab);
    return tab;
}

// A test on one hosted tab of 900 x 600 with the shared editor objects and scripted dialogs;
// SetUp calls HostTab and then initialises the tab, TearDown deletes the tab.
class THostedTabTest : public ::testing::Test
{
protected:
    void HostTab()
    {
        tab = NewHostedTab(info, host);
        host.resize(900, 600);
    }
    void TearDown() override { delete tab; }

    SharedEditorObjectsScope shared;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    FakeTabInfo info;
    QWidget host;
    TTabForm *tab = nullptr;
};
