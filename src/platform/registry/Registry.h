#pragma once

#include "platform/Exception.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// Roots of the registry. Each root is one text file in the registry export format (see
// RegistryFormat.h); HKEY_CURRENT_USER is the user's settings, HKEY_LOCAL_MACHINE the
// administrator's (read-only for ordinary users).
enum TRegRoot
{
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE
};

// Data type of a stored value. rdBinary stands for any other type found in a file (kept and
// written back as it was, never interpreted).
enum TRegDataType
{
    rdUnknown,
    rdString,
    rdInteger,
    rdBinary
};

// Registry access with one open key at a time.
//
// Key paths use backslashes: a leading backslash is absolute from the root, otherwise the
// path is relative to the open key (or the root when none is open). Key and value names
// compare case-insensitively and keep the case they were created with. The empty value name
// is the key's default value. Every read sees what other running copies wrote; every write is
// a locked read-modify-write of the root's file (TRegistryBatch groups many into one). A write
// that reaches the file later (batched, or gathered and waiting for the lock) lands only where
// its value or key still holds what this copy read: another copy's later change or deletion
// stands, and this copy's user is told which change was not written (UpdateString merges).
//
// Errors: reading a value of another data type never raises: it reads as missing (an empty
// text, 0) and is reported once as a registry warning naming it. Reading an integer that does
// not exist raises ERegistryException naming the value; writing into a key opened read-only, or
// into a root the process may not write (the machine's file for ordinary users), raises
// ERegistryException. Without an open key, values are those of the root itself.
class TRegistry
{
public:
    explicit TRegistry(TRegRoot root = HKEY_CURRENT_USER);

    TRegRoot RootKey() const { return m_root; }
    void SetRootKey(TRegRoot root); // closes the open key

    // Opens the key; with canCreate a missing key is created (false when the root cannot be
    // written). Without canCreate a missing key gives false.
    bool OpenKey(const QString &key, bool canCreate);
    // Opens an existing key for reading only.
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool HasOpenKey() const { return m_open; }
    // Path of the open key without a leading backslash ("Software\\Korvane"); empty for none.
    QString CurrentPath() const;

    bool KeyExists(const QString &key) const;
    bool CreateKey(const QString &key); // false when the root cannot be written
    bool DeleteKey(const QString &key); // with all its sub-keys; false when missing
    bool HasSubKeys() const;
    QStringList GetKeyNames() const;   // sub-keys of the open key, stored case
    QStringList GetValueNames() const; // values of the open key, stored case

    bool ValueExists(const QString &name) const;
    TRegDataType GetDataType(const QString &name) const; // rdUnknown when missing
    bool DeleteValue(const QString &name);               // false when missing

    // A missing string value, or one of another type (reported), reads as the empty text.
    QString ReadString(const QString &name) const;
    // Settings read through this: a string value gives true and its text; a missing value
    // false; a value of another data type false as well, reported once as a registry warning
    // naming it, so that a setting stored with the wrong type reads as absent.
    bool ReadText(const QString &name, QString &text) const;
    // Notes that this copy took `text` for the string value `name` under `key` (which need
    // not exist; relative to the open key): its default for a missing value, or what it made
    // of the value it read. Writing just that back later is no change of this copy's: where
    // another running copy has stored the value since, that copy's value stands.
    void NoteTakenText(const QString &key, const QString &name, const QString &text) const;
    // Every string value of the open key, name and text, in file order, in one read (a key of
    // many thousand values is read at the cost of one lookup); values of other types are left
    // out, each reported once as a registry warning.
    QList<QPair<QString, QString>> ReadTextValues() const;
    // A value whose line in the file would pass what the file can read back is refused
    // (reported as a registry warning, and raised).
    void WriteString(const QString &name, const QString &value);
    // Sets the string value to `value`, or deletes it (none), only where it still holds
    // `read`: what this copy read there (none: no value), however long ago. The test is made
    // now and again when the write reaches the file. False when another running copy changed
    // or deleted the value since: nothing is written, and the user is told as of any write
    // that met another copy's change. Fails as WriteString does.
    bool ReplaceString(const QString &name, const std::optional<QString> &read,
                       const std::optional<QString> &value);
    // Changes a string value from what the file holds when it is written (a value of another
    // type or a missing one is given as empty), so that another running copy's change made
    // meanwhile is kept: for lists that several copies update. Fails as WriteString does.
    void UpdateString(const QString &name, const std::function<QString(const QString &)> &change);
    // DWORD values; the 32 bits are read as a signed integer. A value of another type reads as
    // 0 (reported).
    int ReadInteger(const QString &name) const;
    void WriteInteger(const QString &name, int value);

    // Where a root's file lives (TAVRIMOOR_REGISTRY/user.reg and machine.reg when the
    // variable names a folder; else the XDG config folder's tavrimoor/user.reg and
    // /etc/tavrimoor/machine.reg).
    static QString HiveFileName(TRegRoot root);
    static QString RootName(TRegRoot root); // "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE"

private:
    QStringList resolve(const QString &key) const;
    void reportWrongType(const QString &name, const QString &expected) const;
    // A value whose line would pass what the file can read back: reported and raised.
    void refuseUnstorable(const QString &name, const QString &value) const;

    TRegRoot m_root;
    bool m_open = false;
    bool m_readOnly = false;
    QStringList m_path; // components of the open key, as given
};

// Problems met with the registry files during this process (a damaged or cut-short file kept
// aside under a new name, a file that could not be written, a value of the wrong data type).
// Each is also sent to qWarning. A warning already given in this process is not given again
// (until ClearRegistryWarnings), except that of a write that failed: another change is at
// stake each time.
QStringList RegistryWarnings();
void ClearRegistryWarnings();
// The warnings not taken yet, which are then cleared: what the shell shows the user at
// start-up (and later), each warning once.
QStringList TakeRegistryWarnings();
// Called (on the thread that met the problem) after each new warning; empty for none.
void SetRegistryWarningListener(std::function<void()> listener);
