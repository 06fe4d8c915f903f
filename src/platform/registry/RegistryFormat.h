#pragma once

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// In-memory form of one registry root and the text format of its file:
//
//   Windows Registry Editor Version 5.00
//   <blank line>
//   ; Written by Tavrimoor: a complete file ends with "; End of file".
//   <blank line>
//   [HKEY_CURRENT_USER\Software\Korvane\Tavrimoor\Options]
//   "Name"="text with \\ and \" escaped"
//   "Count"=dword:0000000a
//   @="the key's default value"
//   <blank line>
//   ; End of file
//
// A file with the first comment line but not the last was cut short and reads with an error;
// files written without them (by older builds) read as before.
// UTF-8 without a byte-order mark, LF line ends (CR LF is read too). Line breaks and U+0000
// inside texts are written as \n, \r and \0 so that every value stays on one line. Values of
// other types ("hex:...") are kept verbatim.

// What a file may hold, as the registry itself allows: a file or a line beyond these, a key
// nested deeper, a key name longer or holding a control character, or a key path with an empty
// name in it does not read. Reading stays linear in the file's size.
constexpr qsizetype kMaxRegistryFileBytes = 32 * 1024 * 1024;
constexpr qsizetype kMaxRegistryLineChars = 1024 * 1024;
constexpr int kMaxRegistryKeyDepth = 512;
constexpr qsizetype kMaxRegistryKeyNameChars = 255;

// Why a key name cannot be stored (empty, too long, a backslash or a control character);
// empty when it can.
QString RegistryKeyNameProblem(const QString &name);

struct TRegValueData
{
    TRegValueData() = default;
    TRegValueData(QString name, TRegDataType type, QString text, quint32 dword, QString raw)
        : name(std::move(name)), type(type), dword(dword), raw(std::move(raw)),
          m_text(std::move(text))
    {
    }

    QString name; // empty: the key's default value
    TRegDataType type = rdString;
    quint32 dword = 0; // rdInteger
    QString raw;       // rdBinary: the text after "=", continuation lines joined

    // rdString's text. A value read from a file is decoded when first asked for (a settings
    // file may hold a hundred thousand saved logins of which a run reads one).
    const QString &text() const;
    void setText(QString text);
    // The text as the file holds it between its quotes, escapes and all, for a value read from
    // a file and not changed since; null otherwise. It is exactly what the writer would make
    // of text(), so a rewrite copies it as it is.
    bool hasFileText() const { return !m_file.isNull(); }
    QByteArrayView fileText() const;
    // The escaped text at [from, from + length) of the file's bytes, which the value shares: the
    // reader passes only text that the writer would write back byte for byte (plain ASCII,
    // every escape one the writer makes).
    void setFileText(const QByteArray &file, qsizetype from, qsizetype length);

private:
    mutable QString m_text;
    QByteArray m_file;
    quint32 m_from = 0;
    quint32 m_length = 0;
    mutable bool m_undecoded = false;
};

// A value or key name as an index key: equal when the names compare equal ignoring case.
struct TRegNameKey
{
    QString name;
};
bool operator==(const TRegNameKey &a, const TRegNameKey &b) noexcept;
size_t qHash(const TRegNameKey &key, size_t seed = 0) noexcept;

// Values and sub-keys keep their file order and the case of their names; they are found by
// name, ignoring case, through an index (a key may hold many thousands of values). Change them
// through the member functions, which keep the index; a stale index is rebuilt on the next
// lookup.
struct TRegKeyNode
{
    QString name;
    std::vector<TRegValueData> values;
    std::vector<TRegKeyNode> children;
    QHash<TRegNameKey, size_t> valueIndex; // name -> position in values
    QHash<TRegNameKey, size_t> childIndex; // name -> position in children

    TRegKeyNode *child(const QString &childName);
    const TRegKeyNode *child(const QString &childName) const;
    TRegKeyNode &ensureChild(const QString &childName);
    bool removeChild(const QString &childName);

    TRegValueData *value(const QString &valueName);
    const TRegValueData *value(const QString &valueName) const;
    TRegValueData &ensureValue(const QString &valueName);
    bool removeValue(const QString &valueName);

    // The node at the path of key names below this one; null when missing.
    const TRegKeyNode *find(const QStringList &path) const;
    TRegKeyNode *find(const QStringList &path);
    TRegKeyNode &ensure(const QStringList &path);
};

struct TRegParseResult
{
    TRegKeyNode root;
    QStringList errors; // "line 12: ..." for each part that could not be read
};

// rootName is "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"; keys of other roots are errors.
// Only the first errors are listed, followed by how many more there were. Of a file larger
// than kMaxRegistryFileBytes the keys that lie whole within that size are read, and the rest
// is an error.
TRegParseResult ParseRegistryText(const QByteArray &data, const QString &rootName);
// The file's text. With `problem` given, a text the reader would refuse (a line or the whole
// file past the limits above) gives an empty result and the reason in *problem.
QByteArray FormatRegistryText(const TRegKeyNode &root, const QString &rootName,
                              QString *problem = nullptr);
// Why a value cannot be stored: its line in the file would pass kMaxRegistryLineChars (the
// reader refuses such a line); empty when it can.
QString RegistryValueProblem(const TRegValueData &value);
