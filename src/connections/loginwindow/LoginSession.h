#pragma once

#include "connections/logins/LoginItem.h"

#include <QList>
#include <QString>

#include <optional>

class TBaseOptionHandler;
class TKorvaneAppManager;
class TLoginListManager;

// The user's login options, kept under "\Software\Korvane\RivazA", section "Options".
struct TLoginOptions
{
    bool FocusUsername = false;
    bool AllowPasswordSaving = true;
    bool AutoAddLogins = true;
};

// What the login window's simple-login fields hold.
struct TLoginFields
{
    QString Protocol;
    QString UserName;
    QString Password;
    QString Database;
    bool ReadOnly = false;
};

// The login window without its widgets: the current login, the last login, the options and
// restrictions, the stored window settings and what a successful login keeps. No path stores
// a password while saving passwords is not allowed (by the user's option, the list's rule or
// the NoPasswordSaving restriction).
class TLoginSession
{
public:
    TLoginSession(TLoginListManager &AList, TKorvaneAppManager &AApp);

    static QString RivazAKey() { return QStringLiteral("\\Software\\Korvane\\RivazA"); }
    static QString PlacementKey() { return RivazAKey() + QStringLiteral("\\Placements"); }

    TLoginListManager &List() const { return FList; }

    // Reads the restrictions NoOptions, Limit, NoPasswordSaving and ReadOnly (Opt may be none).
    void ReadRestrictions(const TBaseOptionHandler *Opt);
    // The three options (under the registry lock); password saving also goes to the list.
    void LoadOptions();
    void SaveOptions();
    // Takes options from the options dialog; password saving only when not forced off.
    void TakeOptions(const TLoginOptions &AOptions);
    bool PasswordsAllowed() const;

    // The sort of the list as stored ("SortColumn", "SortDirection"); sorts the list.
    void LoadSort();
    // "LastLogin" into the local record; false when there is none.
    bool LoadLastLogin();
    // The stored column widths when there are exactly Count numbers (each at most 1000).
    std::optional<QList<int>> LoadColWidths(int Count) const;
    // Sort and column widths (each capped at 1000), under the registry lock.
    void SaveWindowSettings(const QList<int> &Widths);

    static std::optional<QList<int>> ParseColWidths(const QString &Text, int Count);

    TLoginItem *Current() const { return FCurrent; }
    void SetCurrent(TLoginItem *Item) { FCurrent = Item; }
    TLoginItem &LocalLoginItem() { return FLocalLoginItem; }

    // The current login's text form (when there is one) overwritten by the fields; the
    // password only when passwords may be saved.
    void FieldsToLoginItem(const TLoginFields &Fields, TLoginItem &Item) const;
    // After a successful login through the window: stores a changed password of the current
    // login, auto-adds a typed login, writes the last login. True when a login was added.
    bool NotifyGoodLogin(const TLoginFields &Fields);
    void SaveLastLogin(const TLoginFields &Fields);

    TLoginOptions Options;
    bool ForceNoPasswords = false;
    bool NoOptions = false;
    bool Limit = false;
    bool ReadOnlyForced = false;

private:
    TLoginListManager &FList;
    TKorvaneAppManager &FApp;
    TLoginItem *FCurrent = nullptr;
    TLoginItem FLocalLoginItem;
};
