#include "DbConnection.h"

#include "DbDataSet.h"
#include "DbDriverRegistry.h"
#include "DbError.h"
#include "DbRowStore.h"
#include "DbSession.h"

#include <QElapsedTimer>

#include <algorithm>

TDbConnection::TDbConnection(QObject *parent) : QObject(parent) {}

TDbConnection::~TDbConnection()
{
    QMutexLocker lock(&m_mutex);
    DropSession();
    StopAbortWatch();
}

void TDbConnection::SetProperties(const TDbConnectionProperties &props)
{
    QMutexLocker lock(&m_mutex);
    m_props = props;
}

void TDbConnection::SetAutoCommit(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_props.AutoCommit = on;
    if (m_session && !m_session->IsClosed())
        Guard([&] { m_session->SetAutoCommit(on); });
}

void TDbConnection::SetTransactIsolationLevel(TTransactIsolationLevel level)
{
    QMutexLocker lock(&m_mutex);
    m_props.TransactIsolationLevel = level;
    if (m_session && !m_session->IsClosed())
        Guard([&] { m_session->SetTransactIsolation(level); });
}

void TDbConnection::Connect()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_session && !m_lost)
            return;
        DropSession(); // what is left of a lost session
        IDbDriver &driver = TDbDriverRegistry::Instance().Driver(m_props.Protocol);
        std::unique_ptr<IDbSession> session = driver.CreateSession(m_props.LibraryLocation);
        {
            // An abort may end a connect that waits (a locked file, a slow server).
            QMutexLocker abortLock(&m_abortMutex);
            m_liveSession = session.get();
        }
        try {
            session->Connect(m_props);
        } catch (...) {
            QMutexLocker abortLock(&m_abortMutex);
            m_liveSession = nullptr;
            throw;
        }
        m_literalRules = session->LiteralRules().Bits();
        m_session = std::move(session);
        NoteClientCharset();
        QMutexLocker abortLock(&m_abortMutex);
        m_liveSession = m_session.get();
        m_explicitTransaction = false;
        m_lostReported = false;
        m_lost = false;
        m_hasSession = true;
        ++m_generation;
    }
    emit AfterConnect();
}

void TDbConnection::DropSession()
{
    StopAbortWatch();
    {
        QMutexLocker abortLock(&m_abortMutex);
        m_liveSession = nullptr;
    }
    m_hasSession = false;
    {
        QMutexLocker charsetLock(&m_charsetMutex);
        m_clientCharset.clear();
    }
    if (m_session) {
        m_session->Disconnect();
        m_session.reset();
        ++m_generation;
    }
    m_explicitTransaction = false;
    m_lost = false;
}

void TDbConnection::Disconnect()
{
    QMutexLocker lock(&m_mutex);
    if (!m_session)
        return;
    emit BeforeDisconnect();
    DropSession();
    emit AfterDisconnect();
}

void TDbConnection::Reconnect()
{
    {
        QMutexLocker lock(&m_mutex);
        DropSession();
    }
    Connect();
}

TSqlLiteralRules TDbConnection::LiteralRules() const
{
    return m_hasSession ? TSqlLiteralRules::FromBits(m_literalRules.load())
                        : TSqlLiteralRules::ForProtocol(m_props.Protocol);
}

QByteArray TDbConnection::ClientCharsetName() const
{
    QMutexLocker lock(&m_charsetMutex);
    return m_clientCharset;
}

QByteArray TDbConnection::NoteClientCharset()
{
    const QByteArray name = m_session ? m_session->ClientCharsetName() : QByteArray();
    QMutexLocker lock(&m_charsetMutex);
    m_clientCharset = name;
    return name;
}

bool TDbConnection::Connected() const
{
    // The flags change only when a call on the session fails or the session is replaced, which
    // is also when the client libraries notice a lost link; so no lock is needed to read them.
    return m_hasSession && !m_lost;
}

bool TDbConnection::IsClosed() const
{
    return m_hasSession && m_lost;
}

IDbSession &TDbConnection::Session()
{
    if (!m_session)
        throw EDbUsageError(QStringLiteral("Not connected to a database."));
    if (m_session->IsClosed())
        throw EDbConnectionLost(QStringLiteral("The connection to the database was lost."),
                                QStringLiteral("08003"));
    return *m_session;
}

void TDbConnection::NoteFailure()
{
    // Called with the lock held after a backend call threw.
    if (m_session && m_session->IsClosed() && !m_lostReported) {
        m_lostReported = true;
        m_lostInTransaction = m_explicitTransaction || !m_props.AutoCommit ||
                              m_session->TransactionOpenAtLastRequest();
        m_lost = true;
        m_explicitTransaction = false;
        ++m_generation;
        emit ConnectionLost();
    }
}

void TDbConnection::PingServer()
{
    QMutexLocker lock(&m_mutex);
    Guard([&] { Session().Ping(); });
}

bool TDbConnection::TryPingServer()
{
    if (!m_mutex.tryLock())
        return false;
    QMutexLocker lock(&m_mutex);
    m_mutex.unlock(); // the locker holds it now
    Guard([&] { Session().Ping(); });
    return true;
}

bool TDbConnection::AbortOperation()
{
    bool answer = true, retry = false;
    {
        QMutexLocker abortLock(&m_abortMutex);
        if (!m_liveSession)
            return false;
        if (std::function<bool()> request = m_liveSession->CancelRequest()) {
            // Sent from a thread of its own: a server that does not answer holds that thread,
            // never the caller (nor anything that waits for it, but WaitForAbortDelivery).
            std::shared_ptr<TRequestsInFlight> inFlight = m_inFlight;
            {
                std::lock_guard lock(inFlight->Mutex);
                ++inFlight->Count;
            }
            std::thread([inFlight, request = std::move(request)] {
                request();
                std::lock_guard lock(inFlight->Mutex);
                --inFlight->Count;
                inFlight->Changed.notify_all();
            }).detach();
        } else {
            answer = m_liveSession->Cancel();
            retry = !answer || m_liveSession->CancelNeedsRepeating();
        }
    }
    std::lock_guard state(m_abortStateMutex);
    // Something holds the lock: an operation runs, and is watched until it ends. A stop that
    // comes while it is still on its way to its statement is kept for it: the statement is not
    // started, or (when the session answered that nothing runs) the watch asks again.
    if (m_mutex.tryLock()) {
        m_mutex.unlock();
        return answer;
    }
    const quint64 serial = m_mutex.Serial();
    m_stopSerial = serial;
    if (m_abortBusy) {
        if (m_abortSerial == serial) {
            // The running operation is watched already.
            if (retry)
                m_abortRetry = true;
        } else {
            // The watch's operation has ended and this one holds the lock: it watches this one
            // from now on, with a grace time of its own.
            m_abortSerial = serial;
            m_abortRetry = retry;
            m_abortHandedOver = true;
        }
        return true;
    }
    if (m_abortThread.joinable())
        m_abortThread.join(); // the last watch has finished (not busy)
    m_abortBusy = true;
    m_stopWatch = false;
    m_abortRetry = retry;
    m_abortSerial = serial;
    m_abortHandedOver = false;
    m_abortThread = std::thread([this] { AbortWatch(); });
    return true;
}

void TDbConnection::ThrowIfStopRequested() const
{
    if (m_stopSerial.load() == m_mutex.Serial())
        throw EDbError(QStringLiteral("Operation cancelled."), QStringLiteral("HY008"));
}

bool TDbConnection::IsStopAnswer(const EDbError &e) const
{
    return m_session && m_session->IsStopAnswer(e);
}

void TDbConnection::AbortWatch()
{
    // The operation that was running ends (and lets go of the lock) soon after a stop request
    // the server obeys and whose answer reaches the program; otherwise its link is cut. The grace
    // time counts from the request's delivery (a busy machine may take a while to open the
    // connection it needs), or from when the delivery itself took a grace time.
    for (;;) {
        quint64 watched = 0;
        {
            std::lock_guard state(m_abortStateMutex);
            watched = m_abortSerial;
            m_abortHandedOver = false;
        }
        QElapsedTimer waited;
        waited.start();
        qint64 graceFrom = -1;
        quint64 progress = SessionProgress();
        bool ended = false, stopped = false, handedOver = false, retryTaken = false;
        std::shared_ptr<std::atomic<int>> working; // the answer of a question on its way
        qint64 askedAt = 0;
        while (!ended && !stopped && !handedOver) {
            if (graceFrom < 0) {
                std::lock_guard lock(m_inFlight->Mutex);
                if (m_inFlight->Count == 0 || waited.elapsed() >= m_abortGraceMs)
                    graceFrom = waited.elapsed();
            }
            // A session still reading what the server sent is alive: the grace starts again.
            const quint64 now = SessionProgress();
            if (graceFrom >= 0 && now != progress && waited.elapsed() < kAbortReadingLimitMs)
                graceFrom = waited.elapsed();
            progress = now;
            if (graceFrom >= 0 && waited.elapsed() - graceFrom >= m_abortGraceMs) {
                // Past the grace time the server is asked (from a thread of its own, as the stop
                // request is sent) whether it still works on the statement: yes gives it another
                // grace time; no, no way to ask, or no answer in time cuts the link.
                if (!working) {
                    working = AskWhetherWorking();
                    if (!working)
                        break;
                    askedAt = waited.elapsed();
                }
                const int answer = working->load();
                if (answer == kWorkingNo ||
                    (answer == kWorkingAsked &&
                     waited.elapsed() - askedAt >= std::max(m_abortGraceMs, kQuestionLimitMs)))
                    break;
                if (answer == kWorkingYes) {
                    working.reset();
                    graceFrom = waited.elapsed();
                    // A statement still at work a grace time after its stop may have begun only
                    // after the stop reached the session (which then found nothing to stop: a
                    // MariaDB query sent right after the description was prepared): the stop is
                    // sent again, one that goes over the network from a thread of its own, as the
                    // first. A server undoing a stopped statement goes on with the undo.
                    QMutexLocker abortLock(&m_abortMutex);
                    if (m_liveSession) {
                        if (std::function<bool()> request = m_liveSession->CancelRequest())
                            std::thread([request = std::move(request)] { request(); }).detach();
                        else
                            m_liveSession->Cancel();
                    }
                }
            }
            // Asked again until the operation ends: quickly until the session takes it, then
            // now and then (a statement may take a stop only once it runs on the server).
            bool retry = false;
            {
                std::lock_guard state(m_abortStateMutex);
                retry = m_abortRetry && m_mutex.Serial() == m_abortSerial;
            }
            if (retry) {
                QMutexLocker abortLock(&m_abortMutex);
                if (m_liveSession && m_liveSession->Cancel())
                    retryTaken = true;
            }
            if (m_mutex.tryLock(retry && !retryTaken ? 10 : 100)) {
                m_mutex.unlock();
                ended = true;
            }
            // The operation let go of the lock and a later one holds it: that one was not
            // stopped (unless a stop hands the watch over to it).
            if (m_mutex.Serial() != watched)
                ended = true;
            std::lock_guard state(m_abortStateMutex);
            stopped = m_stopWatch;
            handedOver = m_abortHandedOver;
        }
        if (!ended && !stopped && !handedOver) {
            QMutexLocker abortLock(&m_abortMutex);
            if (m_liveSession && m_mutex.Serial() == watched)
                m_liveSession->ShutdownLink();
        }
        std::lock_guard state(m_abortStateMutex);
        // A stop for the next operation that came meanwhile is watched from now on.
        if (!m_abortHandedOver || m_stopWatch) {
            m_abortBusy = false;
            return;
        }
    }
}

std::shared_ptr<std::atomic<int>> TDbConnection::AskWhetherWorking()
{
    std::function<bool()> request;
    {
        QMutexLocker abortLock(&m_abortMutex);
        if (m_liveSession)
            request = m_liveSession->WorkingRequest();
    }
    if (!request)
        return {};
    auto answer = std::make_shared<std::atomic<int>>(kWorkingAsked);
    // Detached: a server that does not answer holds this thread, never the watch.
    std::thread([answer, request = std::move(request)] {
        answer->store(request() ? kWorkingYes : kWorkingNo);
    }).detach();
    return answer;
}

quint64 TDbConnection::SessionProgress()
{
    QMutexLocker abortLock(&m_abortMutex);
    return m_liveSession ? m_liveSession->Progress() : 0;
}

void TDbConnection::StopAbortWatch()
{
    std::thread watch;
    {
        std::lock_guard state(m_abortStateMutex);
        m_stopWatch = true;
        watch = std::move(m_abortThread);
    }
    if (watch.joinable())
        watch.join();
}

bool TDbConnection::WaitForAbortDelivery(int timeoutMs)
{
    std::unique_lock lock(m_inFlight->Mutex);
    return m_inFlight->Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return m_inFlight->Count == 0; });
}

void TDbConnection::StartTransaction()
{
    QMutexLocker lock(&m_mutex);
    Guard([&] { Session().StartTransaction(); });
    m_explicitTransaction = true;
    emit TransactionStarted();
}

namespace {
std::atomic<int> g_commitsAwaitingAnswer{0};
}

bool TDbConnection::CommitAwaitingAnswer()
{
    return g_commitsAwaitingAnswer.load() > 0;
}

TDbConnection::TCommitOnItsWay::TCommitOnItsWay(bool commit) : m_commit(commit)
{
    if (m_commit)
        ++g_commitsAwaitingAnswer;
}

TDbConnection::TCommitOnItsWay::~TCommitOnItsWay()
{
    if (m_commit)
        --g_commitsAwaitingAnswer;
}

void TDbConnection::Commit()
{
    QMutexLocker lock(&m_mutex);
    const TCommitOnItsWay awaiting(true);
    try {
        Guard([&] { Session().Commit(); });
    } catch (...) {
        // A refused COMMIT may have ended the transaction all the same (PostgreSQL's does).
        FollowServerTransaction(true);
        throw;
    }
    m_explicitTransaction = false;
    emit Committed();
}

void TDbConnection::Rollback()
{
    QMutexLocker lock(&m_mutex);
    Guard([&] { Session().Rollback(); });
    m_explicitTransaction = false;
    emit RolledBack();
}

void TDbConnection::FollowServerTransaction(bool statementFailed) noexcept
{
    // With AutoCommit off a transaction is always open; a session lost took its own along.
    if (!m_props.AutoCommit || !m_session || m_session->IsClosed())
        return;
    const std::optional<bool> open = m_session->TransactionOpenNow();
    if (!open || *open == m_explicitTransaction.load())
        return;
    m_explicitTransaction = *open;
    if (*open)
        emit TransactionStarted();
    else if (statementFailed)
        emit RolledBack();
    else
        emit Committed();
}

bool TDbConnection::InTransaction() const
{
    if (!Connected())
        return false;
    return m_explicitTransaction || !m_props.AutoCommit;
}

bool TDbConnection::TransactionOpenOnServer()
{
    QMutexLocker lock(&m_mutex);
    if (!Connected())
        return false;
    return Guard([&] { return Session().TransactionOpen(InTransaction()); });
}

qint64 TDbConnection::ExecuteDirect(const QString &sql)
{
    QMutexLocker lock(&m_mutex);
    WaitForAbortDelivery();
    ThrowIfStopRequested();
    const TFollowsTransaction follow(*this);
    return Guard([&] {
        std::unique_ptr<IDbCursor> c = Session().Execute(sql, {}, 0);
        // Rows are read to the end and dropped: stopping early could undo the statement.
        qint64 rows = 0;
        if (!c->Columns().isEmpty()) {
            QVector<TDbStorage> storage;
            for (const TDbColumnDesc &d : c->Columns())
                storage.append(StorageForFieldType(d.DataType));
            TDbRowStore sink(storage);
            for (int got; (got = c->Fetch(sink, 1024)) > 0; sink.Clear())
                rows += got;
        }
        const qint64 n = c->RowsAffected() >= 0 ? c->RowsAffected() : rows;
        c->Close();
        NoteClientCharset();
        return n;
    });
}

std::unique_ptr<TDbDataSet> TDbConnection::Metadata(TDbMetadataKind kind,
                                                    const TDbMetadataArgs &args)
{
    QMutexLocker lock(&m_mutex);
    return Guard([&] {
        std::unique_ptr<TDbDataSet> ds = Session().Metadata(kind, args);
        ds->SetFormatSettings(m_formats);
        return ds;
    });
}

namespace {
QStringList Column(TDbDataSet &ds, const char *name)
{
    QStringList out;
    TDbField *f = ds.FieldByName(QString::fromLatin1(name));
    for (ds.First(); !ds.Eof(); ds.Next())
        out.append(f->AsString());
    return out;
}
} // namespace

QStringList TDbConnection::GetCatalogNames()
{
    return Column(*Metadata(TDbMetadataKind::Catalogs, {}), "TABLE_CAT");
}

QStringList TDbConnection::GetSchemaNames()
{
    return Column(*Metadata(TDbMetadataKind::Schemas, {}), "TABLE_SCHEM");
}

QStringList TDbConnection::GetTableNames(const QString &schemaPattern, const QString &tablePattern,
                                         const QStringList &types)
{
    TDbMetadataArgs a;
    a.SchemaPattern = schemaPattern;
    a.TablePattern = tablePattern;
    a.TableTypes =
        types.isEmpty() ? QStringList{QStringLiteral("TABLE"), QStringLiteral("VIEW")} : types;
    return Column(*Metadata(TDbMetadataKind::Tables, a), "TABLE_NAME");
}

TDbDatabaseInfo TDbConnection::DatabaseInfo()
{
    QMutexLocker lock(&m_mutex);
    return Guard([&] { return Session().DatabaseInfo(); });
}

QString TDbConnection::ClientVersion()
{
    QMutexLocker lock(&m_mutex);
    return m_session ? m_session->ClientVersion() : QString();
}

QString TDbConnection::ServerVersion()
{
    QMutexLocker lock(&m_mutex);
    return m_session ? m_session->ServerVersion() : QString();
}

QString TDbConnection::LibraryPath()
{
    QMutexLocker lock(&m_mutex);
    return m_session ? m_session->LibraryPath() : QString();
}

QString TDbConnection::CurrentCatalog()
{
    QMutexLocker lock(&m_mutex);
    return Guard([&] { return Session().CurrentCatalog(); });
}

QString TDbConnection::CurrentSchema()
{
    QMutexLocker lock(&m_mutex);
    return Guard([&] { return Session().CurrentSchema(); });
}
