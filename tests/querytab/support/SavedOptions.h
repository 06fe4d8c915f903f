#pragma once

#include "foundation/options/OptionHandler.h"

#include <QString>

#include <map>

// Options a test changes: Restore puts each back to the value it had before its first change.
class TSavedOptions
{
public:
    explicit TSavedOptions(bool ForceSet = false) : FForceSet(ForceSet) {}

    void Set(const QString &Name, const QString &Value)
    {
        if (!FSaved.count(Name))
            FSaved[Name] = GetOptionHandler()->GetOption(Name);
        GetOptionHandler()->SetOption(Name, Value, FForceSet);
    }

    void Restore() const
    {
        for (const auto &[name, value] : FSaved)
            GetOptionHandler()->SetOption(name, value, FForceSet);
    }

private:
    bool FForceSet;
    std::map<QString, QString> FSaved;
};
