/*
 * Acts as a cursor over a tree of keys kept by TRegistryHive: m_path is the open key, moved by
 * OpenKey and OpenKeyReadOnly, and the value methods work on it. Reads pass a lambda to the hive
 * and copy out what they need. Changes pass one to Write, which edits the tree and returns false
 * when there is nothing to store. Creating and deleting turn the hive's ERegistryException into
 * false, while writing a value lets it reach the caller.
 */
#include "Registry.h"

#include "platform/registry/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString getFailed(const QString &name)
{
    return QStringLiteral("Failed to get data for '%1'").arg(name);
}

QString setFailed(const QString &name)
{
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}

// Only keys the file can give back: each key is one line of it, within its limits.
bool validPath(const QStringList &path)
{
    // The depth counts from the root, since resolve has already put the open key in front of a
    // relative one.
    if (path.size() > kMaxRegistryKeyDepth)
        return false;
    for (const QString &part : path)
        if (!RegistryKeyNameProblem(part).isEmpty())
            return false;
    return true;
}

bool createPath(TRegistryHive &hive, const QStringList &path, const QString &key)
{
    try {
        hive.Write(
            [path](TRegKeyNode &root) {
                // The key may have appeared since the caller looked. Finding it here means no
                // change, and createPath still reports success.
                if (root.find(path))
                    return false;
                root.ensure(path);
                return true;
            },
            QStringLiteral("Failed to create key %1").arg(key));
    } catch (const ERegistryException &) {
        return false;
    }
    return true;
}

} // namespace

TRegistry::TRegistry(TRegRoot root) : m_root(root) {}

QString TRegistry::RootName(TRegRoot root)
{
    return root == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

QString TRegistry::HiveFileName(TRegRoot root)
{
    // The variable moves both roots into one folder: with /tmp/r they become /tmp/r/machine.reg
    // and /tmp/r/user.reg.
    const QString dir = qEnvironmentVariable("TAVRIMOOR_REGISTRY");
    if (!dir.isEmpty())
        return QDir(dir).absoluteFilePath(root == HKEY_LOCAL_MACHINE ? QStringLiteral("machine.reg")
                                                                     : QStringLiteral("user.reg"));
    if (root == HKEY_LOCAL_MACHINE)
        return QStringLiteral("/etc/tavrimoor/machine.reg");
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = config + QStringLiteral("/tavrimoor");
    // Asking for the user's file name also creates its folder. The permissions are narrowed only
    // when this call made the folder; an existing one keeps its own.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    return folder + QStringLiteral("/user.reg");
}

void TRegistry::SetRootKey(TRegRoot root)
{
    // The open path belongs to the old root, so it is dropped before the switch; otherwise later
    // calls would apply it to the other hive.
    CloseKey();
    m_root = root;
}

QStringList TRegistry::resolve(const QString &key) const
{
    // A leading backslash starts at the root, anything else at the open key. With A\B open, "C\D"
    // gives A, B, C, D and "\C" gives just C. Empty parts vanish, so doubled or trailing
    // backslashes do no harm and an empty key means the open key itself.
    QStringList parts = key.startsWith(u'\\') ? QStringList() : m_path;
    parts += key.split(u'\\', Qt::SkipEmptyParts);
    return parts;
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QStringList path = resolve(key);
    if (!validPath(path))
        return false;
    TRegistryHive &hive = TRegistryHive::For(m_root);
    bool exists = false;
    hive.Read([&](const TRegKeyNode &root) { exists = root.find(path) != nullptr; });
    if (!exists) {
        // In a hive that cannot be written a missing key fails even with canCreate, while an
        // existing one still opens, marked read-only below.
        if (!canCreate || !hive.Writable())
            return false;
        if (!createPath(hive, path, key))
            return false;
    }
    // The position changes only after everything has succeeded, so a failed call leaves the
    // previous key open.
    m_path = path;
    m_open = true;
    m_readOnly = !hive.Writable();
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    const QStringList path = resolve(key);
    bool exists = false;
    TRegistryHive::For(m_root).Read(
        [&](const TRegKeyNode &root) { exists = root.find(path) != nullptr; });
    if (!exists)
        return false;
    m_path = path;
    m_open = true;
    // Set even when the hive is writable, so that the methods changing values refuse to work
    // through this key.
    m_readOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    m_path.clear();
    m_open = false;
    m_readOnly = false;
}

QString TRegistry::CurrentPath() const
{
    return m_path.join(u'\\');
}

bool TRegistry::KeyExists(const QString &key) const
{
    const QStringList path = resolve(key);
    bool exists = false;
    TRegistryHive::For(m_root).Read(
        [&](const TRegKeyNode &root) { exists = root.find(path) != nullptr; });
    return exists;
}

bool TRegistry::CreateKey(const QString &key)
{
    const QStringList path = resolve(key);
    TRegistryHive &hive = TRegistryHive::For(m_root);
    if (!validPath(path) || !hive.Writable())
        return false;
    // An existing key counts as created, because createPath returns true for it.
    return createPath(hive, path, key);
}

bool TRegistry::DeleteKey(const QString &key)
{
    QStringList path = resolve(key);
    // An empty path is the root itself, which has no parent to be removed from.
    if (path.isEmpty())
        return false;
    TRegistryHive &hive = TRegistryHive::For(m_root);
    if (!hive.Writable())
        return false;
    if (!KeyExists(key))
        return false;
    const QString last = path.takeLast();
    try {
        hive.Write(
            [path, last](TRegKeyNode &root) {
                TRegKeyNode *parent = root.find(path);
                // The key may have gone since KeyExists saw it. The lambda then reports no change,
                // and DeleteKey still returns true because the key is absent as asked.
                return parent && parent->removeChild(last);
            },
            QStringLiteral("Failed to delete key %1").arg(key),
            TRegSpot{path + QStringList{last}, {}});
    } catch (const ERegistryException &) {
        return false;
    }
    return true;
}

bool TRegistry::HasSubKeys() const
{
    bool has = false;
    TRegistryHive::For(m_root).Read([&](const TRegKeyNode &root) {
        // The open key can be deleted while this object still points to it; find then gives null
        // and the answer is "no subkeys".
        const TRegKeyNode *node = root.find(m_path);
        has = node && !node->children.empty();
    });
    return has;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    TRegistryHive::For(m_root).Read([&](const TRegKeyNode &root) {
        // The names are copied out, so the list stays valid after Read returns. A key that no
        // longer exists gives an empty list.
        if (const TRegKeyNode *node = root.find(m_path))
            for (const TRegKeyNode &child : node->children)
                names << child.name;
    });
    return names;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    TRegistryHive::For(m_root).Read([&](const TRegKeyNode &root) {
        if (const TRegKeyNode *node = root.find(m_path))
            for (const TRegValueData &value : node->values)
                names << value.name;
    });
    return names;
}

bool TRegistry::ValueExists(const QString &name) const
{
    // rdUnknown is what GetDataType returns when the key or the value is missing, so it serves as
    // the mark of absence.
    return GetDataType(name) != rdUnknown;
}

TRegDataType TRegistry::GetDataType(const QString &name) const
{
    TRegDataType type = rdUnknown;
    TRegistryHive::For(m_root).Read([&](const TRegKeyNode &root) {
        if (const TRegKeyNode *node = root.find(m_path))
            if (const TRegValueData *value = node->value(name))
                type = value->type;
    });
    return type;
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (m_readOnly || !ValueExists(name))
        return false;
    try {
        TRegistryHive::For(m_root).Write(
            [path = m_path, name](TRegKeyNode &root) {
                TRegKeyNode *node = root.find(path);
                // As in DeleteKey, a value that disappeared after the check above is no change and
                // no failure.
                return node && node->removeValue(name);
            },
            QStringLiteral("Failed to delete value '%1'").arg(name), TRegSpot{m_path, name});
    } catch (const ERegistryException &) {
        return false;
    }
    return true;
}

QString TRegistry::ReadString(const QString &name) const
{
    QString text;
    // The result is ignored on purpose of the signature: a missing value and one of another type
    // both give an empty string, the latter with a warning. Callers that must tell "missing" from
    // "empty" use ReadText.
    ReadText(name, text);
    return text;
}

int TRegistry::ReadInteger(const QString &name) const
{
    int number = 0;
    TRegDataType type = rdUnknown;
    TRegistryHive::For(m_root).ReadValue(m_path, name, [&](const TRegValueData *value) {
        // A null value means absent; type then stays rdUnknown, which leads to the exception
        // below.
        if (value) {
            type = value->type;
            // The number is stored unsigned and converted back: -1 is kept as 4294967295 and read
            // as -1.
            number = int(value->dword);
        }
    });
    if (type == rdUnknown)
        throw ERegistryException(getFailed(name));
    // A value of another type is milder than a missing one: it gives a warning and 0, not an
    // exception.
    if (type != rdInteger) {
        reportWrongType(name, QStringLiteral("a number (DWORD)"));
        return 0;
    }
    return number;
}

bool TRegistry::ReadText(const QString &name, QString &text) const
{
    // The two flags carry the outcome out of the callback, so the warning is added after the hive
    // call has returned. text is assigned only when a text was found, which lets a caller preset
    // its default.
    bool found = false;
    bool wrongType = false;
    TRegistryHive::For(m_root).ReadValue(m_path, name, [&](const TRegValueData *value) {
        if (!value)
            return;
        if (value->type == rdString) {
            text = value->text();
            found = true;
        } else {
            wrongType = true;
        }
    });
    if (wrongType)
        reportWrongType(name, QStringLiteral("a text"));
    return found;
}

void TRegistry::NoteTakenText(const QString &key, const QString &name, const QString &text) const
{
    const TRegValueData taken{name, rdString, text, 0, {}};
    // Here the key is resolved against the open one, unlike in the other value methods, which work
    // on m_path directly.
    TRegistryHive::For(m_root).NoteTaken(resolve(key), name, &taken);
}

void TRegistry::reportWrongType(const QString &name, const QString &expected) const
{
    // The arguments go in with a single arg call, which replaces all places in one pass; a setting
    // whose name contains "%2" is therefore not expanded again. expected brings its own article,
    // as in "a text".
    AddRegistryWarning(QStringLiteral("The setting \"%1\" under \"%2\\%3\" is not %4 value; it "
                                      "was ignored and its default used.")
                           .arg(name, RootName(m_root), CurrentPath(), expected));
}

QList<QPair<QString, QString>> TRegistry::ReadTextValues() const
{
    QList<QPair<QString, QString>> values;
    // Names of other types are collected during the read and reported after it; such values are
    // left out of the result.
    QStringList wrongTypes;
    TRegistryHive::For(m_root).Read([&](const TRegKeyNode &root) {
        if (const TRegKeyNode *node = root.find(m_path)) {
            values.reserve(qsizetype(node->values.size()));
            for (const TRegValueData &value : node->values)
                if (value.type == rdString)
                    values.append({value.name, value.text()});
                else
                    wrongTypes << value.name;
        }
    });
    for (const QString &name : std::as_const(wrongTypes))
        reportWrongType(name, QStringLiteral("a text"));
    return values;
}

void TRegistry::refuseUnstorable(const QString &name, const QString &value) const
{
    // Callers run this check before Write, so a refused text leaves the tree untouched. The user
    // gets the reason as a warning, the calling code gets the exception.
    if (const QString problem = RegistryValueProblem(TRegValueData{name, rdString, value, 0, {}});
        !problem.isEmpty()) {
        AddRegistryWarning(QStringLiteral("A setting under \"%1\\%2\" was not stored: %3.")
                               .arg(RootName(m_root), CurrentPath(), problem));
        throw ERegistryException(setFailed(name));
    }
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    if (m_readOnly)
        throw ERegistryException(setFailed(name));
    refuseUnstorable(name, value);
    TRegistryHive::For(m_root).Write(
        [path = m_path, name, value](TRegKeyNode &root) {
            TRegKeyNode &node = root.ensure(path);
            // Writing the text already there reports no change. The type is compared too, so a
            // number is still replaced by a text.
            if (const TRegValueData *old = node.value(name);
                old && old->type == rdString && old->text() == value)
                return false;
            TRegValueData &data = node.ensureValue(name);
            // The whole record is replaced and only its name carried over, so a former DWORD
            // leaves no number behind.
            data = TRegValueData{data.name, rdString, value, 0, {}};
            return true;
        },
        setFailed(name), TRegSpot{m_path, name});
}

// read is what the caller saw earlier and value what it wants now; an empty optional means "no
// such value" in both, so an empty value deletes. The result is whatever the hive's Write returns.
bool TRegistry::ReplaceString(const QString &name, const std::optional<QString> &read,
                              const std::optional<QString> &value)
{
    if (m_readOnly)
        throw ERegistryException(setFailed(name));
    if (value)
        refuseUnstorable(name, *value);
    TRegSpot spot{m_path, name, std::nullopt};
    // Turns the earlier text into a full record of the kind the hive stores, or into an empty
    // optional when the caller had found nothing.
    spot.read = read ? std::optional<TRegValueData>(TRegValueData{name, rdString, *read, 0, {}})
                     : std::optional<TRegValueData>();
    return TRegistryHive::For(m_root).Write(
        [path = m_path, name, value](TRegKeyNode &root) {
            // Deleting looks the key up with find, because ensure would create a missing key just
            // to remove nothing from it.
            if (!value) {
                TRegKeyNode *node = root.find(path);
                return node && node->removeValue(name);
            }
            TRegKeyNode &node = root.ensure(path);
            if (const TRegValueData *old = node.value(name);
                old && old->type == rdString && old->text() == *value)
                return false;
            TRegValueData &data = node.ensureValue(name);
            data = TRegValueData{data.name, rdString, *value, 0, {}};
            return true;
        },
        setFailed(name), std::move(spot));
}

void TRegistry::UpdateString(const QString &name,
                             const std::function<QString(const QString &)> &change)
{
    if (m_readOnly)
        throw ERegistryException(setFailed(name));
    TRegistryHive::For(m_root).Write(
        [path = m_path, name, change](TRegKeyNode &root) {
            TRegKeyNode &node = root.ensure(path);
            const TRegValueData *old = node.value(name);
            // change gets the text found in the tree being written, not one read earlier by the
            // caller. A missing value and one of another type are both passed as an empty string.
            const QString before = old && old->type == rdString ? old->text() : QString();
            const QString after = change(before);
            // Equal text counts as unchanged only if a text was there: when the value is missing
            // and change returns an empty string, that empty text is still stored.
            if (old && old->type == rdString && after == before)
                return false;
            // A value past what the file can read back is left as it was.
            if (!RegistryValueProblem(TRegValueData{name, rdString, after, 0, {}}).isEmpty())
                return false;
            TRegValueData &data = node.ensureValue(name);
            data = TRegValueData{data.name, rdString, after, 0, {}};
            return true;
        },
        setFailed(name));
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    if (m_readOnly)
        throw ERegistryException(setFailed(name));
    TRegistryHive::For(m_root).Write(
        [path = m_path, name, value](TRegKeyNode &root) {
            TRegKeyNode &node = root.ensure(path);
            // Both sides are compared as unsigned, the form in which the number is stored, so
            // writing -1 over a stored 4294967295 is no change.
            if (const TRegValueData *old = node.value(name);
                old && old->type == rdInteger && old->dword == quint32(value))
                return false;
            TRegValueData &data = node.ensureValue(name);
            data = TRegValueData{data.name, rdInteger, {}, quint32(value), {}};
            return true;
        },
        setFailed(name), TRegSpot{m_path, name});
}
