#pragma once

#include <QString>

#include <optional>

class TLoginItem;

// What the login editor gives back when it edits several logins at once. A text equal to
// NoChangeText() leaves the field alone, as do an undecided read-only box (nullopt) and the
// colour "No change". Protocol, isolation level, auto-commit and auto script are never
// changed this way.
struct TMultiEditValues
{
    static QString NoChangeText() { return QStringLiteral("No change"); }

    QString UserName = NoChangeText();
    QString Password = NoChangeText();
    QString Database = NoChangeText();
    QString Category = NoChangeText();
    QString Comment = NoChangeText();
    QString Color = NoChangeText();
    std::optional<bool> ReadOnly;

    // Applies the changed fields to one record.
    void ApplyTo(TLoginItem &Item, bool PasswordsAllowed) const;
};
