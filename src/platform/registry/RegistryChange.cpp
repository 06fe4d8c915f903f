/*
 * Decides whether a change made earlier in memory may still land on registry content that another
 * running copy may have altered. A change with a spot keeps two snapshots, the spot before and
 * after the change, taken by the constructor, Make or Note. Check compares the current content
 * with both, and Replay applies the stored function only when Check allows it. One of the snapshot
 * steps must therefore come before Check, Replay or ConflictText. Changes without a spot skip the
 * comparison and always apply.
 */
#include "RegistryChange.h"

#include <algorithm>

namespace {

bool sameValue(const TRegValueData &a, const TRegValueData &b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case rdString:
        return a.text() == b.text();
    case rdInteger:
        return a.dword == b.dword;
    default:
        return a.raw == b.raw;
    }
}

// Order and letter case count here, unlike in lookups: a value deleted and added again moves to
// the end of its key, so the key then compares as different.
bool sameKey(const TRegKeyNode &a, const TRegKeyNode &b)
{
    if (a.name != b.name || a.values.size() != b.values.size() ||
        a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i].name != b.values[i].name || !sameValue(a.values[i], b.values[i]))
            return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!sameKey(a.children[i], b.children[i]))
            return false;
    return true;
}

// Compares whole components, and a key counts as under itself: path A\B starts with "a" and with
// "a\b", but path AB does not start with "A".
bool startsWith(const QStringList &path, const QStringList &key)
{
    if (key.size() > path.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (path.at(i).compare(key.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

TRegChange::TRegChange(TApply apply, std::optional<TRegSpot> spot)
    : m_apply(std::move(apply)), m_spot(std::move(spot))
{
    if (!ReadGiven())
        return;
    // What the writer read stands for what the spot held before, however long ago it read.
    if (const std::optional<TRegValueData> &read = *m_spot->read) {
        // A value that was read implies its key existed. When the writer read no value this stays
        // false, so a missing key is not taken later for one deleted meanwhile.
        m_before.keyExists = true;
        m_before.value = *read;
    }
    noteAfter();
}

TRegChange::TState TRegChange::stateIn(const TRegKeyNode &content) const
{
    TState state;
    const TRegKeyNode *node = content.find(m_spot->path);
    state.keyExists = node != nullptr;
    if (!node)
        return state;
    if (m_spot->value) {
        // Detached from the file's bytes, which a value read from it shares: a pending
        // change never keeps an old file's buffer alive.
        if (const TRegValueData *value = node->value(*m_spot->value))
            state.value = TRegValueData(value->name, value->type,
                                        value->type == rdString ? value->text() : QString(),
                                        value->dword, value->raw);
    } else {
        // A deep copy of the key with its sub-keys, so later edits to the content cannot alter the
        // snapshot.
        state.key = std::make_shared<const TRegKeyNode>(*node);
    }
    return state;
}

// Leaves keyExists out: a missing value in an existing key equals a missing key. Check tests for a
// vanished key separately.
bool TRegChange::sameState(const TState &a, const TState &b)
{
    if (a.value.has_value() != b.value.has_value() || bool(a.key) != bool(b.key))
        return false;
    if (a.value && !sameValue(*a.value, *b.value))
        return false;
    return !a.key || sameKey(*a.key, *b.key);
}

bool TRegChange::Make(TRegKeyNode &view)
{
    // Must run before m_apply, which overwrites what the spot held. A state given by the writer is
    // kept instead.
    if (m_spot && !ReadGiven())
        m_before = stateIn(view);
    const bool changed = m_apply(view);
    if (m_spot && changed)
        m_after = stateIn(view);
    return changed;
}

bool TRegChange::Note(const TRegKeyNode &view)
{
    if (!m_spot)
        return true;
    if (ReadGiven()) {
        std::vector<QStringList> none;
        return Check(view, none) == Applied;
    }
    m_before = stateIn(view);
    return noteAfter();
}

bool TRegChange::noteAfter()
{
    // The change made on a copy of the spot alone, not of the whole content.
    TRegKeyNode spot{QString(), {}, {}, {}, {}};
    if (m_spot->value) {
        // The key is built only if it existed, so m_apply meets a missing key as missing, just as
        // it would in the real content.
        if (m_before.keyExists) {
            TRegKeyNode &key = spot.ensure(m_spot->path);
            if (m_before.value)
                key.ensureValue(*m_spot->value) = *m_before.value;
        }
    } else if (m_before.key) {
        // A whole-key spot needs a non-empty path, since its last component is removed to reach
        // the parent.
        QStringList parent = m_spot->path;
        parent.removeLast();
        spot.ensure(parent).ensureChild(m_before.key->name) = *m_before.key;
    }
    if (!m_apply(spot))
        return false;
    m_after = stateIn(spot);
    return true;
}

// With "1" before and "2" after, content holding "2" is Moot, "1" is Applied and "3" is
// Conflicted.
TRegChange::TOutcome TRegChange::Check(const TRegKeyNode &content,
                                       std::vector<QStringList> &conflictedKeys) const
{
    if (!m_spot)
        return Applied;
    if (std::any_of(conflictedKeys.begin(), conflictedKeys.end(),
                    [&](const QStringList &key) { return startsWith(m_spot->path, key); }))
        return Conflicted;
    const TState now = stateIn(content);
    // A value deleted along with its key is as deleted as this copy made it.
    if (sameState(now, m_after))
        return Moot;
    // A value set into a key that another copy has deleted since would bring the key back.
    const bool keyGone = m_before.keyExists && !now.keyExists;
    if (keyGone || !sameState(now, m_before)) {
        // Only whole-key conflicts are passed on to later changes at or below that key; a
        // conflicting value affects just itself.
        if (!m_spot->value)
            conflictedKeys.push_back(m_spot->path);
        return Conflicted;
    }
    return Applied;
}

TRegChange::TOutcome TRegChange::Replay(TRegKeyNode &content,
                                        std::vector<QStringList> &conflictedKeys) const
{
    const TOutcome outcome = Check(content, conflictedKeys);
    if (outcome == Applied)
        m_apply(content);
    return outcome;
}

QString TRegChange::ConflictText(const QString &rootName) const
{
    QStringList parts{rootName};
    parts += m_spot->path;
    const QString key = parts.join(u'\\');
    // Both arguments go into one arg call, so a value name that itself contains "%2" is not
    // expanded again.
    const QString what =
        m_spot->value
            ? QStringLiteral("\"%1\" under \"%2\"")
                  .arg(m_spot->value->isEmpty() ? QStringLiteral("(Default)") : *m_spot->value, key)
            : QStringLiteral("\"%1\"").arg(key);
    const bool deletion = m_spot->value ? !m_after.value : !m_after.key;
    return QStringLiteral("Your %1 of the setting %2 was not written: another running copy "
                          "changed or deleted it after this copy had read it, and that change "
                          "was kept.")
        .arg(deletion ? QStringLiteral("deletion") : QStringLiteral("change"), what);
}

size_t TRegChange::PlaceKey(const QStringList &path, const QString &name)
{
    size_t key = qHash(name.toCaseFolded());
    for (const QString &part : path)
        key = qHashMulti(key, part.toCaseFolded());
    return key;
}

// The leading 1, 2 or 3 seeds the hash by type, so the text "5" and the number 5 are hashed
// differently. The value's name is not included.
size_t TRegChange::Fingerprint(const TRegValueData *value)
{
    if (!value)
        return 0;
    switch (value->type) {
    case rdString:
        return qHashMulti(1, value->text());
    case rdInteger:
        return qHashMulti(2, value->dword);
    default:
        return qHashMulti(3, int(value->type), value->raw);
    }
}

// A whole-key state holds no value and gives 0, the same as a missing value, so the number tells
// something only where ValuePlace returns a place.
size_t TRegChange::fingerprint(const TState &state)
{
    return Fingerprint(state.value ? &*state.value : nullptr);
}

std::optional<size_t> TRegChange::ValuePlace() const
{
    if (!m_spot || !m_spot->value)
        return std::nullopt;
    return PlaceKey(m_spot->path, *m_spot->value);
}
