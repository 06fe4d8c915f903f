#pragma once

#include "platform/registry/RegistryChange.h"
#include "platform/registry/RegistryFormat.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// One registry root kept in one file and shared by every running copy. Reads refresh from the
// file when another process changed it; writes run under an exclusive flock on "<file>.lock":
// refresh, apply to a copy, write a temporary file, rename it over the file. A file that
// cannot be parsed is renamed to "<file>.damaged-<time>", reported, and replaced by what
// could be read.
class QWaitCondition;

class TRegistryHive
{
public:
    // The hive of the root's current file (one object per file for the process's life).
    static TRegistryHive &For(TRegRoot root);

    // Runs fn on the current content under the hive's mutex.
    void Read(const std::function<void(const TRegKeyNode &)> &fn);
    // Runs fn on one value of the current content (null when there is none) under the hive's
    // mutex, and notes what this copy read there. A later write that only puts that back (a
    // copy saving at exit what it read at start) is no change of this copy's where another
    // copy has changed the value since: the other copy's change stands. (A value another copy
    // deleted is written again.)
    void ReadValue(const QStringList &path, const QString &name,
                   const std::function<void(const TRegValueData *)> &fn);
    // Notes what this copy took for one value (its default for a missing one, or what it made
    // of the one it read; null: nothing), as it holds now. A later write of just that is no
    // change of this copy's either: where another copy has stored the value since, that
    // copy's value stands.
    void NoteTaken(const QStringList &path, const QString &name, const TRegValueData *taken);
    // Locked read-modify-write; fn returns false when it changed nothing. Raises
    // ERegistryException (with failMessage) when the file cannot be locked or written. A write
    // that names its spot lands only where the spot still holds what this copy read when the
    // write was made (or, when the spot says what its writer read, that), however long it
    // waits (batched, gathered, for the lock): see TRegChange. Without a spot it merges into
    // what the file then holds. False when the spot no longer holds what its writer read:
    // nothing is written, and the user is told as of a waiting write that met another copy's.
    bool Write(const std::function<bool(TRegKeyNode &)> &fn, const QString &failMessage,
               std::optional<TRegSpot> spot = std::nullopt);
    bool Writable() const;

    // Batches: while the thread that began one holds it, its writes change the content at once
    // and reach the file together at the outermost EndBatch (which raises like Write). Other
    // threads write directly meanwhile. Once the main thread's writes are gathered (below), a
    // batch of that thread joins them instead, and nothing raises.
    void BeginBatch();
    void EndBatch(const QString &failMessage);

    const QString &FileName() const { return m_fileName; }

    // From now on the main thread's writes (batches included) are gathered:
    // they show at once to this process and reach the file together once the thread's event
    // loop has run out of work (one rewrite per user action), through a writer thread that
    // waits for the file's lock, so that a lock held by another copy never stops the window.
    // Main thread, with a QCoreApplication.
    static void GatherMainThreadWrites();
    // A gathered write that fails (the lock held by another process, a full disk) stays
    // pending, shown to this process, and is tried again until it is written: at once after a
    // lock that was not free, after a pause that grows while a write keeps failing, and at
    // once when a later change comes; a change that can never be written (past the file's
    // limits) is dropped. Each failure is told with its reason when it puts a change not told
    // yet at stake.
    // Writes what every hive gathered and waits for it (at exit): every pending change gets a
    // try of its own that begins now, all of them in one rewrite. False when a gathered write
    // since the last call was lost; *reasons then says why.
    static bool FlushGatheredWrites(QStringList *reasons = nullptr);
    ~TRegistryHive();

private:
    struct Identity
    {
        bool exists = false;
        quint64 dev = 0, ino = 0;
        qint64 size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        quint64 generation = 0; // write counter kept in the lock file
        bool operator==(const Identity &) const = default;
    };

    TRegistryHive(TRegRoot root, QString fileName);
    Identity currentIdentity() const;
    void refresh();        // caller holds m_mutex
    void load(int lockFd); // caller holds m_mutex; lockFd >= 0 when the flock is held
    // Replays changes onto the content just read; those another copy overtook are dropped and
    // told.
    void replay(std::vector<TRegChange> &changes, std::vector<QStringList> &conflictedKeys);
    void loadFile(int lockFd);
    // Locked read-modify-write of one change, or with change null of the batch in m_pending
    // (already in the content). Lets go of the mutex while it waits for the file's lock. False
    // when the change conflicted with another copy's (told).
    bool writeLocked(QMutexLocker<QMutex> &locker, const TRegChange *change,
                     const QString &failMessage);
    // *same (when given) is set, and nothing written, when the text is what the file holds;
    // *lasting when the tree cannot be written at all (past the file's limits).
    bool writeFile(const TRegKeyNode &tree, QString *error, bool *same = nullptr,
                   bool *lasting = nullptr);
    QString moveAside() const; // the damaged file's new name; empty when it could not move
    int openLockFile() const;
    bool lockExclusive(int fd) const;
    quint64 readGeneration(int fd) const;
    bool gathering() const;
    void handOver(); // caller holds m_mutex: gathered writes go to the writer thread
    bool flush(QStringList *reasons);
    void writerRun();
    // One locked rewrite of the content by the writer thread; caller holds m_mutex through
    // locker. False with *error (and *lasting) when it was not stored.
    bool writeGathered(QMutexLocker<QMutex> &locker, QString *error, bool *lasting);
    QString lockFailure() const;
    // Caller holds m_mutex: what is in flight was not stored and is dropped; the next read
    // shows the file's content again (with what was gathered since). `told` (when not empty)
    // tells the user.
    void loseInFlight(const QString &error, const QString &told);
    // Caller holds m_mutex: a change was gathered that no failure has been told for yet.
    void gatheredUntold();
    static QString keptMessage(const QString &error);
    static void forEachHive(const std::function<void(TRegistryHive &)> &fn);
    // Caller holds m_mutex; the view is fresh. The change would only put back what this copy
    // last read, took or wrote of its value, which another copy has changed since.
    bool putsBack(TRegChange &change) const;
    // Caller holds m_mutex: the change was made; its value is what this copy knows there now.
    void noteMade(const TRegChange &change);

    TRegRoot m_root;
    QString m_rootName;
    QString m_fileName;
    QString m_lockName;
    QMutex m_mutex;
    TRegKeyNode m_tree;
    Identity m_identity;
    QByteArray m_content; // the file's bytes as last read or written; null when not known
    bool m_loaded = false;
    mutable int m_generationFd = -1; // the lock file, read for the write counter
    QString m_unreadable; // why the file could not be read (no memory): nothing is written
    Identity m_reportedDamage; // a damaged file that could not be moved aside, reported once
    int m_batchDepth = 0;
    Qt::HANDLE m_batchThread = nullptr;
    struct TKnownValue
    {
        QStringList path;   // the value's key
        size_t fingerprint; // what this copy last read or wrote there
        size_t taken;       // what this copy took it for (its default, when it read none)
    };
    QHash<size_t, TKnownValue> m_known; // by value place
    std::vector<TRegChange> m_pending;  // batched, not yet in the file
    std::vector<TRegChange> m_gathered; // the main thread's, not handed over
    std::vector<TRegChange> m_inFlight; // with the writer thread
    std::atomic<bool> m_anyGathered{false};
    bool m_writerActive = false;
    bool m_gatheredFailed = false; // a gathered write was lost since the last flush
    QStringList m_lostReasons;     // why, since the last flush
    bool m_untold = false;         // writes gathered that no failure has been told for
    QString m_toldFailure;         // the failure last told of the pending writes
    bool m_lastingTold = false;    // a write past the file's limits told, none written since
    bool m_flushing = false;       // the exit's last try: a failure loses the writes
    std::thread m_writer;
    std::unique_ptr<QWaitCondition> m_writerIdle;
    std::unique_ptr<QWaitCondition> m_writerWake; // a pause between tries ends early
    std::unique_ptr<QWaitCondition> m_batchEnded;
};

// Adds a registry warning (also sent to qWarning), once per process for each text.
void AddRegistryWarning(const QString &text);
// A write that failed: told each time it is reported (another change is at stake), unless the
// same text still waits to be shown.
void AddRegistryFailure(const QString &text);
