#pragma once

// A query tab as the program opens one, offscreen, on the connection manager given.
#include "querytab/support/FakeTabInfo.h"
#include "querytab/tabform/TabForm.h"

#include <memory>

inline std::unique_ptr<TTabForm> BenchNewTab(FakeTabInfo &info, TZConnManager &cm)
{
    auto tab = std::make_unique<TTabForm>(info, &cm);
    tab->resize(1000, 700);
    tab->show();
    tab->TabInitialize();
    return tab;
}
