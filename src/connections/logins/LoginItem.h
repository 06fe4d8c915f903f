#pragma once

#include <QString>

#include <cstdint>

// The columns in which the login list shows, sorts and filters logins.
enum TViewItem
{
    viKeyName,
    viProtocol,
    viUsername,
    viDatabase,
    viCategory,
    viComment
};
using TViewItemSet = unsigned; // bit (1 << TViewItem)
constexpr TViewItemSet AllViewItems = 0x3F;

// "Name", "Type", "Username", "Database", "Category", "Comment"; empty for anything else.
QString GetViewItemCaption(TViewItem ViewItem);

// One saved login. A copy is always made through the text form: dest.SetAsString(src.AsString()).
// The password is kept only encrypted (under LoginPassphrase()): as the ANSI cipher text of
// "PW" when the ANSI code page holds every character of it, else as the UTF-8 cipher text of
// "PWU" with "PW" empty, so that readers which know only "PW" see no password rather than a
// wrong one.
class TLoginItem
{
public:
    TLoginItem();

    // Every field back to its value of a new record.
    void Clear();

    QString KeyName() const { return FKeyName; }
    void SetKeyName(const QString &Value) { FKeyName = Value; }
    // Decrypts the stored cipher text; setting an empty text removes the password.
    QString Password() const;
    void SetPassword(const QString &Value);
    bool HasPassword() const { return !FEncryptedPW.isEmpty() || !FEncryptedPWUtf8.isEmpty(); }
    // The ANSI form's cipher text; setting it (empty removes the password) drops the UTF-8 one.
    QString PasswordEnc() const { return FEncryptedPW; }
    void SetPasswordEnc(const QString &Value);
    // The UTF-8 form's cipher text; empty unless the password needs it.
    QString PasswordEncUtf8() const { return FEncryptedPWUtf8; }
    QString BGColor() const { return FBGColor; }
    void SetBGColor(const QString &Value); // empty stores "Default"

    // The current stored form ("VER=4,KEY=...").
    QString AsString() const;
    // Clears the record and reads any of the stored forms (current, long names, "QLN",
    // positional). A value that is not a number or a boolean word where one is needed raises
    // EConvertError; the fields read before it keep their values.
    void SetAsString(const QString &Value);

    QString GetViewItemValue(TViewItem ViewItem) const;
    // KeyName, Username, Database, Category and Comment as one comma-separated line.
    QString GetAsSearchableString() const;
    // Host, port, database and schema that Database stands for under Protocol; raises
    // Exception "Database syntax should be //server:port/database" for "//server" alone.
    void ParseDatabase(QString &AHost, QString &APort, QString &ADatabase, QString &ASchema) const;

    QString Protocol;
    QString Username;
    QString Database;
    QString Comment;
    QString Category;
    bool ReadOnly = false;
    int32_t SortOrder = 0;
    bool AutoCommit = true;
    uint8_t IsolationLevel = 2;
    QString AutoScript;

private:
    void ReadPositional(const QString &Value);
    void ReadQln(const class TKorvaneNVPList &List);
    void ReadNamed(const class TKorvaneNVPList &List, bool LongNames);
    void TakeLegacyPassword(const QString &Decoded);

    QString FKeyName;
    QString FEncryptedPW;
    QString FEncryptedPWUtf8;
    QString FBGColor;
};

// Splits a database text under a protocol display name into host, port ("0" when none),
// database and schema; shared by the login record and the connection manager.
void ParseLoginDatabase(const QString &AProtocol, const QString &AText, QString &AHost,
                        QString &APort, QString &ADatabase, QString &ASchema);

// The text to store when a record's current form (Current, from AsString) is written over the
// value already stored (Stored): the current form followed by the stored pairs that belong to
// no text form, so pairs of other programs survive while nothing of an earlier state does (no
// older form's marker, long name, positional item or old cipher text). A positional value
// holds no pairs of its own.
QString MergeStoredLoginText(const QString &Stored, const QString &Current);

// What saving Edited writes over Read, the stored text this copy read of that login: Read's
// record with Edited's fields, but for its sort position (the list's, not the user's) and its
// password's cipher text where the password is the same, merged over Read as
// MergeStoredLoginText merges. So a save changes only what its user changed. Without a
// readable Read, Edited's text form.
QString ChangedLoginText(const QString &Read, const TLoginItem &Edited);

// Boolean word of the stored forms: "True"/"False" in any letter case or a number (non-zero
// is true). Raises EConvertError otherwise.
bool LoginStrToBool(const QString &Text);
// A decimal integer (leading blanks allowed). Raises EConvertError otherwise.
int LoginStrToInt(const QString &Text);
