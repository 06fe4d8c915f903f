/*
 * Copies the values of a multi-login edit into one login record, skipping each one that still
 * holds the "No change" marker.
 */
#include "MultiEdit.h"

#include "connections/logins/LoginItem.h"

void TMultiEditValues::ApplyTo(TLoginItem &Item, bool PasswordsAllowed) const
{
    // An empty text differs from the marker, so it clears the field.
    const auto take = [](const QString &value, QString &field) {
        if (value != NoChangeText())
            field = value;
    };
    take(UserName, Item.Username);
    take(Database, Item.Database);
    take(Category, Item.Category);
    take(Comment, Item.Comment);
    if (PasswordsAllowed && Password != NoChangeText())
        Item.SetPassword(Password);
    if (ReadOnly)
        Item.ReadOnly = *ReadOnly;
    if (Color != NoChangeText())
        Item.SetBGColor(Color);
}
