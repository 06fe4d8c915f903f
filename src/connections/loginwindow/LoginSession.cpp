/*
 * Keeps the state behind the login window (options, restrictions, current and last login) and
 * moves it between the settings store and the login list. The stored settings are read and written
 * inside RunRegWriteLocked, so values that belong together are handled under one lock. After a
 * good login, NotifyGoodLogin may update the current login or add a new one, and then writes the
 * last login. PasswordsAllowed is asked again at each of these steps, so passwords stay out of
 * what is stored while saving them is off. FCurrent is a plain pointer to a record held elsewhere
 * and must be reset before that record goes away.
 */
#include "LoginSession.h"

#include "connections/logins/LoginListManager.h"
#include "foundation/options/BaseOptionHandler.h"
#include "foundation/options/RegWriteLock.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/Exception.h"

#include <QStringList>

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kLogin = QStringLiteral("Login");
constexpr int kMaxColumnWidth = 1000;

// A missing handler, a missing option and an option set to false all count as no restriction.
bool RestrictionOn(const TBaseOptionHandler *Opt, const QString &Name)
{
    return Opt && Opt->Exists(Name) && Opt->GetBooleanOption(Name);
}

} // namespace

TLoginSession::TLoginSession(TLoginListManager &AList, TKorvaneAppManager &AApp)
    : FList(AList), FApp(AApp)
{}

void TLoginSession::ReadRestrictions(const TBaseOptionHandler *Opt)
{
    NoOptions = RestrictionOn(Opt, QStringLiteral("NoOptions"));
    Limit = RestrictionOn(Opt, QStringLiteral("Limit"));
    ReadOnlyForced = RestrictionOn(Opt, QStringLiteral("ReadOnly"));
    // Restrictions only ever turn on within a run.
    ForceNoPasswords = ForceNoPasswords || RestrictionOn(Opt, QStringLiteral("NoPasswordSaving"));
    // Only the forced case touches the list here; otherwise LoadOptions sets the flag. The list's
    // flag comes out the same whichever of the two runs first.
    if (ForceNoPasswords)
        FList.UserPasswordSaving = false;
}

void TLoginSession::LoadOptions()
{
    RunRegWriteLocked([&] {
        Options.FocusUsername =
            FApp.ReadBool(kOptions, QStringLiteral("SetFocusToUsername"), false, RivazAKey());
        Options.AllowPasswordSaving =
            FApp.ReadBool(kOptions, QStringLiteral("AllowPasswordSaving"), true, RivazAKey());
        Options.AutoAddLogins =
            FApp.ReadBool(kOptions, QStringLiteral("AutoAddLogins"), true, RivazAKey());
    });
    // The restriction is mixed into the list's flag but not into Options. The user's own choice
    // therefore survives a restricted run, and SaveOptions writes it back unchanged.
    FList.UserPasswordSaving = Options.AllowPasswordSaving && !ForceNoPasswords;
}

void TLoginSession::TakeOptions(const TLoginOptions &AOptions)
{
    Options.FocusUsername = AOptions.FocusUsername;
    Options.AutoAddLogins = AOptions.AutoAddLogins;
    if (!ForceNoPasswords) {
        Options.AllowPasswordSaving = AOptions.AllowPasswordSaving;
        FList.UserPasswordSaving = Options.AllowPasswordSaving;
    }
}

void TLoginSession::SaveOptions()
{
    RunRegWriteLocked([&] {
        FApp.WriteBool(kOptions, QStringLiteral("SetFocusToUsername"), Options.FocusUsername,
                       RivazAKey());
        FApp.WriteBool(kOptions, QStringLiteral("AllowPasswordSaving"), Options.AllowPasswordSaving,
                       RivazAKey());
        FApp.WriteBool(kOptions, QStringLiteral("AutoAddLogins"), Options.AutoAddLogins,
                       RivazAKey());
    });
}

bool TLoginSession::PasswordsAllowed() const
{
    return !ForceNoPasswords && Options.AllowPasswordSaving && FList.AllowPasswordSaving();
}

void TLoginSession::LoadSort()
{
    int column = 1, direction = 1;
    RunRegWriteLocked([&] {
        column = FApp.ReadInteger(kLogin, QStringLiteral("SortColumn"), 1);
        direction = FApp.ReadInteger(kLogin, QStringLiteral("SortDirection"), 1);
    });
    // A stored column outside viKeyName to viComment falls back to viProtocol, because the cast
    // would otherwise yield a value that names no column.
    FList.SortColumn = column >= viKeyName && column <= viComment ? TViewItem(column) : viProtocol;
    FList.SortDirection = direction;
    FList.Sort();
}

bool TLoginSession::LoadLastLogin()
{
    QString text;
    RunRegWriteLocked(
        [&] { text = FApp.ReadString(kLogin, QStringLiteral("LastLogin"), QString()); });
    // Cleared before parsing, so a run without a stored login leaves nothing of an earlier one
    // behind.
    FLocalLoginItem.Clear();
    if (text.isEmpty())
        return false;
    try {
        FLocalLoginItem.SetAsString(text);
    } catch (const Exception &) {
        // A damaged last login is not worth a message: the window starts empty.
        FLocalLoginItem.Clear();
        return false;
    }
    return true;
}

std::optional<QList<int>> TLoginSession::ParseColWidths(const QString &Text, int Count)
{
    const QStringList items = Text.split(QLatin1Char(','));
    if (Text.isEmpty() || items.size() != Count)
        return std::nullopt;
    QList<int> widths;
    for (const QString &item : items) {
        bool ok = false;
        const int w = item.trimmed().toInt(&ok);
        // A width that is not a number counts as a wrong value: the columns are autosized.
        if (!ok || w < 0)
            return std::nullopt;
        // Large widths are cut, not refused: "80, 2500" with Count 2 gives 80 and 1000, while "80"
        // alone gives no widths.
        widths << qMin(w, kMaxColumnWidth);
    }
    return widths;
}

std::optional<QList<int>> TLoginSession::LoadColWidths(int Count) const
{
    QString text;
    RunRegWriteLocked(
        [&] { text = FApp.ReadString(kLogin, QStringLiteral("ColWidths"), QString()); });
    return ParseColWidths(text, Count);
}

void TLoginSession::SaveWindowSettings(const QList<int> &Widths)
{
    QStringList items;
    for (int w : Widths)
        items << QString::number(qMin(w, kMaxColumnWidth));
    RunRegWriteLocked([&] {
        FApp.WriteInteger(kLogin, QStringLiteral("SortColumn"), int(FList.SortColumn));
        FApp.WriteInteger(kLogin, QStringLiteral("SortDirection"), FList.SortDirection);
        FApp.WriteString(kLogin, QStringLiteral("ColWidths"), items.join(QLatin1Char(',')));
    });
}

void TLoginSession::FieldsToLoginItem(const TLoginFields &Fields, TLoginItem &Item) const
{
    if (FCurrent)
        Item.SetAsString(FCurrent->AsString());
    Item.Protocol = Fields.Protocol;
    Item.Username = Fields.UserName;
    // When passwords may not be saved, the item can still hold the one copied from the current
    // login. Callers that store the item have to drop it themselves, as NotifyGoodLogin and
    // SaveLastLogin do.
    if (PasswordsAllowed())
        Item.SetPassword(Fields.Password);
    Item.Database = Fields.Database;
    Item.ReadOnly = Fields.ReadOnly;
}

bool TLoginSession::NotifyGoodLogin(const TLoginFields &Fields)
{
    bool added = false;
    if (FCurrent && PasswordsAllowed() && !FCurrent->KeyName().isEmpty() &&
        Fields.Password != FCurrent->Password()) {
        const QString before = FCurrent->AsString();
        FCurrent->SetPassword(Fields.Password);
        try {
            if (!FList.SaveModifiedItem(FCurrent->KeyName(), FCurrent))
                FCurrent->SetAsString(before); // not stored: memory stays as the store is
        } catch (const Exception &) {
            // The last login names a login that is no longer this one: leave it alone.
            FCurrent->SetAsString(before);
        }
    }
    // Only fields detached from a login are added, and only when no login with this user and
    // database is found. With no current login, FieldsToLoginItem starts from the blank item.
    if (Options.AutoAddLogins && !FCurrent && !Fields.UserName.isEmpty() &&
        !Fields.Database.isEmpty() && !FList.FindLoginItem(Fields.UserName, Fields.Database)) {
        auto *item = new TLoginItem;
        FieldsToLoginItem(Fields, *item);
        item->SetKeyName(Fields.Protocol + QLatin1Char(' ') + Fields.UserName);
        if (!PasswordsAllowed())
            item->SetPasswordEnc(QString());
        item->Comment = QStringLiteral("Auto");
        FList.Add(item);
        // Made current before SaveLastLogin runs, so that the last login is built on the new
        // record's text form.
        FCurrent = item;
        added = true;
    }
    SaveLastLogin(Fields);
    return added;
}

void TLoginSession::SaveLastLogin(const TLoginFields &Fields)
{
    TLoginItem item;
    FieldsToLoginItem(Fields, item);
    if (!PasswordsAllowed())
        item.SetPasswordEnc(QString());
    const QString text = item.AsString();
    RunRegWriteLocked([&] { FApp.WriteString(kLogin, QStringLiteral("LastLogin"), text); });
}
