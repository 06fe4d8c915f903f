/*
 * Runs the program's one database session from login to logout. Login fills a login record from
 * the store or the window, SetConnectionProperties clears the last login's extras, AttemptLogin
 * connects, and ReadConnectionInfo then fetches the schema, identifier rules and keywords. Login,
 * logout and ping hand their server calls to CallOffMainThread, so results are gathered in locals
 * and stored afterwards. The connection's signals are handled partly on the main thread and partly
 * at once on the emitting thread; atomic flags and a mutex carry the state between the two.
 */
#include "ZConnManager.h"
#include "platform/ProgramLog.h"

#include "LostTransactions.h"

#include "DriverFiles.h"
#include "FormatConvert.h"

#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "connections/querymanager/DbQueryTaskOps.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/lists/KorvaneNVPList.h"
#include "platform/db/DbLocalePatterns.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/sqllex/SqlLiteralRules.h"
#include "foundation/sqllex/SqlStatementTests.h"
#include "foundation/strings/StringRoutines.h"
#include "foundation/strings/Ticks.h"
#include "foundation/strings/TimeTexts.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/power/KeepAwake.h"
#include "platform/sync/OffThreadCall.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

namespace {

// Shared by the full list and by the single-login reader, which must look in the same place to
// find the same logins.
const QString kLoginListPath = QStringLiteral("\\Software\\Korvane\\RivazA\\List");

// The program's own exceptions carry their text as a QString. Others offer only bytes, which are
// decoded in the system's local encoding.
QString MessageOf(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->Message();
    return QString::fromLocal8Bit(e.what());
}

// Decides whether ShowConnectError replaces the driver's text with advice about the library file.
// The exception type is enough by itself; the text patterns catch load failures that arrive as
// another type. The platform test must stay first, since a message with that text may also have
// the load-error type.
bool IsLibraryLoadFailure(const std::exception &e, const QString &message)
{
    // A protocol this platform has no client library for keeps the driver layer's own text.
    if (message.contains(QLatin1String("is not available on this platform")))
        return false;
    return dynamic_cast<const EDbDriverLoadError *>(&e) != nullptr ||
           message.contains(QLatin1String(" is not a valid ")) ||
           message.startsWith(QLatin1String("None of the dynamic libraries"),
                              Qt::CaseInsensitive) ||
           message.startsWith(QLatin1String("Client-Library "), Qt::CaseInsensitive);
}

// Cuts characters up to U+0020, blanks and control characters alike, from both ends. For "\r\n
// select 1 " b stops at 3 and e at 11, which leaves the 8 characters of "select 1". In a text of
// blanks only, b meets e and the result is empty.
QString TrimControls(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

TZConnManager *g_connManager = nullptr;

} // namespace

// Creates the manager on the first call, without a lock, so that call belongs on the main thread.
// The object then lives there, and its queued handlers depend on that.
TZConnManager &ConnManager()
{
    if (!g_connManager)
        g_connManager = new TZConnManager;
    return *g_connManager;
}

// References from ConnManager() are invalid after this. The pointer is cleared, so a later
// ConnManager() would build a new manager instead of returning the deleted one.
void FreeConnManager()
{
    delete g_connManager;
    g_connManager = nullptr;
}

TZConnManager::TZConnManager(std::unique_ptr<IQueryTaskOps> ops, QObject *parent)
    : QObject(parent), FLoginItem(std::make_unique<TLoginItem>())
{
    if (!ops)
        ops = std::make_unique<TDbQueryTaskOps>();
    // The query manager has to exist before ZConn() can return anything, and the hooks are set
    // before any login so that the first connect is already seen.
    FQueryManager = std::make_unique<TQueryManager>(std::move(ops));
    if (TDbConnection *conn = ZConn())
        HookConnection(conn);

    // The order of these calls is the order in which the login window receives the choices,
    // through Keys().
    FProtocolMap.Add(QStringLiteral("Firebird"),
                     std::make_unique<TProtocolInfo>(QStringLiteral("firebird"), true,
                                                     QStringLiteral("libfbclient.so.2")));
    FProtocolMap.Add(
        QStringLiteral("MySQL"),
        std::make_unique<TProtocolInfo>(QStringLiteral("mysql"), true,
                                        QStringLiteral("libmysqlclient.so.21 or libmariadb.so.3")));
    FProtocolMap.Add(QStringLiteral("Oracle"),
                     std::make_unique<TProtocolInfo>(QStringLiteral("oracle"), true,
                                                     QStringLiteral("libclntsh.so")));
    FProtocolMap.Add(QStringLiteral("PostgreSQL"),
                     std::make_unique<TProtocolInfo>(QStringLiteral("postgresql"), true,
                                                     QStringLiteral("libpq.so.5")));
    // Two display names share one driver protocol: logins saved as "SQLServer" and as "OleDB" both
    // connect with "OleDB". The driver protocol alone therefore cannot tell them apart later;
    // PingServer asks GetOurProtocol for that.
    FProtocolMap.Add(QStringLiteral("SQLServer"),
                     std::make_unique<TProtocolInfo>(QStringLiteral("OleDB"), false, QString()));
    FProtocolMap.Add(QStringLiteral("OleDB"),
                     std::make_unique<TProtocolInfo>(QStringLiteral("OleDB"), false, QString()));
    FProtocolMap.Add(QStringLiteral("ODBC"),
                     std::make_unique<TProtocolInfo>(QStringLiteral("odbc_w"), false, QString()));
    LoadProtocolProperties();
}

TZConnManager::~TZConnManager()
{
    // No events while the connection is taken down with the manager.
    if (TDbConnection *conn = ZConn())
        QObject::disconnect(conn, nullptr, this, nullptr);
    FSchemaList.clear();
    FTableList.clear();
    // From here on ZConn() returns null, which is why the signals were disconnected first.
    FQueryManager.reset();
    // The window goes before the list manager, because its factory was given a reference to that
    // manager.
    FRivazAForm.reset();
    FLoginListManager.reset();
    FLoginItem.reset();
}

// Null once the query manager is gone, so callers test the result before using it.
TDbConnection *TZConnManager::ZConn() const
{
    return FQueryManager ? FQueryManager->ZConn() : nullptr;
}

// TickSource, when set, takes the place of the system clock, so the ping interval can be driven
// from outside.
quint64 TZConnManager::NowTick() const
{
    return TickSource ? TickSource() : GetTickCount64();
}

void TZConnManager::Raise(const TNotifyEvent &event)
{
    if (event)
        event(ZConn());
}

void TZConnManager::HookConnection(TDbConnection *conn)
{
    // Events of a reconnect made by the worker are delivered here on the main thread (this
    // object lives there); the auto script of a reconnect runs at once, on the connecting
    // thread, before that thread's next statement.
    connect(conn, &TDbConnection::ConnectionLost, this, [this] { Raise(DisconnectEvent); });
    connect(conn, &TDbConnection::BeforeDisconnect, this, [this] { Raise(DisconnectEvent); });
    // AfterConnect has two receivers. For a connect on another thread this one is queued to the
    // main thread, while OnAfterConnectDirect below runs at once. For a connect on the main thread
    // both run at once, in the order in which they are connected here.
    connect(conn, &TDbConnection::AfterConnect, this, &TZConnManager::ConnectHandling);
    connect(conn, &TDbConnection::TransactionStarted, this,
            [this] { Raise(StartTransactionEvent); });
    connect(conn, &TDbConnection::Committed, this, [this] { Raise(CommitEvent); });
    connect(conn, &TDbConnection::RolledBack, this, [this] { Raise(RollbackEvent); });

    connect(conn, &TDbConnection::AfterConnect, this, &TZConnManager::OnAfterConnectDirect,
            Qt::DirectConnection);
    // Set on the emitting thread, so the loss handler below reads the present state and not one
    // still waiting in the main thread's event queue.
    connect(
        conn, &TDbConnection::TransactionStarted, this, [this] { FTransactionOpen = true; },
        Qt::DirectConnection);
    connect(
        conn, &TDbConnection::Committed, this, [this] { FTransactionOpen = false; },
        Qt::DirectConnection);
    connect(
        conn, &TDbConnection::RolledBack, this, [this] { FTransactionOpen = false; },
        Qt::DirectConnection);
    // Clears only the open flag. FLostTransaction and FLostSeen must outlive a disconnect, because
    // the reconnect that follows reads them for its report.
    connect(
        conn, &TDbConnection::AfterDisconnect, this, [this] { FTransactionOpen = false; },
        Qt::DirectConnection);
    connect(
        conn, &TDbConnection::ConnectionLost, this,
        [this, conn] {
            // Any one of three signs is enough: a transaction start that was signalled, autocommit
            // switched off, or the connection's own record. The open flag is read here before it
            // is cleared below; the other order would miss the first sign.
            const bool transaction =
                FTransactionOpen.load() || !conn->AutoCommit() || conn->LostInTransaction();
            FLostTransaction = transaction;
            if (transaction)
                NoteLostTransaction();
            FLostSeen = true;
            FTransactionOpen = false;
        },
        Qt::DirectConnection);
}

// Runs for logins and reconnects alike. The lists and caches are emptied before ConnectEvent is
// raised, so a handler of that event cannot pick up schemas or tables of the previous session.
void TZConnManager::ConnectHandling()
{
    ++FLoginCounter;
    FSchemaList.clear();
    FTableList.clear();
    FCachedSchemas.reset();
    FCachedTables.clear();
    Raise(ConnectEvent);
}

// Runs on whichever thread made the connection. While AttemptLogin connects, FConnecting is set
// and this returns at once, because AttemptLogin runs the script itself; without the test a login
// would run it twice.
void TZConnManager::OnAfterConnectDirect()
{
    if (FConnecting)
        return;
    // A lost connection was re-established (by the worker or by HandleException).
    TDbConnection *conn = ZConn();
    // Reading and clearing in one step means that a loss is reported once. A later reconnect
    // without a new loss gets the plainer text in ReportReconnect.
    const bool lostTransaction = FLostTransaction.exchange(false);
    const bool lost = FLostSeen.exchange(false);
    QString script;
    {
        // AttemptLogin writes this string on another thread. It is copied under the lock and the
        // lock is released before the script runs, so a slow script does not hold up a login.
        QMutexLocker lock(&FScriptMutex);
        script = FReconnectScript;
    }
    const QString scriptError = RunAutoScript(conn, script);
    // The status bar and dialogs belong to the main thread, so the report is queued there. The
    // values are captured by copy, since this method has returned by the time it runs.
    QMetaObject::invokeMethod(
        this,
        [this, lost, lostTransaction, scriptError] {
            ReportReconnect(lost, lostTransaction, scriptError);
        },
        Qt::QueuedConnection);
}

void TZConnManager::ReportReconnect(bool Lost, bool LostTransaction, const QString &ScriptError)
{
    QString text =
        Lost
            ? QStringLiteral("The connection to the database was lost and has been re-established.")
            : QStringLiteral("The connection to the database has been re-established.");
    if (LostTransaction)
        text +=
            QStringLiteral(" The open transaction was lost: its uncommitted work was rolled back.");
    qCWarning(lcProgram, "%s", qPrintable(text));
    if (SetStatusbarTextEvent)
        SetStatusbarTextEvent(ZConn(), text);
    if (!ScriptError.isEmpty())
        ShowMessageDialog(QStringLiteral("Error in login autoscript: \r\n") + ScriptError,
                          mtInformation, {mbOK});
}

// Loads on first use. RegPath has to be set before Load, which reads from it.
TLoginListManager &TZConnManager::LoginListManager()
{
    if (!FLoginListManager) {
        FLoginListManager = std::make_unique<TLoginListManager>();
        FLoginListManager->RegPath = kLoginListPath;
        FLoginListManager->Load();
    }
    return *FLoginListManager;
}

QString TZConnManager::SavedLoginText(const QString &LoginKey)
{
    // Read from the store as it logs in, not from a list read earlier: another running copy
    // may have changed or deleted the login since. (The list, many thousand logins for some
    // users, loads when the login window needs it.)
    TLoginListManager reader;
    reader.RegPath = kLoginListPath;
    // Takes the setting over from a list that is already loaded, but does not load one merely to
    // learn it.
    if (FLoginListManager)
        reader.UserPasswordSaving = FLoginListManager->UserPasswordSaving;
    const std::unique_ptr<TLoginItem> stored = reader.ReadLogin(LoginKey);
    // An empty text stands for "no such login", and Login tests for exactly that.
    return stored ? stored->AsString() : QString();
}

// Works in two stages. With a key, the saved login is tried once, and success ends the call. A
// missing name or a failed attempt leads on to the window, which comes back after each failure
// until a login succeeds, the user cancels, or the old session is not given up. With no window
// factory the call ends after the first stage.
void TZConnManager::Login(const QString &LoginKey, const QString &LoginPw)
{
    if (!LoginKey.isEmpty()) {
        FLoginItem->Clear();
        const QString savedText = SavedLoginText(LoginKey);
        const bool saved = !savedText.isEmpty();
        if (saved) {
            FLoginItem->SetAsString(savedText);
        } else {
            // An attempt with the emptied record would only fail with a driver message that
            // names no protocol; the user learns which name was not found.
            ShowMessageDialog(QStringLiteral("There is no saved login named \"%1\".").arg(LoginKey),
                              mtInformation, {mbOK});
        }
        // A password passed in replaces the saved one. An empty one means "none given" and leaves
        // the saved password in force.
        if (saved && !LoginPw.isEmpty())
            FLoginItem->SetPassword(LoginPw);
        if (saved) {
            SetConnectionProperties(ZConn(), *FLoginItem);
            if (AttemptLogin(ZConn(), FLoginItem.get())) {
                ReadConnectionInfo();
                return;
            }
        }
    }
    // The window is created once and kept, so a second Login call reuses it, along with the
    // protocol choices given here.
    if (!FRivazAForm && LoginWindowFactory) {
        FRivazAForm = LoginWindowFactory(LoginListManager());
        if (FRivazAForm)
            FRivazAForm->SetProtocols(FProtocolMap.Keys());
    }
    if (!FRivazAForm)
        return;
    for (;;) {
        if (!FRivazAForm->Execute())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lives for one pass of the loop, so the wait cursor is gone before the window shows again
        // and also on each return.
        struct Restore
        {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        // Starts as true so that a Logout that throws counts as done. Only a plain false, such as
        // a cancelled transaction question, stops the new login.
        bool loggedOut = true;
        try {
            loggedOut = Logout();
        } catch (const std::exception &) {
            // The old session may already be broken; the new login goes ahead.
        }
        // The old session stays connected and its login record is still untouched, as Clear comes
        // only after this.
        if (!loggedOut)
            return;
        FLoginItem->Clear();
        // The picked login is copied first and the window's fields are written over it, so what
        // the user typed wins. In the other order the saved values would replace the entries.
        if (const TLoginItem *current = FRivazAForm->CurrentLoginItem())
            FLoginItem->SetAsString(current->AsString());
        FLoginItem->Protocol = FRivazAForm->ProtocolText();
        FLoginItem->Username = FRivazAForm->UserName();
        FLoginItem->SetPassword(FRivazAForm->Password());
        FLoginItem->Database = FRivazAForm->Database();
        FLoginItem->ReadOnly = FRivazAForm->ReadOnlyChecked();
        // Must come before AttemptLogin, which only adds properties and would otherwise keep those
        // of the last attempt.
        SetConnectionProperties(ZConn(), *FLoginItem);
        if (AttemptLogin(ZConn(), FLoginItem.get())) {
            FRivazAForm->NotifyGoodLogin();
            ReadConnectionInfo();
            return;
        }
    }
}

// Resets the extra properties to the base set for a new login. Without it a value such as
// MYSQL_PLUGIN_DIR, added by AttemptLogin, would carry over to a login of another protocol. An
// empty protocol in the record falls back to the one the connection already has.
void TZConnManager::SetConnectionProperties(TDbConnection *conn, const TLoginItem &Item)
{
    if (!conn)
        return;
    conn->DriverProperties().clear();
    TDbConnectionProperties props = conn->Properties();
    props.Properties.clear();
    props.SetProperty(QStringLiteral("OCIMultiThreaded"), QStringLiteral("True"));
    const QString name = Item.Protocol.isEmpty() ? conn->Protocol() : Item.Protocol;
    if (name == QLatin1String("OLEDB") || name == QLatin1String("ADO") ||
        name.startsWith(QLatin1String("ODBC")))
        props.SetProperty(QStringLiteral("identifier_quotes"), QStringLiteral("\""));
    conn->SetProperties(props);
}

// Runs the pieces between semicolons one by one and reports failure as text instead of throwing;
// an empty result means success or nothing to run. It stops at the first piece that fails, and the
// pieces before it have already run. "a; ;b;" runs two statements, as blank pieces are skipped.
QString TZConnManager::RunAutoScript(TDbConnection *conn, const QString &Script)
{
    if (!conn || Script.isEmpty())
        return QString();
    const QString protocol = conn->Protocol().toUpper();
    TDbQuery query(conn);
    query.SetParamCheck(false);
    try {
        for (const QString &rawPiece : Script.split(QLatin1Char(';'))) {
            const QString piece = TrimControls(rawPiece);
            // An empty piece (after a final ";") has nothing to run.
            if (piece.isEmpty())
                continue;
            query.Close();
            query.SetSQL(piece);
            // The test needs the protocol, in capitals, as well as the text. Statements that
            // return rows are opened, and the rest are executed without a result set.
            if (IsRowReturningStatement(piece, protocol))
                query.Open();
            else
                query.ExecSQL();
        }
        query.Close();
    } catch (const std::exception &e) {
        return MessageOf(e);
    }
    return QString();
}

// Fills the connection from the record, connects and runs the login script. With a null connection
// it makes one of its own, which is destroyed on return, so the result then tells only whether the
// login works. Errors are shown here and not passed on, which leaves the return value as the
// caller's only sign.
bool TZConnManager::AttemptLogin(TDbConnection *ATempZConn, TLoginItem *ALoginItem)
{
    std::unique_ptr<TDbConnection> own;
    TDbConnection *conn = ATempZConn;
    if (!conn) {
        own = std::make_unique<TDbConnection>();
        conn = own.get();
        SetConnectionProperties(conn, *ALoginItem);
    }
    TDbConnectionProperties props = conn->Properties();
    // Cleared so that the library chosen for the previous protocol is not used for this one.
    props.LibraryLocation.clear();
    // The lookup ignores case. DisplayNameOf then gives the table's spelling for messages, and a
    // name not in the table goes to the driver layer unchanged.
    TProtocolInfo *info = FProtocolMap.Find(ALoginItem->Protocol);
    const QString displayName =
        info ? FProtocolMap.DisplayNameOf(ALoginItem->Protocol) : ALoginItem->Protocol;
    if (info) {
        props.Protocol = info->ZeosName;
        // Both stored paths are joined by "|" and the choice is made there. Neither is filled in
        // by the constructor's rows, in which case the joined text is just "|".
        props.LibraryLocation = PickDLLForBitness(
            info->DriverFile32 + QLatin1Char('|') + info->DriverFile64, QStringLiteral("|"));
        // A client shipped with its plugins keeps them in "plugin" beside the library. A
        // system's client library has its own plugin folder built in: pointing it at a folder
        // that does not exist would lose every authentication plugin it has.
        if (props.Protocol.compare(QLatin1String("mysql"), Qt::CaseInsensitive) == 0 &&
            !props.LibraryLocation.isEmpty()) {
            const QString pluginDir =
                QFileInfo(props.LibraryLocation).absolutePath() + QStringLiteral("/plugin");
            if (QFileInfo(pluginDir).isDir())
                props.SetProperty(QStringLiteral("MYSQL_PLUGIN_DIR"), pluginDir);
        }
        if (!info->Properties.isEmpty()) {
            TKorvaneNVPList extra;
            extra.LoadFromCommaList(info->Properties, true);
            for (const QString &item : extra.Items()) {
                // Splits at the first "=", so the value may contain more of them: "a=b=c" sets a
                // to "b=c". Items without "=" or without a name before it are skipped.
                const qsizetype eq = item.indexOf(QLatin1Char('='));
                if (eq > 0)
                    props.SetProperty(item.left(eq), item.mid(eq + 1));
            }
        }
    } else {
        props.Protocol = ALoginItem->Protocol;
    }
    props.User = ALoginItem->Username;
    props.Password = ALoginItem->Password();
    QString host, port, database, schema;
    ALoginItem->ParseDatabase(host, port, database, schema);
    props.HostName = host;
    props.Port = LoginStrToInt(port);
    props.Database = database;
    // The administrative read-only restriction holds at the server too, not only in the
    // script runner's test of the statement text.
    const TOptionHandler *options = GetOptionHandler();
    const QString readOnly = QStringLiteral("ReadOnly");
    // Either source is enough. The global option can make a login read-only, but a login cannot
    // lift the option.
    props.ReadOnly = ALoginItem->ReadOnly ||
                     (options && options->Exists(readOnly) && options->GetBooleanOption(readOnly));
    props.AutoCommit = ALoginItem->AutoCommit;
    // Levels above 4 fall back to 0, which GetDatabaseDiagnostics lists as "None". So 3 stays 3,
    // while 7 becomes 0.
    props.TransactIsolationLevel =
        TTransactIsolationLevel(ALoginItem->IsolationLevel <= 4 ? ALoginItem->IsolationLevel : 0);
    conn->SetProperties(props);

    QString error;
    try {
        {
            // A temporary connection (Test Login) leaves the one connection's state alone.
            const bool mainConnection = conn == ZConn();
            // Clears FConnecting when the inner block ends, also when Connect throws. If the flag
            // stayed set, later reconnects would skip the login script and their report.
            struct Reset
            {
                std::atomic<bool> &flag;
                bool active;
                ~Reset()
                {
                    if (active)
                        flag = false;
                }
            } reset{FConnecting, mainConnection};
            // State left from the previous session is wiped before connecting, so a later loss is
            // not blamed on an old transaction. The script is stored for reconnects, and its lock
            // ends with this block, before the wait for the server.
            if (mainConnection) {
                FConnecting = true;
                FTransactionOpen = false;
                FLostTransaction = false;
                FLostSeen = false;
                QMutexLocker lock(&FScriptMutex);
                FReconnectScript = ALoginItem->AutoScript;
            }
            // The window stays painted while a slow or frozen server is waited for.
            CallOffMainThread([conn] { conn->Connect(); });
        }
        TouchPing();
        // The script runs away from the main thread but reports into a local, so the dialog is
        // shown here. A failed script does not undo the login.
        CallOffMainThread([&] { error = RunAutoScript(conn, ALoginItem->AutoScript); });
        if (!error.isEmpty())
            ShowMessageDialog(QStringLiteral("Error in login autoscript: \r\n") + error,
                              mtInformation, {mbOK});
    } catch (const std::exception &e) {
        ShowConnectError(e, MessageOf(e), displayName);
    }
    // Asks the connection itself, so a session that is up counts as success even after a script
    // error, while a failed connect gives false.
    return conn->Connected();
}

void TZConnManager::ShowConnectError(const std::exception &E, const QString &Message,
                                     const QString &DisplayName)
{
    QString text = Message;
    // Only text on a single line is wrapped, at 70 characters; a message with its own line breaks
    // keeps its layout.
    if (!text.contains(QLatin1Char('\n')))
        text = WrapTextPlain(text, QStringLiteral("\r\n"), TSysCharSet{u' ', u'-', u'\t'}, 70);
    if (IsLibraryLoadFailure(E, Message)) {
        TProtocolInfo *info = FProtocolMap.Find(DisplayName);
        const QString samples = info ? info->SampleDriverFiles : QString();
        const QString library = ZConn() ? ZConn()->LibraryLocation() : QString();
        if (!library.isEmpty())
            text = QStringLiteral("Error: Could not load the database driver \"%1\". Make sure it "
                                  "points to the correct file and is %2. The correct driver file "
                                  "for %3 is often named %4.")
                       .arg(library, QStringLiteral("64-bit"), DisplayName, samples);
        else
            text = QStringLiteral("Error: Could not find a %1 database driver for %2 in the system "
                                  "path. The correct driver file for %3 is often named %4.")
                       .arg(QStringLiteral("64-bit"), DisplayName, DisplayName, samples);
        // For a protocol with its own client library the prompt takes the place of the error box,
        // and this returns even if the user cancels it, so the same problem is not shown twice.
        // Other protocols, such as ODBC, go on to the plain message.
        if (info && info->IsNative && ClientLibraryPrompt) {
            QString file = library;
            // The prompt starts from the current library and writes the chosen one back into file.
            // It is stored in the protocol's row, where the next AttemptLogin picks it up, and is
            // saved for later runs.
            if (ClientLibraryPrompt(text, DisplayName, samples, file)) {
                info->DriverFile64 = file;
                info->Modified = true;
                SaveProtocolProperties();
            }
            return;
        }
    }
    if (!text.isEmpty())
        ShowMessageDialog(text, mtError, {mbOK});
}

// Called after a successful login. The server is asked on another thread while this one waits, and
// the members are assigned only after that, on the calling thread.
void TZConnManager::ReadConnectionInfo()
{
    SetCatalog(QString());
    TDbConnection *conn = ZConn();
    QString schema;
    TDbDatabaseInfo info;
    // Stays false if the session has gone by the time it is asked; the default-made info is then
    // not taken for the server's answer.
    bool haveInfo = false;
    // Asked of the server away from the main thread; the answers are kept here.
    CallOffMainThread([&] {
        schema = GetConnectedSchema();
        if (!conn || !conn->Connected())
            return;
        info = conn->DatabaseInfo();
        haveInfo = true;
    });
    SetSchema(schema);
    if (!haveInfo)
        return;
    FDBCaseSensitive = info.SupportsMixedCaseIdentifiers;
    FDBStoresUpper = info.StoresUpperCaseIdentifiers;
    FDBStoresLower = info.StoresLowerCaseIdentifiers;
    FDBStoresMixed = info.StoresMixedCaseIdentifiers;
    FDBQuoteDelim = info.IdentifierQuoteString;
    // Filled through a local so that the member changes only here, after the wait. It may be null,
    // which is a valid result.
    TKeywordSet keywords;
    CallOffMainThread([&] { keywords = ReadServerKeywords(conn, conn->Protocol()); });
    FDBKeywords = std::move(keywords);
    // Scripts are split and scanned as this server reads them from now on: its literal,
    // quoted-name and comment forms, as its session settings at login make them
    // (standard_conforming_strings, sql_mode).
    SetSessionLiteralRules(conn->LiteralRules());
}

// The source depends on the protocol. Oracle and OLE DB report it as the current catalogue, MySQL
// uses the database name from the login without a query, and PostgreSQL is asked, since its schema
// follows from the search path. Others, Firebird and ODBC among them, give an empty text. It can
// query the server, so ReadConnectionInfo calls it off the main thread.
QString TZConnManager::GetConnectedSchema()
{
    if (!Connected())
        return QString();
    TDbConnection *conn = ZConn();
    const QString protocol = GetProtocol();
    if (protocol == QLatin1String("ORACLE") || protocol == QLatin1String("OLEDB"))
        return conn->CurrentCatalog();
    if (protocol == QLatin1String("MYSQL"))
        return conn->Properties().Database;
    if (protocol == QLatin1String("POSTGRESQL")) {
        TDbQuery q(conn);
        q.SetParamCheck(false);
        q.SetSQL(QStringLiteral("select current_schema() as CURRENT_SCHEMA"));
        q.Open();
        const QString schema = q.IsEmpty() ? QString() : q.Fields(0)->AsString();
        q.Close();
        return schema;
    }
    return QString();
}

// True means that no session is left, including when there was none to begin with. False means
// that the open transaction was not settled and the session is still connected.
bool TZConnManager::Logout()
{
    if (!Connected())
        return true;
    if (LogoutDelayMs > 0)
        QThread::msleep(LogoutDelayMs);
    // The transaction is settled first, because disconnecting would roll it back. If its commit
    // throws, the exception leaves before the disconnect.
    const bool ended = EndTransaction();
    if (ended) {
        TDbConnection *conn = ZConn();
        // Some clients wait for the server's answer to a detach: a frozen server must not
        // freeze the window.
        CallOffMainThread([conn] { conn->Disconnect(); });
        // Once the session is closed its password, keywords and literal rules are dropped, so text
        // handled before the next login is not read by the rules of the server just left.
        conn->SetPassword(QString());
        FDBKeywords.reset();
        SetSessionLiteralRules(TSqlLiteralRules::Default());
    }
    return ended;
}

// True when nothing is open or the transaction has been dealt with, and false to stop the logout.
// The option DisconnectTransactionAction decides how; if it is not set, the user is asked.
bool TZConnManager::EndTransaction()
{
    TDbConnection *conn = ZConn();
    if (!Connected())
        return true;
    // A transaction the script's own SQL began (BEGIN) is open as well: left alone it would be
    // rolled back at the disconnect without a word.
    bool open = conn->InTransaction();
    // The server is asked only when the connection itself knows of no transaction, which saves a
    // wait in the plain case.
    if (!open)
        CallOffMainThread([conn, &open] {
            try {
                open = conn->TransactionOpenOnServer();
            } catch (const EDbError &) {
                open = false; // the session is gone, and its transaction with it
            }
        });
    if (!open)
        return true;
    TOptionHandler *options = GetOptionHandler();
    const QString name = QStringLiteral("DisconnectTransactionAction");
    // Upper-cased, so "commit" in the options works like "COMMIT". A value other than the three
    // handled below ends in the final false, and the session stays connected.
    const QString action = options && options->Exists(name) ? options->GetOption(name).toUpper()
                                                            : QStringLiteral("ASK");
    if (action == QLatin1String("COMMIT")) {
        CallOffMainThread([conn] { conn->Commit(); });
        return true;
    }
    if (action == QLatin1String("ROLLBACK")) {
        CallOffMainThread([conn] { conn->Rollback(); });
        return true;
    }
    if (action == QLatin1String("ASK")) {
        const int r = ShowCustomMessageDialog(
            QStringLiteral("There is an existing transaction.  What would you like to do with it?"),
            mtInformation, {mbYes, mbNo, mbCancel},
            {QStringLiteral("Commit"), QStringLiteral("Rollback"), QStringLiteral("Cancel")}, mbYes,
            QStringLiteral("Transaction"), nullptr, 0,
            // A run no one watches ends there, and the end rolls the transaction back.
            QStringLiteral("the open transaction is rolled back."));
        // Cancel is the answer that returns false here, and Logout then leaves both the
        // transaction and the session as they are.
        if (r == mrYes)
            CallOffMainThread([conn] { conn->Commit(); });
        else if (r == mrNo)
            CallOffMainThread([conn] { conn->Rollback(); });
        else if (r == mrCancel)
            return false;
        return true;
    }
    return false;
}

bool TZConnManager::Connected() const
{
    const TDbConnection *conn = ZConn();
    return conn && conn->Connected();
}

// Milliseconds since the last mark: with the clock at 5000 and the mark at 4200 it gives 800.
quint64 TZConnManager::PingElapsedMS() const
{
    return NowTick() - FLastPingTick.load();
}

// May be called as often as the caller likes. Calls within 1000 ms of the last mark return at
// once, and exactly 1000 still counts as within.
void TZConnManager::PingServer()
{
    if (PingElapsedMS() <= 1000)
        return;
    TKeepAwake::Instance().SystemRequired();
    // Marked before the tests below, so a ping that is skipped also waits a full interval before
    // the next try.
    TouchPing();
    // A ping is optional: never a second wait inside a login or commit that waits already.
    if (!Connected() || OffMainThreadCallActive())
        return;
    TDbConnection *conn = ZConn();
    const QString protocol = GetProtocol();
    const bool sqlServer =
        GetOurProtocol().compare(QLatin1String("SQLSERVER"), Qt::CaseInsensitive) == 0;
    CallOffMainThread([conn, protocol, sqlServer] {
        // The worker may be running a statement: the ping then waits for nothing and is skipped.
        if (protocol == QLatin1String("MYSQL") || protocol == QLatin1String("ORACLE") ||
            protocol == QLatin1String("POSTGRESQL")) {
            conn->TryPingServer();
            return;
        }
        // TryLock does not wait. If another thread is using the connection there is no ping this
        // time, and the next one comes after the interval.
        if (!conn->TryLock())
            return;
        // Releases the lock when the statement throws as well; otherwise the connection would stay
        // locked for the worker.
        struct Unlock
        {
            TDbConnection *c;
            ~Unlock() { c->Unlock(); }
        } unlock{conn};
        // Both calls are made only for the exchange with the server, and their results are
        // dropped.
        if (sqlServer)
            conn->ExecuteDirect(QStringLiteral("select current_timestamp"));
        else
            conn->GetTableNames(QString(), QStringLiteral("ZPINGZ"));
    });
}

// Returns true only when the error was a lost connection and the session is up again. For other
// errors it does nothing and returns false, so the caller still has to handle them. The statement
// that failed is not repeated here.
bool TZConnManager::HandleException(const std::exception &E)
{
    if (!dynamic_cast<const EDbConnectionLost *>(&E))
        return false;
    TDbConnection *conn = ZConn();
    if (!conn)
        return false;
    try {
        // A successful reconnect emits AfterConnect, so OnAfterConnectDirect runs the login script
        // and queues the report. That is why nothing is shown here on success.
        conn->Reconnect();
    } catch (const std::exception &e) {
        const QString text =
            QStringLiteral("The connection to the database was lost and could not be "
                           "re-established:\r\n") +
            MessageOf(e);
        // The text is passed as an argument, because a percent sign in a driver message must not
        // be read as a format.
        qCWarning(lcProgram, "%s", qPrintable(text));
        if (SetStatusbarTextEvent)
            SetStatusbarTextEvent(conn, text);
        ShowMessageDialog(text, mtError, {mbOK});
        return false;
    }
    return true;
}

// True does not prove that a statement was stopped: it is also the result for OLE DB and ADO, with
// no connection, and after an exception, which ends here with a beep.
bool TZConnManager::AbortOperation()
{
    // ODBC stops too: the driver layer interrupts only a statement that is executing and ends a
    // fetch between rows.
    const QString protocol = GetProtocol();
    if (protocol == QLatin1String("OLEDB") || protocol == QLatin1String("ADO"))
        return true;
    TDbConnection *conn = ZConn();
    if (!conn)
        return true;
    try {
        return conn->AbortOperation();
    } catch (...) {
        QApplication::beep();
        return true;
    }
}

// Prepares two sets of patterns from one pair of options. FEditFormats keeps each in the program's
// notation and in Qt's, while the connection gets Qt patterns for showing and editing values. An
// empty argument means the locale's format.
void TZConnManager::SetDefaultFormats(const QString &ADateFormat, const QString &ATimeFormat)
{
    // The options hold the program's own notation; the locale's formats are Qt's already.
    const QString qDate = ADateFormat.isEmpty() ? QLocale().dateFormat(QLocale::ShortFormat)
                                                : DateTimeFormatToQt(ADateFormat);
    const QString qTime = ATimeFormat.isEmpty()
                              ? QLocale().timeFormat(QLocale::LongFormat)
                              : DateTimeFormatToQt(FixTimeFormatMinutes(ATimeFormat));
    // With no format given, the Qt pattern fills the program's field too, so neither is ever left
    // empty by a missing option.
    FEditFormats.Date = ADateFormat.isEmpty() ? qDate : ADateFormat;
    FEditFormats.Time = ATimeFormat.isEmpty() ? qTime : FixTimeFormatMinutes(ATimeFormat);
    FEditFormats.DateTime = FEditFormats.Date + QLatin1Char(' ') + FEditFormats.Time;
    FEditFormats.QtDate = qDate;
    FEditFormats.QtTime = qTime;
    FEditFormats.QtDateTime = qDate + QLatin1Char(' ') + qTime;
    // Values take the locale's patterns only in a form that keeps them whole: four-digit
    // years, the stored fraction of a second, no zone on values that carry none.
    const QString shownDate =
        ADateFormat.isEmpty() ? DbLocalePatterns::Date() : DateTimeFormatToQt(ADateFormat);
    // A given time format reuses qTime, which already went through FixTimeFormatMinutes, so values
    // and editors agree on it.
    const QString shownTime = ATimeFormat.isEmpty() ? DbLocalePatterns::Time() : qTime;
    TDbFormatSettings f;
    f.DisplayDateFormat = f.EditDateFormat = shownDate;
    f.DisplayTimeFormat = f.EditTimeFormat = shownTime;
    f.DisplayDateTimeFormat = f.EditDateTimeFormat = shownDate + QLatin1Char(' ') + shownTime;
    f.TrimFractionZeros = true;
    // Without a connection only FEditFormats changes, and the value patterns are not kept for
    // later.
    if (TDbConnection *conn = ZConn())
        conn->SetFormatSettings(f);
}

QString TZConnManager::GetDatabaseDiagnostics()
{
    QStringList lines{QStringLiteral("Connection Information:"), QString()};
    if (!Connected()) {
        lines << QStringLiteral("  No current connection");
    } else {
        TDbConnection *conn = ZConn();
        lines << QStringLiteral("  Session Connected")
              << QStringLiteral("  Session Type: ") + GetProtocol();
        if (!conn->LibraryLocation().isEmpty())
            lines << QStringLiteral("  Set Driver DLL: ") + conn->LibraryLocation();
        if (!conn->LibraryPath().isEmpty())
            lines << QStringLiteral("  Actual Driver DLL: ") + conn->LibraryPath();
        lines << QStringLiteral("  Client Version: ") + conn->ClientVersion()
              << QStringLiteral("  Server Version: ") + conn->ServerVersion()
              << QStringLiteral("  Catalog result: ") + conn->CurrentCatalog()
              << (FDBCaseSensitive ? QStringLiteral("  Identifier Case: Sensitive")
                                   : QStringLiteral("  Identifier Case: Insensitive"));
        if (FDBStoresUpper)
            lines << QStringLiteral("  Schema Info Case: Upper");
        if (FDBStoresLower)
            lines << QStringLiteral("  Schema Info Case: Lower");
        if (FDBStoresMixed)
            lines << QStringLiteral("  Schema Info Case: Mixed");
        static const char *const levels[] = {"None", "ReadUncommitted", "ReadCommitted",
                                             "RepeatableRead", "Serializable"};
        const int level = int(conn->TransactIsolationLevel());
        // The names are indexed by the level's number, so this range test guards the array. A
        // level outside 0 to 4 simply gets no line.
        if (level >= 0 && level <= 4)
            lines << QStringLiteral("  Isolation Level: ") + QLatin1String(levels[level]);
        lines << (conn->AutoCommit() ? QStringLiteral("  Autocommit is True")
                                     : QStringLiteral("  Autocommit is False"));
    }
    // Every line ends in a line break, the last one included, and the empty second entry becomes
    // the blank line under the heading.
    QString out;
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}
