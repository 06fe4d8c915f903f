#pragma once

#include "EditFormats.h"
#include "IdentRules.h"
#include "LoginWindow.h"
#include "ProtocolMap.h"

#include "connections/querymanager/QueryManager.h"
#include "shared/tasks/SchemaObject.h"

#include <QMutex>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TDbConnection;
class TDbQuery;
class TDBTableInfo;
class TLoginItem;
class TLoginListManager;
class QWidget;

// Options of GetZTableList.
enum TTableListOption
{
    tloIncludeSys = 1,
    tloKeyIncludesSchema = 2
};
using TTableListOptions = unsigned;

// Names compared ordinally with letter case ignored.
struct TCaseInsensitiveLess
{
    bool operator()(const QString &a, const QString &b) const
    {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};
using TZTableList = std::map<QString, std::unique_ptr<TDBTableInfo>, TCaseInsensitiveLess>;

using TNotifyEvent = std::function<void(QObject *Sender)>;
using TNotifyTextEvent = std::function<void(QObject *Sender, const QString &Text)>;

// The one object through which the program reaches its database: login with a saved login,
// the auto script, logout and the open transaction, keep-alive, the reaction to a lost
// connection, the protocol table and driver settings, connect strings, identifier quoting,
// cached schema and table lists and the forwarding of work to the query task manager.
// Main thread; connection events raised on the worker arrive on the main thread.
class TZConnManager : public QObject
{
    Q_OBJECT

public:
    // Without ops the manager uses the driver layer (TDbQueryTaskOps).
    explicit TZConnManager(std::unique_ptr<IQueryTaskOps> ops = nullptr, QObject *parent = nullptr);
    ~TZConnManager() override;

    // ---- login, logout, transactions, keep-alive
    void Login(const QString &LoginKey, const QString &LoginPw);
    bool AttemptLogin(TDbConnection *ATempZConn, TLoginItem *ALoginItem);
    bool Logout();
    bool EndTransaction();
    bool Connected() const;
    quint64 PingElapsedMS() const;
    void PingServer();
    // True when E was a lost connection and a reconnect was made.
    bool HandleException(const std::exception &E);
    bool AbortOperation();
    void SetDefaultFormats(const QString &ADateFormat, const QString &ATimeFormat);
    // The formats SetDefaultFormats set last (empty before it ran).
    const TEditFormats &EditFormats() const { return FEditFormats; }
    QString GetDatabaseDiagnostics();
    QString GetConnectedSchema();

    TLoginItem *LoginItem() const { return FLoginItem.get(); }
    TDbConnection *ZConn() const;
    TProtocolMap &ProtocolMap() { return FProtocolMap; }
    int LoginCounter() const { return FLoginCounter; }
    QString Catalog() const;
    void SetCatalog(const QString &Value);
    QString Schema() const;
    void SetSchema(const QString &Value);
    TCaseChange CaseChange() const;
    TIdentCaseRules CaseRules() const;
    // The saved-login list, made and loaded at first use.
    TLoginListManager &LoginListManager();
    TQueryManager &QueryManager() { return *FQueryManager; }

    TNotifyEvent DisconnectEvent, ConnectEvent, StartTransactionEvent, CommitEvent, RollbackEvent;
    TNotifyTextEvent SetStatusbarTextEvent;

    // Windows built on top of this manager. Without a login window factory, Login only tries
    // a saved login named on the command line. The client-library prompt gets the message,
    // the protocol display name, the sample file names and the present file, and returns true
    // with the new file on OK. The server-details prompt edits host, port and database and
    // returns true on OK; without it the connect string stays as it is.
    TLoginWindowFactory LoginWindowFactory;
    std::function<bool(const QString &Message, const QString &Protocol, const QString &Samples,
                       QString &File)>
        ClientLibraryPrompt;
    std::function<bool(QString &Host, QString &Port, QString &Database)> ServerDetailsPrompt;
    // The keep-alive clock's time source (milliseconds since the system started).
    std::function<quint64()> TickSource;
    // Wait before a logout ends the transaction (ms).
    int LogoutDelayMs = 250;

    // ---- protocols, connect strings, identifiers, lists
    QString GetProtocol() const;
    QString GetOurProtocol() const;
    void SaveProtocolProperties();
    static void ParseConnectString(const QString &AProtocol, const QString &AConnString,
                                   QString &AHost, QString &APort, QString &ADatabase,
                                   QString &ASchema);
    QString BuildConnectString(QWidget *AHWND, const QString &AProtocol,
                               const QString &AConnString);
    // The connect string a confirmed server-details dialog gives.
    static QString BuildServerConnectString(const QString &Host, const QString &Port,
                                            const QString &Database);
    QString ODBCDriverConnect(QWidget *Window, const QString &Start);
    QString IdentQuote(const QString &AInput, TZIdentifierQualifier AInputType,
                       TCaseChange ACaseChange) const;
    static QString ChangeCase(const QString &AInput, TCaseChange ACaseChange);
    static void ParseIdentName(const QString &AInput, QString &Schema, QString &Table);
    static void ParseTableName(const QString &AInput, QString &Schema, QString &Table)
    {
        ParseIdentName(AInput, Schema, Table);
    }
    void GetSchemaList(QStringList &AStrings);
    void GetTableList(const QString &ASchemaPattern, const QString &ATablePattern,
                      QStringList &AStrings, TCaseChange ACaseChange);
    void GetTableListWithSchema(const QString &ASchemaPattern, const QString &ATablePattern,
                                QStringList &AStrings, TCaseChange ACaseChange);
    bool IsIdentATable(const QString &AInput);
    bool IsIdentASchema(const QString &AInput);
    // The cached object of a table-list name (none for plain names or when absent).
    const TSchemaObject *TableObject(const QString &Name) const;
    // Every table of a catalog and schema (no sequences; system tables only with
    // tloIncludeSys), keyed by the quoted name or, with tloKeyIncludesSchema, "schema.name".
    TZTableList GetZTableList(const QString &ACatalog, const QString &ASchema,
                              TTableListOptions AOptions);
    void RefreshCurrentSchema();
    void ClearMetaCache();
    // Readers that never reach the server (for the main thread while the user types): false
    // when the list has not been loaded since the last login. The table list of a schema
    // holds the raw names of its tables and views. The Store methods take lists the query
    // worker read.
    bool CachedSchemaList(QStringList &AStrings) const;
    bool CachedTableList(const QString &ASchema, QStringList &AStrings) const;
    void StoreSchemaList(const QStringList &AStrings);
    void StoreTableList(const QString &ASchema, const QStringList &AStrings);
    std::shared_ptr<TDbQuery> GetQuery();
    bool ReadOnly() const;

    void QueueQuery(std::shared_ptr<TDbQuery> Q, int ARecLimit, TTaskDoneMethod DoneMethod,
                    TCancelEvent CancelEvent);
    void QueueCommand(std::shared_ptr<TDbQuery> Q, TTaskDoneMethod DoneMethod,
                      TCancelEvent CancelEvent);
    void QueueSProc(std::shared_ptr<TSProcInfo> SProcInfo, TTaskDoneMethod DoneMethod,
                    TCancelEvent CancelEvent);
    void QueueMetaData(TKvMetaType MetaType, const QString &ACat, const QString &ASchema,
                       const QString &AName, TMetaDataDoneMethod DoneMethod,
                       TCancelEvent CancelEvent);
    // Drops this reference on the worker; the data set is freed there when it was the last.
    void QueueFreeDataSet(std::shared_ptr<TDbDataSet> Q);
    void CancelAll();

    // Registry key of the stored driver settings (current user).
    static QString DriverInfoKey()
    {
        return QStringLiteral("\\Software\\Korvane\\RivazA\\DriverInfo");
    }

private:
    struct TTableEntry
    {
        QString Name;
        std::shared_ptr<TSchemaObject> Object;
    };

    void HookConnection(TDbConnection *conn);
    void ConnectHandling();
    void OnAfterConnectDirect();
    void ReportReconnect(bool Lost, bool LostTransaction, const QString &ScriptError);
    void SetConnectionProperties(TDbConnection *conn, const TLoginItem &Item);
    void ReadConnectionInfo();
    // Runs the login's auto script; returns the first error's message (empty when none).
    QString RunAutoScript(TDbConnection *conn, const QString &Script);
    void ShowConnectError(const std::exception &E, const QString &Message,
                          const QString &DisplayName);
    void LoadProtocolProperties();
    // The text of the saved login of that key as stored now; empty when there is none.
    QString SavedLoginText(const QString &LoginKey);
    void LoadTableList();
    void TouchPing() { FLastPingTick = NowTick(); }
    quint64 NowTick() const;
    void Raise(const TNotifyEvent &event);

    std::unique_ptr<TLoginListManager> FLoginListManager;
    std::unique_ptr<ILoginWindow> FRivazAForm;
    std::unique_ptr<TLoginItem> FLoginItem;
    std::unique_ptr<TQueryManager> FQueryManager;
    QStringList FSchemaList;
    QList<TTableEntry> FTableList;
    // Lists the worker read for the cache-only readers, emptied at every login and logout.
    std::optional<QStringList> FCachedSchemas;
    QHash<QString, QStringList> FCachedTables;
    TProtocolMap FProtocolMap;
    int FLoginCounter = 0;
    std::atomic<quint64> FLastPingTick{0};
    bool FDBCaseSensitive = false;
    bool FDBStoresUpper = false;
    bool FDBStoresLower = false;
    bool FDBStoresMixed = false;
    QString FDBQuoteDelim = QStringLiteral("\"");
    // The server's keywords, read at login.
    TKeywordSet FDBKeywords;
    // Set while this manager connects on purpose; any other connect is a reconnect.
    std::atomic<bool> FConnecting{false};
    // A transaction was open (tracked through the connection's events).
    std::atomic<bool> FTransactionOpen{false};
    std::atomic<bool> FLostTransaction{false};
    std::atomic<bool> FLostSeen{false};
    // The auto script a reconnect runs again (read on the thread that reconnects).
    QMutex FScriptMutex;
    QString FReconnectScript;
    // The edit formats of dates and times, as set and as Qt patterns.
    TEditFormats FEditFormats;
};

// The process-wide manager, made at first use; FreeConnManager ends it.
TZConnManager &ConnManager();
void FreeConnManager();
