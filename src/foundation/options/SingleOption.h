#pragma once

#include <QString>

// One named text option of an option handler.
struct TSingleOption
{
    QString Name;
    QString AltKeyName;   // registry value name to use instead of Name; empty: Name
    QString DefaultValue; // the value after a load when nothing is stored
    QString Value;
    QString EncryptionKey; // when set, the stored form is the cipher text of Value
    bool ShouldBeLoaded = true;
    bool ShouldBeStored = true;
    bool Modified = false;

    QString ValueName() const { return AltKeyName.isEmpty() ? Name : AltKeyName; }
};
