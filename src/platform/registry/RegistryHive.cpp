#include "RegistryHive.h"

#include "platform/files/FileNames.h"
#include "platform/files/ReplacingFile.h"
#include "platform/mutex/FileLockTurn.h"
#include "platform/mutex/NamedMutex.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLockWaitMs = 10000;

QByteArray local(const QString &path)
{
    return FileNames::NativeName(path);
}

class FlockGuard
{
public:
    explicit FlockGuard(int fd) : m_fd(fd) {}
    ~FlockGuard()
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_UN);
    }
    FlockGuard(const FlockGuard &) = delete;
    FlockGuard &operator=(const FlockGuard &) = delete;

private:
    int m_fd;
};

class FdGuard
{
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;

private:
    int m_fd;
};

// Reads up to one byte past what a registry file may hold: enough to tell that it is too large.
// The buffer is sized once from the file's size (growing it in steps would copy a large file
// many times over).
bool readAll(int fd, QByteArray &out)
{
    out.clear();
    struct stat st;
    const qsizetype expected = ::fstat(fd, &st) == 0 && st.st_size > 0
                                   ? std::min<qsizetype>(st.st_size, kMaxRegistryFileBytes + 1)
                                   : 0;
    qsizetype filled = 0;
    out.resize(expected + 1); // one more: a file that grew meanwhile is read on
    while (filled <= kMaxRegistryFileBytes) {
        if (filled == out.size())
            out.resize(std::min<qsizetype>(out.size() * 2 + 65536, kMaxRegistryFileBytes + 1));
        const ssize_t n = ::read(fd, out.data() + filled, size_t(out.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.truncate(filled);
            return false;
        }
        if (n == 0)
            break;
        filled += n;
    }
    out.truncate(filled);
    if (filled == 0)
        out = QByteArray();
    return true;
}

// A reason as a sentence of its own, so that another can follow it.
QString sentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(u'.') || trimmed.endsWith(u'!') ||
        trimmed.endsWith(u'?'))
        return trimmed;
    return trimmed + u'.';
}

// Whether the tree, written, is a file the reader takes back whole.
bool fitsTheFile(const TRegKeyNode &tree, const QString &rootName, QString *problem)
{
    FormatRegistryText(tree, rootName, problem);
    return problem->isEmpty();
}

} // namespace

namespace {
QMutex g_hiveTableMutex;
std::map<QString, std::unique_ptr<TRegistryHive>> g_hiveTable;
std::atomic<bool> g_gatherHiveWrites{false};
} // namespace

TRegistryHive &TRegistryHive::For(TRegRoot root)
{
    const QString fileName = TRegistry::HiveFileName(root);
    QMutexLocker locker(&g_hiveTableMutex);
    auto &entry = g_hiveTable[fileName];
    if (!entry)
        entry.reset(new TRegistryHive(root, fileName));
    return *entry;
}

void TRegistryHive::forEachHive(const std::function<void(TRegistryHive &)> &fn)
{
    std::vector<TRegistryHive *> hives;
    {
        QMutexLocker locker(&g_hiveTableMutex);
        for (auto &[name, hive] : g_hiveTable)
            hives.push_back(hive.get());
    }
    for (TRegistryHive *hive : hives)
        fn(*hive);
}

void TRegistryHive::GatherMainThreadWrites()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_gatherHiveWrites.exchange(true))
        return;
    // The event loop runs out of work once a user action is handled (also in a dialog's own
    // loop): what the action stored goes to the file then, in one rewrite.
    QObject::connect(QAbstractEventDispatcher::instance(app->thread()),
                     &QAbstractEventDispatcher::aboutToBlock, app, [] {
                         forEachHive([](TRegistryHive &hive) {
                             if (!hive.m_anyGathered.load())
                                 return;
                             QMutexLocker locker(&hive.m_mutex);
                             hive.handOver();
                         });
                     });
    // Whatever is still gathered when the application object goes.
    qAddPostRoutine([] { FlushGatheredWrites(); });
}

bool TRegistryHive::FlushGatheredWrites(QStringList *reasons)
{
    bool stored = true;
    forEachHive([&](TRegistryHive &hive) { stored &= hive.flush(reasons); });
    return stored;
}

TRegistryHive::~TRegistryHive()
{
    if (m_writer.joinable())
        m_writer.join();
}

bool TRegistryHive::gathering() const
{
    const QCoreApplication *app = QCoreApplication::instance();
    return g_gatherHiveWrites.load() && app && QThread::currentThread() == app->thread();
}

void TRegistryHive::handOver()
{
    if (m_gathered.empty())
        return;
    if (m_writerActive) {
        // A later change may have cleared what keeps the writer pausing: it tries at once.
        m_writerWake->wakeAll();
        return;
    }
    if (m_writer.joinable())
        m_writer.join(); // a writer that has finished
    try {
        m_writer = std::thread([this] { writerRun(); });
    } catch (const std::system_error &e) {
        // No thread to be had (a process or memory limit): the writes stay gathered for the
        // next try (told once: each idle moment tries again), and the exit writes them on its
        // own thread.
        AddRegistryWarning(QStringLiteral("The registry file %1 was not written yet: no thread "
                                          "could be started to write it (%2).")
                               .arg(m_fileName, QString::fromLocal8Bit(e.what())));
        return;
    }
    m_writerActive = true;
}

bool TRegistryHive::flush(QStringList *reasons)
{
    {
        QMutexLocker locker(&m_mutex);
        m_flushing = true;
        handOver();
        m_writerWake->wakeAll();
        while (m_writerActive)
            m_writerIdle->wait(&m_mutex);
        if (!m_gathered.empty()) {
            // The writer thread could not be started: written here.
            m_inFlight = std::move(m_gathered);
            m_gathered.clear();
            m_anyGathered = false;
            QString error;
            bool lasting = false;
            if (writeGathered(locker, &error, &lasting))
                m_inFlight.clear();
            else
                loseInFlight(error, lasting ? error
                                            : sentence(error) +
                                                  QStringLiteral(" The change was not written."));
        }
        m_flushing = false;
    }
    if (m_writer.joinable())
        m_writer.join();
    QMutexLocker locker(&m_mutex);
    if (reasons)
        *reasons << std::exchange(m_lostReasons, {});
    m_lostReasons.clear();
    return !std::exchange(m_gatheredFailed, false);
}

QString TRegistryHive::lockFailure() const
{
    return QStringLiteral("The registry file %1 could not be locked for writing: another process "
                          "held its lock (%2) for more than %3 seconds.")
        .arg(m_fileName, m_lockName)
        .arg(std::max(1, (TNamedMutex::EffectiveTimeout(kLockWaitMs) + 999) / 1000));
}

bool TRegistryHive::writeGathered(QMutexLocker<QMutex> &locker, QString *error, bool *lasting)
{
    for (;;) {
        const int fd = openLockFile();
        FdGuard closer(fd);
        // The wait for another copy's lock, away from the window's thread.
        locker.unlock();
        const bool locked = fd >= 0 && lockExclusive(fd);
        locker.relock();
        if (!locked) {
            *error = lockFailure();
            return false;
        }
        if (m_batchDepth > 0) {
            // A batch is half applied in memory and never goes to the file in part: let go of
            // the file until it ends.
            ::flock(fd, LOCK_UN);
            m_batchEnded->wait(&m_mutex);
            continue;
        }
        FlockGuard guard(fd);
        if (!m_loaded || !m_unreadable.isEmpty() || currentIdentity() != m_identity)
            load(fd); // the gathered writes replayed onto what another copy wrote
        bool same = false;
        if (!writeFile(m_tree, error, &same, lasting))
            return false;
        if (!same) {
            const quint64 generation = readGeneration(fd) + 1;
            if (::pwrite(fd, &generation, sizeof generation, 0) < 0) {
                // Without the counter other copies still notice the change by identity.
            }
            m_identity = currentIdentity();
        }
        return true;
    }
}

QString TRegistryHive::keptMessage(const QString &error)
{
    return sentence(error) +
           QStringLiteral(" The change is kept and written as soon as it can be.");
}

void TRegistryHive::gatheredUntold()
{
    // While the pending writes are known to fail, a new change is told at once with the same
    // reason, wherever the writer's retry stands; otherwise the writer tells it when it fails.
    if (m_writerActive && !m_toldFailure.isEmpty() && !m_flushing)
        AddRegistryFailure(keptMessage(m_toldFailure));
    else
        m_untold = true;
}

void TRegistryHive::loseInFlight(const QString &error, const QString &told)
{
    m_inFlight.clear();
    m_loaded = false;
    m_gatheredFailed = true;
    m_lostReasons << error;
    if (!told.isEmpty())
        AddRegistryFailure(told);
}

void TRegistryHive::writerRun()
{
    // A write that keeps failing (a full disk) is not redone every second for as long as the
    // program runs: the pause doubles up to a minute. A later change, or the exit, ends it.
    constexpr int kFirstPauseMs = 1000;
    constexpr int kLongestPauseMs = 60000;
    int pauseMs = kFirstPauseMs;
    QMutexLocker locker(&m_mutex);
    for (;;) {
        if (m_inFlight.empty()) {
            if (m_gathered.empty())
                break;
            m_anyGathered = false;
            m_inFlight = std::move(m_gathered);
            m_gathered.clear();
        }
        // A try that began before the exit asked is not the exit's: the exit gives what is
        // pending a try of its own.
        const bool lastTry = m_flushing;
        const bool untold = std::exchange(m_untold, false);
        QString error;
        bool lasting = false;
        if (writeGathered(locker, &error, &lasting)) {
            m_inFlight.clear();
            m_toldFailure.clear();
            m_lastingTold = false;
            pauseMs = kFirstPauseMs;
            continue;
        }
        if (lasting || lastTry) {
            // A reason told already is not told again: at the exit, what is lost with it is
            // said in the window's last box; nor the file's limit again until a write has
            // passed (the size it names differs from write to write).
            const bool told =
                ((!untold || lastTry) && error == m_toldFailure) || (lasting && m_lastingTold);
            m_lastingTold |= lasting;
            QString tell;
            if (!told)
                tell = lasting ? error
                               : sentence(error) + QStringLiteral(" The change was not written.");
            loseInFlight(error, tell);
            m_toldFailure.clear();
            continue;
        }
        // Kept: still shown to this process, tried again (at once at the exit), before what
        // was gathered meanwhile. A change gathered during this try is told now too: the next
        // failure may come only after another whole wait for the lock.
        if (std::exchange(m_untold, false) || untold || error != m_toldFailure) {
            m_toldFailure = error;
            AddRegistryFailure(keptMessage(error));
        }
        // After a lock that was not free the next wait for it is the pause, and it ends the
        // moment the lock is let go.
        if (!m_flushing && error != lockFailure() && m_gathered.empty()) {
            m_writerWake->wait(&m_mutex, QDeadlineTimer(pauseMs));
            pauseMs = std::min(pauseMs * 2, kLongestPauseMs);
        }
        m_inFlight.insert(m_inFlight.end(), std::make_move_iterator(m_gathered.begin()),
                          std::make_move_iterator(m_gathered.end()));
        m_gathered.clear();
        m_anyGathered = false;
    }
    m_writerActive = false;
    m_writerIdle->wakeAll();
}

TRegistryHive::TRegistryHive(TRegRoot root, QString fileName)
    : m_root(root), m_rootName(TRegistry::RootName(root)), m_fileName(std::move(fileName)),
      m_lockName(m_fileName + QStringLiteral(".lock")), m_writerIdle(new QWaitCondition),
      m_writerWake(new QWaitCondition), m_batchEnded(new QWaitCondition)
{
    m_tree.name = m_rootName;
}

int TRegistryHive::openLockFile() const
{
    // One descriptor per call: flock belongs to the open file, and the hive's mutex keeps the
    // process's own writers apart.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    int fd = ::open(local(m_lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                    m_root == HKEY_CURRENT_USER ? 0600 : 0644);
    if (fd < 0)
        fd = ::open(local(m_lockName).constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

bool TRegistryHive::lockExclusive(int fd) const
{
    // Tests shorten the wait through the named mutexes' override.
    return LockFileInTurn(fd, QDeadlineTimer(TNamedMutex::EffectiveTimeout(kLockWaitMs)));
}

quint64 TRegistryHive::readGeneration(int fd) const
{
    quint64 value = 0;
    if (fd >= 0 && ::pread(fd, &value, sizeof value, 0) != ssize_t(sizeof value))
        value = 0;
    return value;
}

TRegistryHive::Identity TRegistryHive::currentIdentity() const
{
    Identity id;
    struct stat st;
    if (::stat(local(m_fileName).constData(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtimeSec = st.st_mtim.tv_sec;
        id.mtimeNsec = st.st_mtim.tv_nsec;
        id.ctimeSec = st.st_ctim.tv_sec;
        id.ctimeNsec = st.st_ctim.tv_nsec;
    }
    // The lock file is never replaced: one descriptor for the process's life saves every
    // read an open and a close.
    if (m_generationFd < 0)
        m_generationFd = ::open(local(m_lockName).constData(), O_RDONLY | O_CLOEXEC);
    if (m_generationFd >= 0)
        id.generation = readGeneration(m_generationFd);
    return id;
}

void TRegistryHive::refresh()
{
    if (!m_loaded || currentIdentity() != m_identity)
        load(-1);
}

void TRegistryHive::load(int lockFd)
{
    loadFile(lockFd);
    // Changes not in the file yet stay visible over what it now holds, in the order they
    // were made, except where another copy changed the same setting since.
    std::vector<QStringList> conflictedKeys;
    for (auto *changes : {&m_inFlight, &m_gathered, &m_pending})
        replay(*changes, conflictedKeys);
}

void TRegistryHive::replay(std::vector<TRegChange> &changes,
                           std::vector<QStringList> &conflictedKeys)
{
    QStringList overtaken;
    std::erase_if(changes, [&](const TRegChange &change) {
        switch (change.Replay(m_tree, conflictedKeys)) {
        case TRegChange::Applied:
            return false;
        case TRegChange::Conflicted:
            overtaken << change.ConflictText(m_rootName);
            return true;
        case TRegChange::Moot:
            return true;
        }
        return false;
    });
    for (const QString &text : std::as_const(overtaken))
        AddRegistryFailure(text);
}

void TRegistryHive::loadFile(int lockFd)
{
    const Identity before = currentIdentity();
    const int fd = ::open(local(m_fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            AddRegistryWarning(QStringLiteral("The registry file %1 cannot be read: %2")
                                   .arg(m_fileName, QString::fromLocal8Bit(strerror(errno))));
        m_tree = TRegKeyNode{m_rootName, {}, {}, {}, {}};
        m_content = QByteArray();
        m_identity = before;
        m_loaded = true;
        return;
    }
    QByteArray data;
    TRegParseResult parsed;
    try {
        bool readOk = false;
        {
            FdGuard closer(fd);
            readOk = readAll(fd, data);
        }
        parsed = ParseRegistryText(data, m_rootName);
        if (!readOk)
            parsed.errors << QStringLiteral("read error");
    } catch (const std::bad_alloc &) {
        // Not damage: the file stays as it is, and nothing is written over it until a read
        // succeeds. The program goes on with what an earlier read gave.
        data = QByteArray();
        parsed = TRegParseResult();
        m_unreadable = QStringLiteral("The registry file %1 could not be read: there was not "
                                      "enough memory to read it. It was left as it is, and no "
                                      "setting is stored in it.")
                           .arg(m_fileName);
        AddRegistryWarning(m_unreadable);
        if (!m_loaded)
            m_tree = TRegKeyNode{m_rootName, {}, {}, {}, {}};
        m_content = QByteArray();
        m_identity = before;
        m_loaded = true;
        return;
    }
    m_unreadable.clear();

    if (parsed.errors.isEmpty()) {
        m_content = data.isNull() ? QByteArray("") : data;
        m_tree = std::move(parsed.root);
        m_identity = before;
        m_loaded = true;
        return;
    }

    if (lockFd < 0) {
        // Moving the file aside must not race with another copy's write: take the lock and
        // look again.
        const int ownFd = openLockFile();
        if (ownFd >= 0 && lockExclusive(ownFd)) {
            {
                FlockGuard guard(ownFd);
                loadFile(ownFd);
            }
            ::close(ownFd);
            return;
        }
        if (ownFd >= 0)
            ::close(ownFd);
    } else if (QString problem; !fitsTheFile(parsed.root, m_rootName, &problem)) {
        // What was read cannot be written back (an oversized file's keys, rewritten, would
        // pass the limit again): the file stays as it is, and so does every write.
        m_content = QByteArray();
        if (!(m_reportedDamage == before)) {
            m_reportedDamage = before;
            AddRegistryWarning(
                QStringLiteral("The registry file %1 could not be read completely (%2); it was "
                               "left as it is, and no setting can be stored in it: %3.")
                    .arg(m_fileName, parsed.errors.join(QStringLiteral("; ")), problem));
        }
        m_tree = std::move(parsed.root);
        m_identity = before;
        m_loaded = true;
        return;
    } else if (currentIdentity() == before) {
        const QString aside = moveAside();
        if (!aside.isEmpty()) {
            // What could be read is written back before the warning goes out, so whoever
            // reads the warning finds the file in its new state.
            QString error;
            const bool written = writeFile(parsed.root, &error);
            if (written) {
                const quint64 generation = readGeneration(lockFd) + 1;
                if (::pwrite(lockFd, &generation, sizeof generation, 0) < 0) {
                    // A read-only lock file only costs other copies a re-read by file identity.
                }
            }
            AddRegistryWarning(
                QStringLiteral("The registry file %1 could not be read completely (%2); it was "
                               "kept as %3 and the program goes on with what could be read.")
                    .arg(m_fileName, parsed.errors.join(QStringLiteral("; ")), aside));
            if (!written)
                AddRegistryWarning(error);
            m_tree = std::move(parsed.root);
            m_identity = currentIdentity();
            m_loaded = true;
            return;
        }
    }
    // The file could not be moved aside (read-only folder, or it changed meanwhile): use what
    // could be read and say so once per file version.
    m_content = QByteArray();
    if (!(m_reportedDamage == before)) {
        m_reportedDamage = before;
        AddRegistryWarning(QStringLiteral("The registry file %1 could not be read completely (%2).")
                               .arg(m_fileName, parsed.errors.join(QStringLiteral("; "))));
    }
    m_tree = std::move(parsed.root);
    m_identity = before;
    m_loaded = true;
}

QString TRegistryHive::moveAside() const
{
    // A settings file that is a link stays one: the file at its end is kept aside, beside
    // itself, and the rewrite that follows makes a new one there.
    const QString damaged = TReplacingFile::FinalTarget(m_fileName);
    // Never over an earlier damaged copy, even one of the same millisecond.
    const QString base =
        damaged + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int n = 0; n < 1000; ++n) {
        const QString aside = n == 0 ? base : base + QStringLiteral("-%1").arg(n);
        if (::renameat2(AT_FDCWD, local(damaged).constData(), AT_FDCWD, local(aside).constData(),
                        RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL)
            return QString();
        // A file system without RENAME_NOREPLACE: look first, then rename.
        if (QFileInfo::exists(aside))
            continue;
        return ::rename(local(damaged).constData(), local(aside).constData()) == 0 ? aside
                                                                                   : QString();
    }
    return QString();
}

bool TRegistryHive::writeFile(const TRegKeyNode &tree, QString *error, bool *same, bool *lasting)
{
    if (!m_unreadable.isEmpty()) {
        *error = m_unreadable;
        return false;
    }
    const QString dir = QFileInfo(m_fileName).absolutePath();
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(dir);
        return false;
    }
    // A settings file that is a link (kept with the user's other dotfiles) stays one: the file
    // at its end is replaced.
    const QString target = TReplacingFile::FinalTarget(m_fileName);
    // Writers hold the hive's lock from their temporary file to its rename, so temporary files
    // found now were left by writers that died.
    TReplacingFile::RemoveLeftovers(target);
    // Never a file the reader would refuse: the old one stays.
    QString problem;
    QByteArray text;
    try {
        text = FormatRegistryText(tree, m_rootName, &problem);
        if (lasting)
            *lasting = !problem.isEmpty(); // past the limits: no later try can store it
    } catch (const std::bad_alloc &) {
        problem = QStringLiteral("there was not enough memory to write it");
    }
    if (!problem.isEmpty()) {
        *error = QStringLiteral("The registry file %1 was not written: %2.").arg(m_fileName, problem);
        return false;
    }
    // Changes that come to what the file holds (a section erased and written again as it
    // was) cost no rewrite.
    if (same && !m_content.isNull() && text == m_content) {
        *same = true;
        return true;
    }
    TReplacingFile file(target, m_root == HKEY_CURRENT_USER ? 0600 : 0644);
    if (!(file.Open(error) && file.Write(text, error) && file.Commit(error))) {
        m_content = QByteArray();
        return false;
    }
    m_content = text;
    return true;
}

bool TRegistryHive::Writable() const
{
    if (m_root == HKEY_CURRENT_USER)
        return true;
    QString dir = QFileInfo(m_fileName).absolutePath();
    while (!QFileInfo::exists(dir)) {
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir)
            return false;
        dir = parent;
    }
    return ::access(local(dir).constData(), W_OK) == 0;
}

void TRegistryHive::Read(const std::function<void(const TRegKeyNode &)> &fn)
{
    QMutexLocker locker(&m_mutex);
    refresh();
    fn(m_tree);
}

void TRegistryHive::ReadValue(const QStringList &path, const QString &name,
                              const std::function<void(const TRegValueData *)> &fn)
{
    QMutexLocker locker(&m_mutex);
    refresh();
    const TRegKeyNode *node = m_tree.find(path);
    const TRegValueData *value = node ? node->value(name) : nullptr;
    const size_t place = TRegChange::PlaceKey(path, name);
    const size_t read = TRegChange::Fingerprint(value);
    // Read again as it was: what this copy took it for still stands.
    const auto known = m_known.constFind(place);
    const size_t taken =
        known != m_known.cend() && known->fingerprint == read ? known->taken : read;
    m_known.insert(place, {path, read, taken});
    fn(value);
}

void TRegistryHive::NoteTaken(const QStringList &path, const QString &name,
                              const TRegValueData *taken)
{
    QMutexLocker locker(&m_mutex);
    refresh();
    const TRegKeyNode *node = m_tree.find(path);
    m_known.insert(TRegChange::PlaceKey(path, name),
                   {path, TRegChange::Fingerprint(node ? node->value(name) : nullptr),
                    TRegChange::Fingerprint(taken)});
}

bool TRegistryHive::putsBack(TRegChange &change) const
{
    const std::optional<size_t> place = change.ValuePlace();
    if (!place)
        return false;
    const auto known = m_known.constFind(*place);
    // A value another copy deleted is this copy's to store again (a login saved anew); one
    // still missing where this copy read none takes its default.
    return known != m_known.cend() && change.Note(m_tree) &&
           (change.AfterFingerprint() == known->fingerprint ||
            change.AfterFingerprint() == known->taken) &&
           change.BeforeFingerprint() != known->fingerprint &&
           change.BeforeFingerprint() != TRegChange::Fingerprint(nullptr);
}

void TRegistryHive::noteMade(const TRegChange &change)
{
    if (const std::optional<size_t> place = change.ValuePlace()) {
        m_known.insert(*place,
                       {change.Spot()->path, change.AfterFingerprint(), change.AfterFingerprint()});
    } else if (change.WholeKey()) {
        // The values under it are this copy's own to write again; those elsewhere are not.
        const QStringList &key = change.Spot()->path;
        m_known.removeIf([&key](const auto &known) {
            const QStringList &path = known.value().path;
            if (path.size() < key.size())
                return false;
            for (qsizetype i = 0; i < key.size(); ++i)
                if (path[i].compare(key[i], Qt::CaseInsensitive) != 0)
                    return false;
            return true;
        });
    }
}

bool TRegistryHive::Write(const std::function<bool(TRegKeyNode &)> &fn, const QString &failMessage,
                          std::optional<TRegSpot> spot)
{
    QMutexLocker locker(&m_mutex);
    if (!Writable())
        throw ERegistryException(failMessage);
    refresh();
    TRegChange change(fn, std::move(spot));
    if (change.ReadGiven()) {
        // The same test the change meets again when it reaches the file.
        std::vector<QStringList> none;
        switch (change.Check(m_tree, none)) {
        case TRegChange::Conflicted:
            AddRegistryFailure(change.ConflictText(m_rootName));
            return false;
        case TRegChange::Moot:
            return true;
        case TRegChange::Applied:
            break;
        }
    } else if (putsBack(change)) {
        return true;
    }
    if (m_batchDepth > 0 && m_batchThread == QThread::currentThreadId()) {
        if (change.Make(m_tree)) {
            noteMade(change);
            m_pending.push_back(std::move(change));
        }
        return true;
    }
    if (gathering()) {
        if (change.Make(m_tree)) {
            noteMade(change);
            m_gathered.push_back(std::move(change));
            m_anyGathered = true;
            gatheredUntold();
        }
        return true;
    }
    // What the spot holds now is what this copy read: the write lands only where it still
    // does once the file's lock is had.
    if (change.Note(m_tree)) {
        noteMade(change);
        return writeLocked(locker, &change, failMessage);
    }
    return true;
}

void TRegistryHive::BeginBatch()
{
    QMutexLocker locker(&m_mutex);
    if (m_batchDepth == 0)
        m_batchThread = QThread::currentThreadId();
    else if (m_batchThread != QThread::currentThreadId())
        return;
    ++m_batchDepth;
}

void TRegistryHive::EndBatch(const QString &failMessage)
{
    QMutexLocker locker(&m_mutex);
    if (m_batchDepth == 0 || m_batchThread != QThread::currentThreadId())
        return;
    if (--m_batchDepth > 0)
        return;
    const auto ended = [this] {
        m_batchDepth = 0;
        m_batchThread = nullptr;
        m_pending.clear();
        m_batchEnded->wakeAll();
    };
    // The window's thread never waits for the file's lock: its batches join what it gathers,
    // and a failure is told when the writer thread meets it.
    if (m_pending.empty() || gathering()) {
        if (!m_pending.empty())
            gatheredUntold();
        m_gathered.insert(m_gathered.end(), m_pending.begin(), m_pending.end());
        m_anyGathered = !m_gathered.empty();
        ended();
        return;
    }
    // Still open while it is written, so that the writer thread never stores part of it; the
    // batch stays in m_pending, where a re-read of the file replays it.
    ++m_batchDepth;
    try {
        writeLocked(locker, nullptr, failMessage);
    } catch (...) {
        // What is in memory was not stored: show the file's content again.
        m_loaded = false;
        ended();
        throw;
    }
    ended();
}

bool TRegistryHive::writeLocked(QMutexLocker<QMutex> &locker, const TRegChange *change,
                                const QString &failMessage)
{
    const int fd = openLockFile();
    FdGuard closer(fd);
    // The file's lock first, then the hive's mutex, as the writer thread takes them: the
    // content stays readable while another copy holds the file.
    locker.unlock();
    const bool locked = fd >= 0 && lockExclusive(fd);
    locker.relock();
    if (!locked) {
        AddRegistryFailure(lockFailure());
        throw ERegistryException(failMessage);
    }
    QString error;
    bool written = false;
    bool changed = false;
    bool conflicted = false;
    {
        FlockGuard guard(fd);
        if (!m_loaded || !m_unreadable.isEmpty() || currentIdentity() != m_identity)
            load(fd); // replays the batch (change null) onto what the file holds now
        // Changed in place: a copy of a large file's tree per write costs more than the
        // re-read that follows the rare failure.
        if (change && change->Merges()) {
            changed = change->Apply(m_tree);
        } else if (change) {
            std::vector<QStringList> conflictedKeys;
            const TRegChange::TOutcome outcome = change->Replay(m_tree, conflictedKeys);
            conflicted = outcome == TRegChange::Conflicted;
            if (conflicted)
                AddRegistryFailure(change->ConflictText(m_rootName));
            changed = outcome == TRegChange::Applied;
        } else {
            changed = true;
        }
        bool same = false;
        if (changed && writeFile(m_tree, &error, &same)) {
            written = true;
            if (same)
                return true;
            const quint64 generation = readGeneration(fd) + 1;
            if (::pwrite(fd, &generation, sizeof generation, 0) < 0) {
                // Without the counter other copies still notice the change by file identity.
            }
            m_identity = currentIdentity();
        }
    }
    if (changed && !written) {
        // What is in memory was not stored: the next read shows the file's content again.
        m_loaded = false;
        AddRegistryFailure(error);
        throw ERegistryException(failMessage);
    }
    return !conflicted;
}
