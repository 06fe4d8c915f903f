#pragma once

#include "platform/registry/RegistryFormat.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where a change writes: one value of a key, or (without a value name) the whole key.
struct TRegSpot
{
    QStringList path;
    std::optional<QString> value;
    // For a value: what the writer read there when it took what it changes (null: no value).
    // Given, the change lands only where the value still holds that, when it is made as when
    // it reaches the file; otherwise what the spot held when the change was made counts.
    std::optional<std::optional<TRegValueData>> read = std::nullopt;
};

// A change made in memory that reaches the file later (gathered, batched, waiting for the
// lock). A change with a spot is a plain "set" or "delete": it remembers what the spot held
// when this copy made it and what it made of it, and is replayed onto the file's content only
// where the spot still holds the former; another copy's later change or deletion stands. A
// change without a spot merges into whatever the file holds (lists several copies update).
class TRegChange
{
public:
    using TApply = std::function<bool(TRegKeyNode &)>;

    TRegChange(TApply apply, std::optional<TRegSpot> spot);

    // Applies the change to the view this copy shows; false when it changed nothing. A change
    // with a spot notes what the spot held before (unless its writer said what it read) and
    // after.
    bool Make(TRegKeyNode &view);
    // Notes what the change would make of the view's spot, leaving the view as it is (for a
    // write that goes to the file at once, once it has the lock); false when it would change
    // nothing there. A change without a spot is always to be tried.
    bool Note(const TRegKeyNode &view);

    enum TOutcome
    {
        Applied,   // applied as made
        Moot,      // the content already holds what it would make
        Conflicted // another copy changed the spot since: not applied
    };
    // What replaying the change onto the content would come to, leaving it as it is: the one
    // test of every path a change takes (made at once, waiting for the lock, replayed after a
    // re-read). A change at or under a key whose change conflicted in the same replay (listed
    // in conflictedKeys) conflicts too: the rest of an erase-and-rewrite never lands on what
    // another copy made of the key.
    TOutcome Check(const TRegKeyNode &content, std::vector<QStringList> &conflictedKeys) const;
    // Replays the change onto content read from the file, where Check allows it.
    TOutcome Replay(TRegKeyNode &content, std::vector<QStringList> &conflictedKeys) const;
    // Whether the writer said what it read of the spot's value (TRegSpot::read).
    bool ReadGiven() const { return m_spot && m_spot->value && m_spot->read.has_value(); }

    // Whether the change merges into whatever the content holds (no spot).
    bool Merges() const { return !m_spot; }
    // Whether the change sets or deletes a whole key.
    bool WholeKey() const { return m_spot && !m_spot->value; }
    const std::optional<TRegSpot> &Spot() const { return m_spot; }
    // Applies the change as it is; false when it changed nothing.
    bool Apply(TRegKeyNode &content) const { return m_apply(content); }

    // What the user is told of a conflicted change.
    QString ConflictText(const QString &rootName) const;

    // A number for one value's place (path and name, compared without case) and one for what
    // it holds (null: nothing), as a copy notes what it read.
    static size_t PlaceKey(const QStringList &path, const QString &name);
    static size_t Fingerprint(const TRegValueData *value);
    // For a value change after Make or Note: its place's key, what the place held before and
    // what the change makes of it; no place for other changes.
    std::optional<size_t> ValuePlace() const;
    size_t BeforeFingerprint() const { return fingerprint(m_before); }
    size_t AfterFingerprint() const { return fingerprint(m_after); }

private:
    struct TState
    {
        bool keyExists = false;
        std::optional<TRegValueData> value;     // a value spot
        std::shared_ptr<const TRegKeyNode> key; // a key spot: the key as it was, when it existed
    };
    TState stateIn(const TRegKeyNode &content) const;
    // What the change makes of the spot as m_before holds it (into m_after); false when it
    // would change nothing.
    bool noteAfter();
    static size_t fingerprint(const TState &state);
    static bool sameState(const TState &a, const TState &b);

    TApply m_apply;
    std::optional<TRegSpot> m_spot;
    TState m_before;
    TState m_after;
};
