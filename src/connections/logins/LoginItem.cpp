/*
 * Turns login records into one-line stored texts and back, and works out what server and database
 * a login's database text points to. SetAsString clears the record and picks a reader by the
 * text's first character or by a marker name. The readers for older forms send the decrypted
 * password through TakeLegacyPassword, which encrypts it again with SetPassword. AsString writes
 * just the newest form, so reading a text and writing it back converts it. When an edit is saved,
 * ChangedLoginText lays the edited fields over the stored record, and MergeStoredLoginText then
 * carries over pairs that belong to no form.
 */
#include "LoginItem.h"

#include "foundation/CommaText.h"
#include "foundation/crypto/Crypt.h"
#include "foundation/crypto/CryptBFish.h"
#include "foundation/crypto/LegacyCrypt.h"
#include "foundation/crypto/LoginPassphrase.h"
#include "foundation/encoding/Encoding.h"
#include "foundation/lists/KorvaneNVPList.h"
#include "foundation/strings/CsvRoutines.h"
#include "platform/Exception.h"

namespace {

// Clear sets this colour and SetBGColor puts it in place of an empty text, so FBGColor is never
// empty.
const QString kDefaultColor = QStringLiteral("Default");

// Short and long names of the stored fields, same index in both.
enum TField
{
    // A new field goes before fCount and needs an entry at the same position in both name tables;
    // a forgotten last entry would be a null pointer that IsFormName then compares with.
    fVer,
    fKey,
    fPro,
    fUs,
    fPw,
    fCs,
    fCat,
    fCmt,
    fRo,
    fSo,
    fClr,
    fAc,
    fIl,
    fAs,
    fCount
};
const char *const kShortNames[fCount] = {"VER", "KEY", "PRO", "US",  "PW", "CS", "CAT",
                                         "CMT", "RO",  "SO",  "CLR", "AC", "IL", "AS"};
const char *const kLongNames[fCount] = {"Version",        "KeyName",   "Protocol", "Username",
                                        "Password",       "Database",  "Category", "Comment",
                                        "ReadOnlyFlag",   "SortOrder", "TabColor", "AutoCommit",
                                        "IsolationLevel", "AutoScript"};

QString Name(TField f, bool longNames)
{
    return QString::fromLatin1(longNames ? kLongNames[f] : kShortNames[f]);
}

// The current form's item for a password the ANSI code page cannot hold.
const QString kPwUtf8 = QStringLiteral("PWU");

// A name that some text form gives a field of the record (letter case ignored).
bool IsFormName(const QString &name)
{
    const auto is = [&](const char *n) {
        return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    // Both spellings count because saving turns a long-name record into a short-name one. If an
    // old "Version" pair were carried over, SetAsString would find it before "VER" and read the
    // new text by its long names.
    for (int f = 0; f < fCount; ++f)
        if (is(kShortNames[f]) || is(kLongNames[f]))
            return true;
    // These names are in neither table. "PWU" matters when a password is removed: an old "PWU"
    // pair carried over beside an empty "PW" would be read back by ReadNamed as the password.
    return is("QLN") || is("UN") || name.compare(kPwUtf8, Qt::CaseInsensitive) == 0;
}

} // namespace

QString GetViewItemCaption(TViewItem ViewItem)
{
    // GetViewItemValue has the same cases, so a new TViewItem needs one in both. With no default
    // label, a compiler can warn about an enumerator without a case.
    switch (ViewItem) {
    case viKeyName:
        return QStringLiteral("Name");
    case viProtocol:
        return QStringLiteral("Type");
    case viUsername:
        return QStringLiteral("Username");
    case viDatabase:
        return QStringLiteral("Database");
    case viCategory:
        return QStringLiteral("Category");
    case viComment:
        return QStringLiteral("Comment");
    }
    return QString();
}

// The words are compared untrimmed, while a number may have blanks around it: " 0 " is false, "-1"
// is true, and "yes" or an empty text raises.
bool LoginStrToBool(const QString &Text)
{
    if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = Text.trimmed().toDouble(&ok);
    if (!ok || Text.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(Text));
    return n != 0;
}

int LoginStrToInt(const QString &Text)
{
    QString t = Text;
    while (!t.isEmpty() && t.front().isSpace())
        t.remove(0, 1);
    bool ok = false;
    int n = 0;
    // A "$" in front marks hexadecimal, so "$1F" gives 31, while "0x1F" is read as decimal and
    // raises. A number too large for int also raises.
    if (t.startsWith(QLatin1Char('$')))
        n = t.mid(1).toInt(&ok, 16);
    else
        n = t.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return n;
}

// For example, Stored "QLN=a,UN=b,X=1" with Current "VER=4,KEY=a" gives "VER=4,KEY=a,X=1". An
// empty Stored adds nothing.
QString MergeStoredLoginText(const QString &Stored, const QString &Current)
{
    QStringList items = SplitStrictCommaText(Current);
    // A positional value (read as such whenever it begins with "1") has no pairs to keep.
    if (Stored.startsWith(QLatin1Char('1')))
        return StrictCommaText(items);
    for (const QString &item : SplitStrictCommaText(Stored)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Skips items without "=", items with a blank name and names owned by a text form; Current
        // already holds the up-to-date values of the latter.
        if (eq < 0 || item.left(eq).trimmed().isEmpty() || IsFormName(item.left(eq)))
            continue;
        items.append(item);
    }
    return StrictCommaText(items);
}

QString ChangedLoginText(const QString &Read, const TLoginItem &Edited)
{
    TLoginItem read;
    try {
        read.SetAsString(Read);
    } catch (const Exception &) {
        // SetAsString keeps the fields it read before raising, and the key name is among the
        // first. Without this call a half-read record would pass the test below and be saved as if
        // complete.
        read.Clear();
    }
    if (read.KeyName().isEmpty())
        return MergeStoredLoginText(Read, Edited.AsString());
    TLoginItem out;
    // The copy keeps the stored sort position and cipher text, because neither is assigned below
    // unless the password differs.
    out.SetAsString(read.AsString());
    out.SetKeyName(Edited.KeyName());
    out.Protocol = Edited.Protocol;
    out.Username = Edited.Username;
    out.Database = Edited.Database;
    out.Comment = Edited.Comment;
    out.Category = Edited.Category;
    out.ReadOnly = Edited.ReadOnly;
    out.IsolationLevel = Edited.IsolationLevel;
    out.AutoScript = Edited.AutoScript;
    out.SetBGColor(Edited.BGColor());
    // A cipher text made anew for the same password is no change.
    if (Edited.Password() != read.Password())
        out.SetPassword(Edited.Password());
    return MergeStoredLoginText(Read, out.AsString());
}

// The outputs are cleared before AText is read, so AText must not be the same object as one of
// them. With "//db1:5432/sales;public" the host is "db1", the port "5432", the database "sales"
// and the schema "public". The port is returned as text and not checked to be a number.
void ParseLoginDatabase(const QString &AProtocol, const QString &AText, QString &AHost,
                        QString &APort, QString &ADatabase, QString &ASchema)
{
    AHost.clear();
    APort = QStringLiteral("0");
    ADatabase.clear();
    ASchema.clear();
    // Lower case makes the match ignore letter case, so the "Oracle" and "OleDB" that the older
    // readers assign reach their branches here.
    const QString p = AProtocol.toLower();
    if (p == QLatin1String("oracle")) {
        ADatabase = AText;
        return;
    }
    if (p == QLatin1String("odbc")) {
        // Text with "=" is taken as a full connection string; a bare name such as "sales" becomes
        // "DSN=sales".
        ADatabase = AText.contains(QLatin1Char('=')) ? AText : QStringLiteral("DSN=") + AText;
        return;
    }
    if (p.startsWith(QLatin1String("ado")) || p == QLatin1String("sqlserver") ||
        p.contains(QLatin1String("oledb"))) {
        ADatabase =
            AText.contains(QLatin1Char('='))
                ? AText
                : QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
                      AText;
        return;
    }
    // For the remaining protocols, text without the leading "//" is the database alone, with host
    // and schema empty and port "0".
    if (!AText.startsWith(QLatin1String("//"))) {
        ADatabase = AText;
        return;
    }
    const QString rest = AText.mid(2);
    // The first slash ends the server part and later ones stay in the database: "//h/a/b" gives
    // server "h" and database "a/b".
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        throw Exception(QStringLiteral("Database syntax should be //server:port/database"));
    const QString server = rest.left(slash);
    ADatabase = rest.mid(slash + 1);
    const qsizetype semi = ADatabase.indexOf(QLatin1Char(';'));
    if (semi >= 0) {
        ASchema = ADatabase.mid(semi + 1);
        ADatabase = ADatabase.left(semi);
    }
    if (server.startsWith(QLatin1Char('['))) {
        // An IPv6 address in brackets ("[::1]" or "[::1]:5432"): its colons are not the
        // port's. The host is the address alone, as the client libraries take it.
        const qsizetype close = server.indexOf(QLatin1Char(']'));
        // For "[::1]:5432" the bracket closes at index 4, leaving ":5432" here. Anything after the
        // bracket that does not start with a colon raises, as does a missing bracket.
        const QString after = close < 0 ? QString() : server.mid(close + 1);
        if (close < 0 || (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))))
            throw Exception(QStringLiteral("Database syntax should be //server:port/database"));
        // The length leaves out both brackets: with close at 4, three characters from index 1 give
        // "::1".
        AHost = server.mid(1, close - 1);
        if (after.size() > 1)
            APort = after.mid(1);
    } else if (server.contains(QLatin1Char(':'))) {
        const QStringList pieces = server.split(QLatin1Char(':'));
        AHost = pieces.at(0);
        // A colon with nothing after it, as in "db1:", counts as no port.
        APort = pieces.at(1).isEmpty() ? QStringLiteral("0") : pieces.at(1);
    } else {
        AHost = server;
    }
}

TLoginItem::TLoginItem()
{
    Clear();
}

// SetAsString relies on this for fields that a stored form lacks. The positional form, for
// instance, has no isolation level, so the 2 set here stays.
void TLoginItem::Clear()
{
    FKeyName.clear();
    FEncryptedPW.clear();
    FEncryptedPWUtf8.clear();
    FBGColor = kDefaultColor;
    Protocol.clear();
    Username.clear();
    Database.clear();
    Comment.clear();
    Category.clear();
    ReadOnly = false;
    SortOrder = 0;
    AutoCommit = true;
    IsolationLevel = 2;
    AutoScript.clear();
}

QString TLoginItem::Password() const
{
    // At most one of the two cipher texts is filled, and the one that is filled tells which
    // decoding applies.
    if (!FEncryptedPW.isEmpty())
        return DecryptHexString(FEncryptedPW, LoginPassphrase());
    return DecryptHexStringUtf8(FEncryptedPWUtf8, LoginPassphrase());
}

void TLoginItem::SetPassword(const QString &Value)
{
    // Both are emptied first, so that a change from one form to the other leaves no old cipher
    // text behind; Password would prefer a leftover ANSI one.
    FEncryptedPW.clear();
    FEncryptedPWUtf8.clear();
    if (Value.isEmpty())
        return;
    // The ANSI form would store "?" for what the code page lacks.
    if (TEncoding::IsAnsiText(Value))
        FEncryptedPW = EncryptStringToHex(Value, LoginPassphrase());
    else
        FEncryptedPWUtf8 = EncryptStringToHexUtf8(Value, LoginPassphrase());
}

void TLoginItem::SetPasswordEnc(const QString &Value)
{
    FEncryptedPW = Value;
    FEncryptedPWUtf8.clear();
}

void TLoginItem::SetBGColor(const QString &Value)
{
    FBGColor = Value.isEmpty() ? kDefaultColor : Value;
}

QString TLoginItem::AsString() const
{
    TKorvaneNVPList list;
    const auto add = [&](TField f, const QString &v) { list.SetValue(Name(f, false), v); };
    // SetAsString picks the short-name reader by the presence of "VER"; the number itself is not
    // looked at there.
    add(fVer, QStringLiteral("4"));
    add(fKey, FKeyName);
    add(fPro, Protocol);
    add(fUs, Username);
    add(fPw, FEncryptedPW);
    if (!FEncryptedPWUtf8.isEmpty())
        list.SetValue(kPwUtf8, FEncryptedPWUtf8);
    add(fCs, Database);
    add(fCat, Category);
    add(fCmt, Comment);
    add(fRo, ReadOnly ? QStringLiteral("True") : QStringLiteral("False"));
    add(fClr, FBGColor);
    add(fSo, QString::number(SortOrder));
    add(fIl, QString::number(IsolationLevel));
    add(fAs, AutoScript);
    return list.GetCommaList();
}

void TLoginItem::SetAsString(const QString &Value)
{
    Clear();
    if (Value.isEmpty())
        return;
    // This has to be tested before the text is parsed as pairs, since positional items have no
    // names. MergeStoredLoginText makes the same test, and the two must stay in step.
    if (Value.startsWith(QLatin1Char('1'))) {
        ReadPositional(Value);
        return;
    }
    TKorvaneNVPList list;
    list.LoadFromCommaList(Value, true);
    // The markers are tried in this order and the first one found decides. If none is there, the
    // record stays cleared without an exception, and ChangedLoginText takes the empty key name as
    // unreadable.
    if (list.NameExists(QStringLiteral("QLN")))
        ReadQln(list);
    else if (list.NameExists(QStringLiteral("Version")))
        ReadNamed(list, true);
    else if (list.NameExists(QStringLiteral("VER")))
        ReadNamed(list, false);
}

// Password decrypts what SetPassword has just stored, so the comparison covers encoding and
// encryption together. On a mismatch the login is left with no password.
void TLoginItem::TakeLegacyPassword(const QString &Decoded)
{
    // A converted password is kept only when it survives the round trip unchanged.
    SetPassword(Decoded);
    if (Password() != Decoded)
        SetPassword(QString());
}

// The older forms were only ever written under the built-in phrase, whatever the machine now
// sets for the current form (their Twofish cipher texts too); their passwords are converted to
// the current form under the phrase in force.
void TLoginItem::ReadPositional(const QString &Value)
{
    const QStringList items = SplitStrictCommaText(Value);
    // The caller looked at one character only; a text starting with "10" is turned away here and
    // leaves the record cleared.
    if (items.isEmpty() || items.at(0) != QLatin1String("1"))
        return;
    Protocol = QStringLiteral("Oracle");
    // Short texts are allowed: an item past the end reads as empty.
    const auto item = [&](int i) { return i < items.size() ? items.at(i) : QString(); };
    FKeyName = item(1);
    Username = item(2);
    const QString oldPw = item(3);
    Database = item(4);
    Category = item(6);
    Comment = item(7);
    ReadOnly = item(8) == QLatin1String("RO");
    const QString newPw = item(10);
    if (items.size() > 11)
        SetBGColor(items.at(11));
    // Item 10 wins over item 3 when both hold a cipher text. The two use different ciphers, so
    // each needs its own decryption call.
    if (!newPw.isEmpty())
        TakeLegacyPassword(DecryptHexString(newPw, DefaultLoginPassphrase()));
    else if (!oldPw.isEmpty())
        TakeLegacyPassword(BlowfishDecryptHexString(oldPw, DefaultLoginPassphrase()));
}

void TLoginItem::ReadQln(const TKorvaneNVPList &List)
{
    FKeyName = List.GetValue(QStringLiteral("QLN"));
    Protocol = QStringLiteral("OleDB");
    Username = List.GetValue(QStringLiteral("UN"));
    TakeLegacyPassword(
        LegacyDecryptString(List.GetValue(QStringLiteral("PW")), DefaultLoginPassphrase()));
    Database = List.GetValue(QStringLiteral("CS"));
    Category = List.GetValue(QStringLiteral("CAT"));
    Comment = List.GetValue(QStringLiteral("CMT"));
    // No default is passed here, unlike in ReadNamed, and an empty text raises. By then the names,
    // the password and the database are already set.
    ReadOnly = LoginStrToBool(List.GetValue(QStringLiteral("RO")));
    SetBGColor(List.GetValue(QStringLiteral("CLR"), kDefaultColor));
}

void TLoginItem::ReadNamed(const TKorvaneNVPList &List, bool LongNames)
{
    const auto get = [&](TField f, const QString &def = QString()) {
        return List.GetValue(Name(f, LongNames), def);
    };
    FKeyName = get(fKey);
    Protocol = get(fPro);
    Username = get(fUs);
    if (LongNames) {
        TakeLegacyPassword(DecryptHexString(get(fPw), DefaultLoginPassphrase()));
    } else {
        // The cipher text is taken over without decrypting it, so a record in the current form
        // keeps it unchanged through reading and writing.
        FEncryptedPW = get(fPw);
        // A "PW" written after "PWU" (by a program that knows only "PW") is the newer password.
        if (FEncryptedPW.isEmpty())
            FEncryptedPWUtf8 = List.GetValue(kPwUtf8);
    }
    Database = get(fCs);
    Category = get(fCat);
    Comment = get(fCmt);
    ReadOnly = LoginStrToBool(get(fRo, QStringLiteral("False")));
    SetBGColor(get(fClr, kDefaultColor));
    // The defaults here and below equal those of Clear, so a missing item reads as in a new
    // record, while one that is present but malformed raises.
    SortOrder = LoginStrToInt(get(fSo, QStringLiteral("0")));
    IsolationLevel = uint8_t(LoginStrToInt(get(fIl, QStringLiteral("2"))));
    AutoScript = get(fAs);
}

QString TLoginItem::GetViewItemValue(TViewItem ViewItem) const
{
    switch (ViewItem) {
    case viKeyName:
        return FKeyName;
    case viProtocol:
        return Protocol;
    case viUsername:
        return Username;
    case viDatabase:
        return Database;
    case viCategory:
        return Category;
    case viComment:
        return Comment;
    }
    return QString();
}

QString TLoginItem::GetAsSearchableString() const
{
    // Password and cipher texts stay out of this line, so a search over it cannot match them.
    QStringList list{FKeyName, Username, Database, Category, Comment};
    return StringsToCSVLine(list, 0, false);
}

void TLoginItem::ParseDatabase(QString &AHost, QString &APort, QString &ADatabase,
                               QString &ASchema) const
{
    ParseLoginDatabase(Protocol, Database, AHost, APort, ADatabase, ASchema);
}
